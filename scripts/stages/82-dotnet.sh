#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The .NET binding with the .NET SDK: built for its three targets with no
# warning, its tests under dotnet test against the library (once more
# against each stand-in of another release), the same tests published
# self-contained for win-x64 and win-x86 and run under Wine against the
# MinGW-built kestrova.dll of each, the .NET Framework build run under mono
# (also as a host that has only the runtime file libkestrova.so.4), the
# package made by dotnet pack with the native library of each runtime,
# checked, its README's host published from it for win-x64 and win-x86 and
# run under Wine, and the package README's commands; the release stage
# uses the released package as a .NET developer would. The benchmark runs
# once, measuring nothing.
#
# NuGet packages come from the configured feed into a package folder of the
# stage's own, so that no package of an earlier run, kestrova's least of
# all, is taken for this one.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${BUILD_DIR:-build/ci-dotnet}
jobs=${JOBS:-$(nproc)}
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
unset KESTROVA_LIBRARY LD_LIBRARY_PATH
fail() {
  echo "dotnet stage: $*" >&2
  exit 1
}
command -v dotnet >/dev/null || fail "no .NET SDK (dotnet) on PATH; scripts/test.sh says how to get it"
command -v mono >/dev/null || fail "no mono; as root, 'bash scripts/setup.sh bindings' installs it"
command -v wine >/dev/null || fail "no wine; as root, 'bash scripts/setup.sh windows' installs it"

rm -rf "$build"
mkdir -p "$build"
build=$(cd "$build" && pwd)
export NUGET_PACKAGES=$build/nuget-packages
V=$(bash scripts/version.sh)

echo "--- the library, for linux-x64 here and for the package's other runtimes"
# native_build NAME PRESET [TOOLS]: the two libraries (and with TOOLS=ON
# the tool, whose documents the explanation tests compare with), with the
# preset's toolchain.
native_build() {
  cmake --preset "$2" -B "$build/$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_WERROR=ON \
    -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_TOOLS="${3:-OFF}" -DKESTROVA_BUILD_BENCH=OFF >"$build/$1.log" 2>&1 &&
    cmake --build "$build/$1" -j"$jobs" --target kestrova kestrova_explain ${3:+kestrova_cli} >>"$build/$1.log" 2>&1 ||
    { cat "$build/$1.log" >&2; fail "building the library for $1 failed"; }
}
native_build linux-x64 native ON
native_build win-x64 win64
native_build win-x86 win32
native_build linux-arm64 aarch64
lib=$build/linux-x64
native=$build/native
for rid in win-x64 win-x86; do
  mkdir -p "$native/$rid"
  cp "$build/$rid/bin/kestrova.dll" "$build/$rid/bin/kestrova_explain.dll" "$native/$rid/"
done
for rid in linux-x64 linux-arm64; do
  mkdir -p "$native/$rid"
  cp "$(readlink -f "$build/$rid/libkestrova.so")" "$native/$rid/libkestrova.so"
  cp "$(readlink -f "$build/$rid/libkestrova_explain.so")" "$native/$rid/libkestrova_explain.so"
done

echo "--- dotnet build: netstandard2.0, net462, net8.0; warnings are errors"
dotnet build bindings/dotnet/src -c Release -p:KestrovaDotnetBuild="$build/dotnet/" >"$build/build.log" 2>&1 ||
  { cat "$build/build.log" >&2; fail "dotnet build failed"; }
grep -E 'warning [A-Z]+[0-9]+' "$build/build.log" && fail "the build warns"
for tfm in netstandard2.0 net462 net8.0; do
  [ -f "$build/dotnet/bin/Kestrova.Net/Release/$tfm/Kestrova.Net.dll" ] || fail "no Kestrova.Net.dll for $tfm"
done

echo "--- dotnet test, against the library of the build tree"
cc -std=c99 -Iinclude bindings/probes/layout_probe.c -o "$build/layout_probe"
"$build/layout_probe" >"$build/layout_probe.txt"
export KESTROVA_LAYOUT_PROBE=$build/layout_probe.txt
dotnet build bindings/dotnet/tests -c Release -p:KestrovaDotnetBuild="$build/dotnet/" >"$build/tests-build.log" 2>&1 ||
  { cat "$build/tests-build.log" >&2; fail "building the tests failed"; }
# The build tree has the development links libkestrova.so and
# libkestrova_explain.so, which .NET loads for "kestrova" and
# "kestrova_explain" from the loader's path.
export KESTROVA_TOOL=$lib/tools/kestrova
LD_LIBRARY_PATH=$lib dotnet test bindings/dotnet/tests -c Release --no-build -p:KestrovaDotnetBuild="$build/dotnet/" |
  tee "$build/test.log"
# The number of tests, which the runs under Wine below must each pass but
# those of ExplanationTests, which hold the explanations to the documents
# of the tool, a Linux program here.
total=$(sed -n 's/.* Total: *\([0-9][0-9]*\),.*/\1/p' "$build/test.log")
[ -n "$total" ] || fail "dotnet test printed no total"
LD_LIBRARY_PATH=$lib dotnet test bindings/dotnet/tests -c Release --no-build -p:KestrovaDotnetBuild="$build/dotnet/" \
  --filter "FullyQualifiedName~Kestrova.Tests.ExplanationTests." >"$build/test-tool.log"
tool_tests=$(sed -n 's/.* Total: *\([0-9][0-9]*\),.*/\1/p' "$build/test-tool.log")
[ -n "$tool_tests" ] && [ "$tool_tests" -gt 0 ] || fail "dotnet test found no ExplanationTests"
wine_total=$((total - tool_tests))

echo "--- dotnet test, once more with the netstandard2.0 build"
ns20=$build/dotnet-netstandard2.0/
dotnet build bindings/dotnet/tests -c Release -p:KestrovaDotnetBuild="$ns20" -p:KestrovaBindingTarget=netstandard2.0 \
  >"$build/tests-ns20-build.log" 2>&1 || { cat "$build/tests-ns20-build.log" >&2; fail "building the tests failed"; }
cmp -s "$ns20/bin/Kestrova.Net.Tests/Release/net10.0/Kestrova.Net.dll" \
  "$ns20/bin/Kestrova.Net/Release/netstandard2.0/Kestrova.Net.dll" || fail "the tests did not take the netstandard2.0 build"
LD_LIBRARY_PATH=$lib dotnet test bindings/dotnet/tests -c Release --no-build -p:KestrovaDotnetBuild="$ns20" \
  -p:KestrovaBindingTarget=netstandard2.0

echo "--- dotnet test: stand-ins of other releases in place of the library"
read -r major minor patch < <(sed -n 's/^= KESTROVA_VERSION_\(MAJOR\|MINOR\|PATCH\) //p' "$build/layout_probe.txt" | paste -sd ' ')
# Another major, another minor each way, and another patch, which is taken.
# Each stand-in is libkestrova.so in a folder of its own, which the loader
# finds first; it leaves the other exports to the real libkestrova.so.4.
for other in "$((major - 1)) 0 0" "$major $((minor + 1)) 0" "$major $((minor - 1)) 9" "$major $minor $((patch + 7))"; do
  read -r a b c <<<"$other"
  dir=$build/stand-in-$a.$b.$c
  mkdir -p "$dir"
  cc -std=c99 -shared -fPIC -Iinclude -DSTAND_IN_MAJOR="$a" -DSTAND_IN_MINOR="$b" -DSTAND_IN_PATCH="$c" \
    bindings/probes/stand_in_library.c -o "$dir/libkestrova.so" \
    -Wl,--no-as-needed "$(readlink -f "$lib/libkestrova.so.4")" -Wl,-rpath,"$lib"
  echo "stand-in $a.$b.$c.0"
  KESTROVA_STAND_IN_VERSION=$a.$b.$c.0 LD_LIBRARY_PATH=$dir dotnet test bindings/dotnet/tests -c Release \
    --no-build -p:KestrovaDotnetBuild="$build/dotnet/" --filter "FullyQualifiedName~StandInTests"
done

echo "--- Windows: the tests' host, self-contained for win-x64 and win-x86, under Wine"
# A Wine prefix of the stage's own, made afresh as the Windows stage makes
# its: no display, and Wine's own .NET, which wineboot would offer to
# download, switched off. The programs then run with Wine's mscoree, which
# its loader needs for an assembly of IL alone.
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
start=$SECONDS
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i
echo "wine prefix ready ($((SECONDS - start)) s)"
# wine_dotnet RID DIR PROGRAM [ARGUMENT...]: a program for RID (a .NET one
# published self-contained), run under Wine from its folder DIR; prints
# what it printed (CR LF made LF) and fails as it fails. Wine's debugger stays off:
# started on an unhandled .NET exception in a 32-bit process, it prints the
# registers and lets Wine exit with 0. On 64-bit under Wine 8.0, the
# runtime stops with "Internal CLR error" in the finalizer of a dynamic
# method (DynamicResolver) unless its W^X mapping of code is off, as it was
# before .NET 7; the tests of the binding run the same either way.
wine_dotnet() {
  local rid=$1 dir=$2 wx=1
  shift 2
  [ "$rid" = win-x64 ] && wx=0
  (cd "$dir" && DOTNET_EnableWriteXorExecute=$wx WINEDLLOVERRIDES="mshtml=;winedbg.exe=d" wine "$@" 2>&1 | tr -d '\r')
}
# bindings/dotnet/testhost runs the same tests with xunit's framework in
# its own process, with the runtime of the Windows packs and the MinGW-built
# kestrova.dll beside it; the layout probe is the same architecture's too.
dotnet restore bindings/dotnet/testhost -p:KestrovaDotnetBuild="$build/dotnet/" >"$build/testhost-restore.log" 2>&1 ||
  { cat "$build/testhost-restore.log" >&2; fail "restoring the tests' host failed"; }
for rid in win-x64 win-x86; do
  start=$SECONDS
  host=$build/testhost-$rid
  dotnet publish bindings/dotnet/testhost --no-restore -c Release -r "$rid" --self-contained -o "$host" \
    -p:KestrovaDotnetBuild="$build/dotnet/" >"$build/testhost-$rid.log" 2>&1 ||
    { cat "$build/testhost-$rid.log" >&2; fail "publishing the tests' host for $rid failed"; }
  cp "$native/$rid/kestrova.dll" "$native/$rid/kestrova_explain.dll" "$host/"
  case $rid in
    win-x64) mingw=x86_64-w64-mingw32-gcc ;;
    win-x86) mingw=i686-w64-mingw32-gcc ;;
  esac
  "$mingw" -std=c99 -Iinclude bindings/probes/layout_probe.c -o "$host/layout_probe.exe"
  wine_dotnet "$rid" "$host" layout_probe.exe >"$host/layout_probe.txt"
  out=$(KESTROVA_LAYOUT_PROBE="Z:$host/layout_probe.txt" wine_dotnet "$rid" "$host" Kestrova.Net.Tests.exe -ExplanationTests) ||
    { echo "$out" >&2; fail "the tests failed on $rid under Wine"; }
  printf '%s\n' "$out" | tail -n 1
  grep -qx "$rid: $wine_total passed, 0 failed, 0 skipped" <<<"$out" ||
    fail "the tests' host on $rid did not pass the $wine_total tests of dotnet test but ExplanationTests:"$'\n'"$out"
  echo "$rid under Wine: $((SECONDS - start)) s"
done

echo "--- mono: the net462 build, as a .NET Framework host runs it"
dotnet build bindings/dotnet/examples -c Release -p:KestrovaDotnetBuild="$build/dotnet/" >"$build/smoke-build.log" 2>&1 ||
  { cat "$build/smoke-build.log" >&2; fail "building the smoke program failed"; }
smoke=$build/dotnet/bin/Smoke/Release/net462
LD_LIBRARY_PATH=$lib mono "$smoke/Smoke.exe"
# A host with only libkestrova.so.4 and libkestrova_explain.so.1, which
# Kestrova.Net.dll.config maps "kestrova" and "kestrova_explain" to for mono.
runtime=$build/runtime-only
mkdir -p "$runtime"
# The program with its managed dependencies (System.Text.Json and what it
# needs, and the binding redirects of Smoke.exe.config).
cp "$smoke"/*.dll "$smoke/Kestrova.Net.dll.config" "$smoke/Smoke.exe" "$smoke/Smoke.exe.config" "$runtime/"
cp "$(readlink -f "$lib/libkestrova.so.4")" "$runtime/libkestrova.so.4"
cp "$(readlink -f "$lib/libkestrova_explain.so.1")" "$runtime/libkestrova_explain.so.1"
(cd / && LD_LIBRARY_PATH=$runtime mono "$runtime/Smoke.exe")

echo "--- dotnet pack, with package validation"
dotnet pack bindings/dotnet/src -c Release -o "$build/packages" -p:KestrovaDotnetBuild="$build/dotnet/" \
  -p:KestrovaNativeDir="$native" >"$build/pack.log" 2>&1 || { cat "$build/pack.log" >&2; fail "dotnet pack failed"; }
grep -E 'warning [A-Z]+[0-9]+' "$build/pack.log" && fail "dotnet pack warns"
nupkg=$build/packages/Kestrova.$V.nupkg
[ -f "$nupkg" ] || fail "dotnet pack wrote no Kestrova.$V.nupkg: $(ls "$build/packages")"
bash bindings/dotnet/check-package.sh "$nupkg" "$native"
ls -l "$nupkg" | awk '{print "package: " $5 " bytes"}'

echo "--- Windows: the README's hosts on the package, self-contained for win-x64 and win-x86, under Wine"
# As a developer publishes them for each Windows runtime: the publish takes
# the package's runtimes/RID/native/ DLLs, which must be those of that
# architecture, and the programs print what the README shows: my-host its
# line, and the explanation host (examples/explain-host) what two texts
# lost, through kestrova_explain.dll.
mkdir -p "$build/consumer"
# new_host NAME SOURCE: a console project NAME with the Program.cs SOURCE,
# given the package.
new_host() {
  local dir=$build/consumer/$1
  dotnet new console -o "$dir" >>"$build/consumer.log" 2>&1 || { cat "$build/consumer.log" >&2; fail "dotnet new console failed"; }
  cp "$2" "$dir/Program.cs"
  [ -s "$dir/Program.cs" ] || fail "no Program.cs for $1"
  (cd "$dir" && dotnet add package Kestrova --version "$V" --source "$build/packages") >>"$build/consumer.log" 2>&1 ||
    { cat "$build/consumer.log" >&2; fail "dotnet add package Kestrova --version $V failed"; }
}
awk '/^<!-- file: my-host\/Program.cs -->$/ { on = 1; next } on && /^```csharp$/ { next } on && /^```$/ { exit } on' \
  bindings/dotnet/README.md >"$build/my-host.cs"
new_host my-host "$build/my-host.cs"
new_host explain-host bindings/dotnet/examples/explain-host/Program.cs
# run_host NAME RID DLL: NAME published for RID, with the package's DLL of
# RID, and run under Wine; its output in $got.
run_host() {
  local published=$build/consumer/$1-$2
  # (Without the runtime packs of ASP.NET Core, which the programs do not use.)
  (cd "$build/consumer/$1" && dotnet publish -r "$2" --self-contained -o "$published" \
    -p:DisableTransitiveFrameworkReferenceDownloads=true) >>"$build/consumer.log" 2>&1 ||
    { cat "$build/consumer.log" >&2; fail "publishing $1 for $2 failed"; }
  cmp -s "$published/$3" "$native/$2/$3" || fail "the $2 publish of $1 did not take the package's runtimes/$2/native/$3"
  got=$(wine_dotnet "$2" "$published" "$1.exe") || { echo "$got" >&2; fail "$1.exe failed on $2 under Wine"; }
}
for rid in win-x64 win-x86; do
  start=$SECONDS
  run_host my-host "$rid" kestrova.dll
  [ "$got" = "QN81630001X: 1 camera(s), video at /cgi-bin/video.263" ] || fail "my-host.exe on $rid printed:"$'\n'"$got"
  echo "$rid: $got ($((SECONDS - start)) s)"
  start=$SECONDS
  run_host explain-host "$rid" kestrova_explain.dll
  grep -qxF "cam-1: line 2: Ignored (unknown-key), did you mean CapVersion?" <<<"$got" &&
    grep -q "^cam-2: byte-order-mark: .*its Model line is not read" <<<"$got" || fail "explain-host.exe on $rid printed:"$'\n'"$got"
  echo "$rid: explain-host.exe: line 2 is an unknown key (did you mean CapVersion?); a byte-order mark hid the Model line ($((SECONDS - start)) s)"
done

# The consumers outside the tree (a console project, Native AOT, a net462
# project under mono) run in the release stage, on the released package.

echo "--- bindings/dotnet/README.md: its commands, with the package in ~/Downloads"
home=$build/home
mkdir -p "$home/Downloads"
cp "$nupkg" "$home/Downloads/"
HOME=$home NUGET_PACKAGES=$home/.nuget/packages bash tests/doc_examples/run_doc_examples.sh "$root" /usr/bin/env \
  bindings/dotnet/README.md || fail "bindings/dotnet/README.md's commands do not work as written"

echo "--- the benchmark, once through (no time is judged)"
dotnet build bindings/dotnet/bench -c Release -p:KestrovaDotnetBuild="$build/dotnet/" >"$build/bench-build.log" 2>&1 ||
  { cat "$build/bench-build.log" >&2; fail "building the benchmark failed"; }
(cd "$build" && LD_LIBRARY_PATH=$lib dotnet "$build/dotnet/bin/Kestrova.Net.Bench/Release/net10.0/Kestrova.Net.Bench.dll" \
  --filter '*' --smoke >"$build/bench.log" 2>&1) || { cat "$build/bench.log" >&2; fail "the benchmark failed"; }
grep -c 'TryGetParamForServer\|ParseSysInfo(byte\[\])' "$build/bench.log" >/dev/null || fail "the benchmark reported nothing"
echo "benchmark: ran"
