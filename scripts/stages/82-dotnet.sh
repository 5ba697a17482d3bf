#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The .NET binding with the .NET SDK: built for its three targets with no
# warning, its tests under dotnet test against the library (once more
# against each stand-in of another release), the .NET Framework build run
# under mono (also as a host that has only the runtime file
# libkestrova.so.4), the package made by dotnet pack with the native
# library of each runtime, checked, and the package README's commands; the
# release stage uses the released package as a .NET developer would. The
# benchmark runs once, measuring nothing.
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
  cp "$build/$rid/bin/kestrova.dll" "$native/$rid/kestrova.dll"
  # The explanation DLL, under the name hosts load (the build may still
  # write it as libkestrova_explain.dll at its top).
  explain_dll=$build/$rid/bin/kestrova_explain.dll
  [ -f "$explain_dll" ] || explain_dll=$build/$rid/libkestrova_explain.dll
  cp "$explain_dll" "$native/$rid/kestrova_explain.dll"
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
LD_LIBRARY_PATH=$lib dotnet test bindings/dotnet/tests -c Release --no-build -p:KestrovaDotnetBuild="$build/dotnet/"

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
