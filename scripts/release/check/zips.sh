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
  step "ZIP $top.zip: MinGW hosts, MSVC-linked hosts of both DLLs and the tool under Wine"
  z=$out/zip-$platform
  unpack "$rel/$top.zip" "$top" "$z"
  tree=$z/$top
  listing=$(cd "$tree" && find . -type f | sed 's|^\./||' | sort)
  want="LICENSE
bin/kestrova.dll
bin/kestrova.exe
bin/kestrova_explain.dll
include/kestrova.h
include/kestrova_explain.h
lib/cmake/kestrova/kestrovaConfig.cmake
lib/cmake/kestrova/kestrovaConfigVersion.cmake
lib/cmake/kestrova/kestrovaTargets-relwithdebinfo.cmake
lib/cmake/kestrova/kestrovaTargets.cmake
lib/kestrova.def
lib/kestrova.lib
lib/kestrova_explain.def
lib/kestrova_explain.lib
lib/libkestrova.dll.a
lib/libkestrova_explain.dll.a
lib/pkgconfig/kestrova-explain.pc
lib/pkgconfig/kestrova.pc"
  [ "$listing" = "$want" ] || fail "$top holds"$'\n'"$listing"
  if [ "$platform" = windows-x64 ]; then
    triple=x86_64-w64-mingw32 bits=64 wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  else
    triple=i686-w64-mingw32 bits=32 wine=wine
  fi
  # Only system DLLs: what any Windows has, and the tool's kestrova.dll.
  for pe in bin/kestrova.dll bin/kestrova_explain.dll bin/kestrova.exe; do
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
  # Each MSVC import library names its DLL's exports (nine, three), each
  # imported by the DLL's plain export name; on x86 the names a caller asks
  # for are the stdcall ones (Name@N). A host linked against it by an
  # MSVC-compatible linker runs beside the DLL.
  for entry in kestrova:Kestrova_:9:msvc_link_test kestrova_explain:KestrovaExplain_:3:msvc_link_explain_test; do
    IFS=: read -r dll prefix count host <<<"$entry"
    names=$(llvm-nm-14 "$tree/lib/$dll.lib" 2>/dev/null | awk '$2 == "T" {print $3}' | sort)
    exports=$(sed -n "s/^[[:space:]]*\\($prefix[A-Za-z]*\\)\\(@[0-9]*\\)\\{0,1\\} @[0-9]*.*/\\1\\2/p" "$tree/lib/$dll.def" | sort)
    [ "$(wc -l <<<"$exports")" -eq "$count" ] || fail "$top: lib/$dll.def names $(wc -l <<<"$exports") exports, not $count"
    if [ "$bits" = 32 ]; then decorated=$(sed 's/^/_/' <<<"$exports"); else decorated=$exports; fi
    want_names=$( (cat <<<"$decorated"; sed 's/^/__imp_/' <<<"$decorated") | sort)
    [ "$names" = "$want_names" ] || fail "$top: $dll.lib names"$'\n'"$names"$'\n'"not"$'\n'"$want_names"
    mkdir -p "$z/msvc-host-$dll"
    cp "$tree/bin/$dll.dll" "$z/msvc-host-$dll/"
    cmake -DBITS=$bits -DCLANG=clang -DLLD_LINK="$(command -v lld-link || echo /usr/lib/llvm-14/bin/lld-link)" \
      -DSOURCE="$root/tests/win32/$host.c" -DINCLUDE_DIR="$tree/include" \
      -DIMPORT_LIBRARY="$tree/lib/$dll.lib" -DDLL="$z/msvc-host-$dll/$dll.dll" \
      -DWORK_DIR="$z/msvc-obj-$dll" -DEMULATOR="$wine" -P "$root/tests/win32/check_msvc_link.cmake"
  done
  # A MinGW host through lib/libkestrova.dll.a, run with the ZIP's DLL
  # beside it.
  mkdir -p "$z/mingw-host"
  "$triple-gcc-posix" -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$tree/include" \
    -o "$z/mingw-host/consumer.exe" tests/consumer/consumer.c -L"$tree/lib" -lkestrova
  cp "$tree/bin/kestrova.dll" "$z/mingw-host/"
  (cd "$z/mingw-host" && "$wine" consumer.exe >/dev/null) || fail "$top: the MinGW host fails under Wine"
  grep -qi 'DLL Name: kestrova.dll' <<<"$("$triple-objdump" -p "$z/mingw-host/consumer.exe")" ||
    fail "$top: the MinGW host does not import kestrova.dll"
  # The explanation library's C host through lib/libkestrova_explain.dll.a.
  "$triple-gcc-posix" -std=c99 -Wall -Wextra -Wpedantic -Werror -I"$tree/include" \
    -o "$z/mingw-host/explain_host.exe" tests/explain/c_host_test.c -L"$tree/lib" -lkestrova_explain
  cp "$tree/bin/kestrova_explain.dll" "$z/mingw-host/"
  (cd "$z/mingw-host" && "$wine" explain_host.exe >"$z/explain-host.txt") ||
    { cat "$z/explain-host.txt" >&2; fail "$top: the explanation library's MinGW host fails under Wine"; }
  grep -qi 'DLL Name: kestrova_explain.dll' <<<"$("$triple-objdump" -p "$z/mingw-host/explain_host.exe")" ||
    fail "$top: the explanation library's MinGW host does not import kestrova_explain.dll"
  printed=$(cd "$tree/bin" && "$wine" kestrova.exe version | tr -d '\r')
  grep -qF "$V" <<<"$printed" || fail "$top: bin/kestrova.exe version printed:"$'\n'"$printed"
  echo "$top: bin/kestrova.exe version: $(head -1 <<<"$printed")"
done
