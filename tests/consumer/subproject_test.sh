#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The host of tests/consumer taking kestrova in as a subproject, both ways
# (add_subdirectory and FetchContent, from the source folder, with no
# download), as a host project configures it: without a build type of its
# own and without any of kestrova's options.
#
#   subproject_test.sh SOURCE_DIR WORK_DIR C_COMPILER CXX_COMPILER
#
# Each way, the host must get the library alone: its build type stays its
# own (unset), nothing but the host's program and the library is built,
# CTest lists the host's one test, and installing the host installs none
# of kestrova's files. A host that asks for kestrova's install rules
# (KESTROVA_INSTALL=ON) gets its documents in share/doc/kestrova/.
set -uo pipefail
src=$1
work=$2
cc=$3
cxx=$4
status=0
fail() {
  echo "subproject ($way): $*" >&2
  status=1
}
rm -rf "$work"
mkdir -p "$work"

for way in subdirectory fetchcontent; do
  b=$work/$way
  log=$work/$way.log
  if ! cmake -S "$src/tests/consumer" -B "$b" -DKESTROVA_CONSUMER_WAY="$way" -DKESTROVA_SOURCE_DIR="$src" \
      -DFETCHCONTENT_FULLY_DISCONNECTED=ON -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >"$log" 2>&1 ||
    ! cmake --build "$b" -j2 >>"$log" 2>&1; then
    cat "$log" >&2
    fail "the host does not configure and build"
    continue
  fi
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$b/CMakeCache.txt")
  [ -z "$build_type" ] || fail "the host's build type was set to '$build_type'"
  # What was built: the host's program and the library, nothing else.
  built=$(cd "$b" && find . -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print | sed 's|.*/||' | sort | paste -sd ' ')
  [[ "$built" =~ ^consumer\ libkestrova\.so\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the host's build made: $built"
  tests=$(ctest --test-dir "$b" -N | sed -n 's/^ *Test *#[0-9]*: //p' | paste -sd ' ')
  [ "$tests" = consumer ] || fail "CTest lists: $tests"
  ctest --test-dir "$b" --output-on-failure >>"$log" 2>&1 || { cat "$log" >&2; fail "the host's test fails"; }
  cmake --install "$b" --prefix "$work/$way-install" >>"$log" 2>&1 || { cat "$log" >&2; fail "the host's install fails"; }
  if [ -d "$work/$way-install" ]; then
    installed=$(cd "$work/$way-install" && find . -type f | sort | paste -sd ' ')
    [ -z "$installed" ] || fail "installing the host installs $installed"
  fi
  [ "$status" -ne 0 ] || echo "$way: the library alone, the host's build type kept"
done

# A host that asks for kestrova's install rules gets kestrova's files where
# its own build puts them, the documents in share/doc/kestrova/ (where the
# header and the man page say they are), not in the host's folder.
way=subdirectory-install
b=$work/$way
log=$work/$way.log
if cmake -S "$src/tests/consumer" -B "$b" -DKESTROVA_CONSUMER_WAY=subdirectory -DKESTROVA_SOURCE_DIR="$src" \
    -DKESTROVA_INSTALL=ON -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >"$log" 2>&1 &&
  cmake --build "$b" -j2 >>"$log" 2>&1 && cmake --install "$b" --prefix "$work/$way-prefix" >>"$log" 2>&1; then
  docs=$(cd "$work/$way-prefix" && find share/doc -type f | sort | paste -sd ' ')
  [ "$docs" = "share/doc/kestrova/models.md share/doc/kestrova/system-information.md" ] ||
    fail "the install puts the documents at: $docs"
  [ ! -e "$b/CPackConfig.cmake" ] || fail "kestrova's packaging wrote CPackConfig.cmake into the host's build folder"
  [ "$status" -ne 0 ] || echo "$way: the documents in share/doc/kestrova/"
else
  cat "$log" >&2
  fail "the host with kestrova's install rules does not configure, build and install"
fi
exit "$status"
