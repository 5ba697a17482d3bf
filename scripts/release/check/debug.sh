# SPDX-License-Identifier: MIT
# The debug files: gdb finds the released library's source lines.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- Debug files ------------------------------------------------------------
declare -gA pe_tools=([windows-x64]=x86_64-w64-mingw32- [windows-x86]=i686-w64-mingw32-)
step "debug files: gdb finds the released library's source lines by its build id"
for arch in x86_64 aarch64; do
  dbg=$unpacked/kestrova-$V-linux-$arch-debug
  for f in "$unpacked/kestrova-$V-linux-$arch/bin/kestrova" "$unpacked/kestrova-$V-linux-$arch/lib/$so" \
           "$unpacked/kestrova-$V-linux-$arch/lib/$explain_file"; do
    [ -f "$(debug_file "$f" "$dbg")" ] || fail "kestrova-$V-linux-$arch-debug.tar.gz has no debug file of ${f#"$unpacked"/}"
  done
done
line=$(cd "$out" && gdb -batch -nx -iex "set debug-file-directory $unpacked/kestrova-$V-linux-x86_64-debug" \
  -ex 'info line Kestrova_GetParamForServer' "$unpacked/kestrova-$V-linux-x86_64/lib/$so" 2>&1 | tail -1)
grep -q '^Line [0-9]* of "\./src/api/exports\.cpp"' <<<"$line" ||
  fail "gdb with the debug files says: $line"
echo "gdb: $line"
nodebug=$(cd "$out" && gdb -batch -nx -ex 'info line Kestrova_GetParamForServer' \
  "$unpacked/kestrova-$V-linux-x86_64/lib/$so" 2>&1 | tail -1)
grep -q 'No line number information' <<<"$nodebug" || fail "gdb without the debug files says: $nodebug"
line=$(cd "$out" && gdb -batch -nx -iex "set debug-file-directory $unpacked/kestrova-$V-linux-x86_64-debug" \
  -ex 'info line KestrovaExplain_SysInfo' "$unpacked/kestrova-$V-linux-x86_64/lib/$explain_file" 2>&1 | tail -1)
grep -q '^Line [0-9]* of "\./explain/api/exports\.cpp"' <<<"$line" ||
  fail "gdb with the debug files says of the explanation library: $line"
echo "gdb: $line"
for platform in windows-x64 windows-x86; do
  for f in kestrova.dll kestrova_explain.dll kestrova.exe; do
    pe=$unpacked/kestrova-$V-$platform/bin/$f
    kept=$unpacked/kestrova-$V-$platform-debug/bin/$f.debug
    [ -f "$kept" ] || fail "kestrova-$V-$platform-debug.zip lacks bin/$f.debug"
    # The .gnu_debuglink section: the debug file's name, padding, and the
    # CRC-32 of that file, which gdb checks before it takes the file.
    "${pe_tools[$platform]}objcopy" --dump-section .gnu_debuglink="$out/debuglink" "$pe" "$out/debuglink-discard" ||
      fail "$platform: bin/$f has no .gnu_debuglink"
    "$python" - "$out/debuglink" "$kept" "$f.debug" <<'EOF' || fail "$platform: bin/$f does not name its debug file"
import struct, sys, zlib
link = open(sys.argv[1], "rb").read()
name = link.split(b"\0", 1)[0].decode()
(crc,) = struct.unpack("<I", link[-4:])
assert name == sys.argv[3], name
assert crc == zlib.crc32(open(sys.argv[2], "rb").read()), "CRC"
EOF
    "${pe_tools[$platform]}objdump" -h "$kept" | grep -q '\.debug_info' || fail "$platform: bin/$f.debug has no DWARF"
  done
done
