# SPDX-License-Identifier: MIT
# The Windows ZIPs under Wine.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- The Windows ZIPs -------------------------------------------------------
step "Wine prefix"
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot -i >/dev/null 2>&1
for platform in windows-x64 windows-x86; do
  top=kestrova-$V-$platform
  step "ZIP $top.zip: a MinGW host, an MSVC-linked host and the tool under Wine"
  one_top "$rel/$top.zip" "$top"
  z=$out/zip-$platform
  mkdir -p "$z"
  unzip -q "$rel/$top.zip" -d "$z"
  tree=$z/$top
  listing=$(cd "$tree" && find . -type f | sed 's|^\./||' | sort)
  want="LICENSE
bin/kestrova.dll
bin/kestrova.exe
include/kestrova.h
lib/cmake/kestrova/kestrovaConfig.cmake
lib/cmake/kestrova/kestrovaConfigVersion.cmake
lib/cmake/kestrova/kestrovaTargets-relwithdebinfo.cmake
lib/cmake/kestrova/kestrovaTargets.cmake
lib/kestrova.def
lib/kestrova.lib
lib/libkestrova.dll.a
lib/pkgconfig/kestrova.pc"
  [ "$listing" = "$want" ] || fail "$top holds"$'\n'"$listing"
  if [ "$platform" = windows-x64 ]; then
    triple=x86_64-w64-mingw32 bits=64 wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  else
    triple=i686-w64-mingw32 bits=32 wine=wine
  fi
  # Only system DLLs: what any Windows has, and the tool's kestrova.dll.
  for pe in bin/kestrova.dll bin/kestrova.exe; do
    imports=$("$triple-objdump" -p "$tree/$pe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort | paste -sd' ')
    echo "$pe imports: $imports"
    for dll in $imports; do
      case "$dll" in
        kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | ntdll.dll) ;;
        kestrova.dll) [ "$pe" = bin/kestrova.exe ] || fail "$top: $pe imports itself" ;;
        *) fail "$top: $pe imports $dll, which is no system DLL" ;;
      esac
    done
  done
  # The MSVC import library names the nine exports, each imported by the
  # DLL's plain export name; on x86 the names a caller asks for are the
  # stdcall ones (Name@N).
  names=$(llvm-nm-14 "$tree/lib/kestrova.lib" 2>/dev/null | awk '$2 == "T" {print $3}' | sort)
  exports=$(sed -n 's/^[[:space:]]*\(Kestrova_[A-Za-z]*\)\(@[0-9]*\)\{0,1\} @[0-9]*.*/\1\2/p' "$tree/lib/kestrova.def" | sort)
  [ "$(wc -l <<<"$exports")" -eq 9 ] || fail "$top: lib/kestrova.def names $(wc -l <<<"$exports") exports, not nine"
  if [ "$bits" = 32 ]; then decorated=$(sed 's/^/_/' <<<"$exports"); else decorated=$exports; fi
  want_names=$( (cat <<<"$decorated"; sed 's/^/__imp_/' <<<"$decorated") | sort)
  [ "$names" = "$want_names" ] || fail "$top: kestrova.lib names"$'\n'"$names"$'\n'"not"$'\n'"$want_names"
  mkdir -p "$z/msvc-host"
  cp "$tree/bin/kestrova.dll" "$z/msvc-host/"
  cmake -DBITS=$bits -DCLANG=clang -DLLD_LINK="$(command -v lld-link || echo /usr/lib/llvm-14/bin/lld-link)" \
    -DSOURCE="$root/tests/win32/msvc_link_test.c" -DINCLUDE_DIR="$tree/include" \
    -DIMPORT_LIBRARY="$tree/lib/kestrova.lib" -DDLL="$z/msvc-host/kestrova.dll" \
    -DWORK_DIR="$z/msvc-obj" -DEMULATOR="$wine" -P "$root/tests/win32/check_msvc_link.cmake"
  # A MinGW host through lib/libkestrova.dll.a, run with the ZIP's DLL
  # beside it.
  mkdir -p "$z/mingw-host"
  "$triple-gcc-posix" -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$tree/include" \
    -o "$z/mingw-host/consumer.exe" tests/consumer/consumer.c -L"$tree/lib" -lkestrova
  cp "$tree/bin/kestrova.dll" "$z/mingw-host/"
  (cd "$z/mingw-host" && "$wine" consumer.exe >/dev/null) || fail "$top: the MinGW host fails under Wine"
  grep -qi 'DLL Name: kestrova.dll' <<<"$("$triple-objdump" -p "$z/mingw-host/consumer.exe")" ||
    fail "$top: the MinGW host does not import kestrova.dll"
  printed=$(cd "$tree/bin" && "$wine" kestrova.exe version | tr -d '\r')
  grep -qF "$V" <<<"$printed" || fail "$top: bin/kestrova.exe version printed:"$'\n'"$printed"
  echo "$top: bin/kestrova.exe version: $(head -1 <<<"$printed")"
done
