# SPDX-License-Identifier: MIT
# Every binary hardened, and the check itself failing an unhardened build.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- Hardened ----------------------------------------------------------------
# Every ELF file of every artefact as Debian's hardening-check sees it, and
# every PE file by the DllCharacteristics of its header.
#   - The control-flow check of hardening-check reads the IBT and SHSTK
#     marks of the ELF note, which the linker drops when any object lacks
#     them, as Debian 12's C start files (crti.o, crtn.o) do; forcing the
#     mark would claim for their _init what its code does not carry. That
#     -fcf-protection (and -fstack-protector-strong) reached every
#     compilation unit of the library and the tool is read from the debug
#     files instead (the compilers record their options there).
#   - A shared library is held to FORTIFY by its build options alone:
#     hardening-check wants at least one checked call (__memcpy_chk, ...),
#     and the library's copies have sizes that the compiler proves
#     or buffers whose size it cannot see, so none is left for run time.
#     The tool has checked calls and is held to them.
# hardened_elf FILE DEBUGFILE ARCH: FILE passes; DEBUGFILE names its units' options.
hardened_elf() {
  local file=$1 debugfile=$2 arch=$3 options=(--nocfprotection) units flags unhardened
  case "$file" in *.so*) options+=(--nofortify) ;; esac
  hardening-check "${options[@]}" "$file" >"$out/hardening.log" 2>&1 ||
    { cat "$out/hardening.log" >&2; return 1; }
  flags=(-fstack-protector-strong)
  [ "$arch" != x86_64 ] || flags+=(-fcf-protection)
  units=$(readelf --debug-dump=info "$debugfile" 2>/dev/null | awk '
    function value(line) { sub(/^[^:]*: /, "", line); sub(/^\([^)]*\): /, "", line); return line }
    /DW_TAG_compile_unit/ { if (name != "") print name "\t" producer; unit = 1; name = ""; producer = ""; next }
    /^ <1>/ { unit = 0 }
    unit && /DW_AT_producer/ { producer = value($0) }
    unit && /DW_AT_name/ { name = value($0) }
    END { if (name != "") print name "\t" producer }' | grep -E '^\./(src|explain|tools)/')
  [ -n "$units" ] || { echo "$debugfile: no compilation unit of the libraries or the tool" >&2; return 1; }
  for flag in "${flags[@]}"; do
    unhardened=$(grep -vF -- " $flag" <<<"$units" | cut -f1)
    [ -z "$unhardened" ] || { echo "$file: built without $flag:"$'\n'"$unhardened" >&2; return 1; }
  done
}
# hardened_pe FILE: ASLR, DEP, and on x64 high-entropy ASLR.
hardened_pe() {
  local characteristics want=(DYNAMIC_BASE NX_COMPAT) flag
  characteristics=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n '/^DllCharacteristics/,/^[A-Z]/p')
  grep -q 'PE32+' <<<"$(file -b "$1")" && want+=(HIGH_ENTROPY_VA)
  for flag in "${want[@]}"; do
    grep -qw "$flag" <<<"$characteristics" || { echo "$1: no $flag in DllCharacteristics" >&2; return 1; }
  done
}
step "hardening: every ELF file by hardening-check and its debug file, every PE file by its header"
checked=0
while IFS= read -r -d '' f; do
  case "$(file -b "$f")" in
    ELF*) grep -q 'ARM aarch64' <<<"$(file -b "$f")" && arch=aarch64 || arch=x86_64
          debug=$(debug_file "$f" "$unpacked/kestrova-$V-linux-$arch-debug")
          [ -f "$debug" ] || fail "${f#"$unpacked"/} has no debug file in kestrova-$V-linux-$arch-debug.tar.gz"
          hardened_elf "$f" "$debug" "$arch" || fail "${f#"$unpacked"/} is not hardened" ;;
    PE32*) hardened_pe "$f" || fail "${f#"$unpacked"/} is not hardened" ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
done < <(find "$unpacked" -type f ! -name '*.debug' -print0)
echo "$checked binaries hardened"

# The check itself: the libraries and the tool built without the hardening,
# from the source archive, fail it.

step "hardening check: an unhardened build fails it"
cmake -S "$source_tree" -B "$out/unhardened" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_HARDEN=OFF \
  -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_BENCH=OFF >"$out/unhardened.log" 2>&1 &&
  cmake --build "$out/unhardened" -j"$JOBS" >>"$out/unhardened.log" 2>&1 ||
  { cat "$out/unhardened.log" >&2; fail "the unhardened build failed"; }
for f in "$out/unhardened/libkestrova.so.$(sed -n 's/^#define KESTROVA_VERSION_\(MAJOR\|MINOR\|PATCH\) \([0-9]*\)$/\2/p' include/kestrova.h | paste -sd.)" \
         "$out/unhardened/$explain_file" "$out/unhardened/tools/kestrova"; do
  if hardened_elf "$f" "$f" x86_64 2>"$out/unhardened-check.log"; then
    fail "the hardening check passed $f, built without hardening"
  fi
  echo "unhardened ${f#"$out"/} fails:"
  grep -E '^ [A-Za-z -]*: no' "$out/unhardened-check.log" | grep -v '(ignored)' | sed 's/^/  /'
  grep -Eq '^ (Stack protected|Immediate binding): no' "$out/unhardened-check.log" ||
    fail "the unhardened $f failed the check without naming the stack protector and immediate binding"
done
# A PE file linked without ASLR and DEP.
x86_64-w64-mingw32-gcc-posix -I"$unpacked/kestrova-$V-windows-x64/include" -o "$out/unhardened.exe" \
  tests/consumer/consumer.c -Wl,--disable-dynamicbase,--disable-nxcompat,--disable-high-entropy-va \
  -L"$unpacked/kestrova-$V-windows-x64/lib" -lkestrova
if hardened_pe "$out/unhardened.exe" 2>"$out/unhardened-pe.log"; then
  fail "the hardening check passed an executable linked without ASLR and DEP"
fi
echo "unhardened.exe fails: $(cat "$out/unhardened-pe.log")"
