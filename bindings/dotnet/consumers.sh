#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package used as a .NET developer uses it, each time in a new project
# in a folder of its own, with nothing else of kestrova on the machine:
#
#   consumers.sh PACKAGE_FOLDER WORK_FOLDER
#
# PACKAGE_FOLDER holds Kestrova.V.nupkg (V is the header's version). In
# WORK_FOLDER, with a NuGet package folder of its own (so that no package
# of an earlier run is taken for this one):
#   net      dotnet new console; dotnet add package; the README's host
#            program as Program.cs; dotnet run prints its line
#   aot      the same project published with PublishAot for linux-x64: the
#            executable runs with libkestrova.so beside it, and nowhere else
#   net462   a .NET Framework 4.6.2 console project, built with dotnet build
#            against the package, run under mono with the library that the
#            package's targets copied; and the kestrova.dll those targets
#            pick for x86, x64, AnyCPU and AnyCPU with Prefer32Bit
#   explain  examples/explain-host/Program.cs (the README's), which logs
#            what two texts lost, published with PublishAot and run, and
#            built as a net462 program and run under mono
#   packages.config
#            an old-style .NET Framework 4.6.2 project whose packages are
#            listed in packages.config, as Visual Studio leaves it after
#            installing the package: restored by NuGet's client (nuget),
#            built by msbuild (dotnet msbuild), run under mono
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
packages=$(cd "$1" && pwd)
work=$2
V=$(bash "$here/../../scripts/version.sh")
export DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
unset KESTROVA_LIBRARY LD_LIBRARY_PATH
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
export NUGET_PACKAGES=$work/nuget-packages
fail() {
  echo "consumers: $*" >&2
  exit 1
}
nupkg=$packages/Kestrova.$V.nupkg
[ -f "$nupkg" ] || fail "no $nupkg"
# The configured feeds, where a .NET Framework project gets the package's
# dependencies (System.Text.Json and what it needs) from, as a developer's
# restore does; Kestrova itself comes from PACKAGE_FOLDER, at its version.
feeds=()
while read -r state url; do
  [ "$state" = E ] && feeds+=(--source "$url")
done < <(dotnet nuget list source --format short)

# The README's host program, and the line it prints.
host=$(awk '/^<!-- file: my-host\/Program.cs -->$/ { on = 1; next } on && /^```csharp$/ { next } on && /^```$/ { exit } on' "$here/README.md")
[ -n "$host" ] || fail "bindings/dotnet/README.md has no my-host/Program.cs block"
expected="QN81630001X: 1 camera(s), video at /cgi-bin/video.263"

# new_project DIR [TEMPLATE ARGUMENT...]: a console project with the
# package added from PACKAGE_FOLDER and the host program as Program.cs.
new_project() {
  local dir=$1
  shift
  dotnet new console -o "$dir" "$@" >"$dir.log" 2>&1 || { cat "$dir.log" >&2; fail "dotnet new console failed"; }
  printf '%s\n' "$host" >"$dir/Program.cs"
  (cd "$dir" && dotnet add package Kestrova --version "$V" --source "$packages") >>"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; fail "dotnet add package Kestrova --version $V failed"; }
}

echo "--- .NET: dotnet new console, dotnet add package, dotnet run"
app=$work/net/my-host
mkdir -p "$work/net"
new_project "$app"
got=$(cd "$app" && dotnet run 2>&1) || { echo "$got" >&2; fail "dotnet run failed"; }
[ "$got" = "$expected" ] || fail "dotnet run printed:"$'\n'"$got"
echo "$got"

echo "--- Native AOT: dotnet publish -r linux-x64 -p:PublishAot=true"
(cd "$app" && dotnet publish -r linux-x64 -p:PublishAot=true -o "$work/aot" >"$work/aot.log" 2>&1) ||
  { cat "$work/aot.log" >&2; fail "the Native AOT publish failed"; }
# The binding gives the trimmer and the AOT compiler nothing to warn of.
if grep -E 'warning (IL[0-9]{4}|CS[0-9]{4})' "$work/aot.log"; then fail "the Native AOT publish warns"; fi
file -b "$work/aot/my-host" | grep -q ELF || fail "the publish wrote no native executable"
[ ! -e "$work/aot/Kestrova.Net.dll" ] || fail "the AOT folder holds Kestrova.Net.dll"
[ -f "$work/aot/libkestrova.so" ] || fail "the publish left out libkestrova.so: $(ls "$work/aot")"
got=$(cd / && "$work/aot/my-host" 2>&1) || { echo "$got" >&2; fail "the AOT executable failed"; }
[ "$got" = "$expected" ] || fail "the AOT executable printed:"$'\n'"$got"
echo "$got"
# The library must stand beside the executable: without it, the load fails.
mv "$work/aot/libkestrova.so" "$work/libkestrova.so.aside"
if out=$(cd / && "$work/aot/my-host" 2>&1); then fail "the AOT executable ran without libkestrova.so"; fi
grep -q "DllNotFoundException" <<<"$out" || fail "without libkestrova.so the AOT executable says:"$'\n'"$out"
mv "$work/libkestrova.so.aside" "$work/aot/libkestrova.so"
echo "without libkestrova.so beside it: DllNotFoundException"

echo "--- .NET Framework: a net462 project, dotnet build, mono"
fx=$work/net462/my-host
mkdir -p "$work/net462"
dotnet new console -o "$fx" >"$fx.log" 2>&1 || { cat "$fx.log" >&2; fail "dotnet new console failed"; }
# The template's C# of today gives way to C# 7.3, .NET Framework's.
cat >"$fx/my-host.csproj" <<'PROJECT'
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup>
    <OutputType>Exe</OutputType>
    <TargetFramework>net462</TargetFramework>
  </PropertyGroup>
</Project>
PROJECT
printf '%s\n' "$host" >"$fx/Program.cs"
# The reference assemblies come from the configured feed, before the
# package is added from its folder (its dependencies from the feed).
(cd "$fx" && dotnet restore) >>"$fx.log" 2>&1 || { cat "$fx.log" >&2; fail "restoring the net462 project failed"; }
(cd "$fx" && dotnet add package Kestrova --version "$V" --no-restore && dotnet restore --source "$packages" "${feeds[@]}") >>"$fx.log" 2>&1 ||
  { cat "$fx.log" >&2; fail "dotnet add package to the net462 project failed"; }
(cd "$fx" && dotnet build -o "$work/net462/bin" >>"$fx.log" 2>&1) || { cat "$fx.log" >&2; fail "the net462 build failed"; }
unpacked=$work/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$nupkg")
cmp -s "$unpacked/lib/net462/Kestrova.Net.dll" "$work/net462/bin/Kestrova.Net.dll" ||
  fail "the net462 build did not take the package's lib/net462/Kestrova.Net.dll"
got=$(cd / && mono "$work/net462/bin/my-host.exe" 2>&1) || { echo "$got" >&2; fail "mono my-host.exe failed"; }
[ "$got" = "$expected" ] || fail "mono my-host.exe printed:"$'\n'"$got"
echo "$got"
# The kestrova.dll the targets put beside the program, by platform.
for case in "x86::win-x86" "x64::win-x64" "AnyCPU::win-x64" "AnyCPU:true:win-x86"; do
  IFS=: read -r platform prefer rid <<<"$case"
  bin=$work/net462/bin-$platform${prefer:+-32}
  (cd "$fx" && dotnet build -o "$bin" -p:PlatformTarget="$platform" ${prefer:+-p:Prefer32Bit=true} >>"$fx.log" 2>&1) ||
    { cat "$fx.log" >&2; fail "the net462 build for $platform failed"; }
  cmp -s "$bin/kestrova.dll" "$unpacked/runtimes/$rid/native/kestrova.dll" ||
    fail "PlatformTarget $platform${prefer:+ with Prefer32Bit}: kestrova.dll is not $rid's"
  cmp -s "$bin/kestrova_explain.dll" "$unpacked/runtimes/$rid/native/kestrova_explain.dll" ||
    fail "PlatformTarget $platform${prefer:+ with Prefer32Bit}: kestrova_explain.dll is not $rid's"
  echo "PlatformTarget $platform${prefer:+ with Prefer32Bit}: $rid/native/kestrova.dll and kestrova_explain.dll"
done
# PackageReference reads the targets from buildTransitive/ alone, though
# build/ holds the same file for packages.config projects.
imports=$(grep -o 'Import Project="[^"]*Kestrova\.targets"' "$fx/obj/my-host.csproj.nuget.g.targets" || true)
[ "$(wc -l <<<"$imports")" = 1 ] && [[ "$imports" = */buildTransitive/net462/Kestrova.targets\" ]] ||
  fail "the net462 project imports the package's targets as:"$'\n'"$imports"

echo "--- the explanation host (examples/explain-host): Native AOT, and net462 under mono"
explain_host=$here/examples/explain-host/Program.cs
block=$(awk '/^<!-- file: explain-host\/Program.cs -->$/ { on = 1; next } on && /^```csharp$/ { next } on && /^```$/ { exit } on' "$here/README.md")
# (The file's licence line aside, which the README's block leaves out.)
[ "$block" = "$(sed '1{/^\/\/ SPDX-License-Identifier: MIT$/d}' "$explain_host")" ] ||
  fail "bindings/dotnet/README.md's explain-host/Program.cs is not bindings/dotnet/examples/explain-host/Program.cs"
# explained WHAT OUTPUT: the host said what the two texts lost.
explained() {
  grep -qxF "cam-1: line 2: Ignored (unknown-key), did you mean CapVersion?" <<<"$2" &&
    grep -q "^cam-2: byte-order-mark: .*its Model line is not read" <<<"$2" ||
    fail "$1 printed:"$'\n'"$2"
  echo "$1: line 2 is an unknown key (did you mean CapVersion?); a byte-order mark hid the Model line"
}
ex=$work/explain/explain-host
mkdir -p "$work/explain"
dotnet new console -o "$ex" >"$ex.log" 2>&1 || { cat "$ex.log" >&2; fail "dotnet new console failed"; }
cp "$explain_host" "$ex/Program.cs"
(cd "$ex" && dotnet add package Kestrova --version "$V" --source "$packages") >>"$ex.log" 2>&1 ||
  { cat "$ex.log" >&2; fail "dotnet add package Kestrova to the explanation host failed"; }
(cd "$ex" && dotnet publish -r linux-x64 -p:PublishAot=true -o "$work/explain-aot" >"$work/explain-aot.log" 2>&1) ||
  { cat "$work/explain-aot.log" >&2; fail "the explanation host's Native AOT publish failed"; }
if grep -E 'warning (IL[0-9]{4}|CS[0-9]{4})' "$work/explain-aot.log"; then fail "the explanation host's Native AOT publish warns"; fi
[ -f "$work/explain-aot/libkestrova_explain.so" ] || fail "the publish left out libkestrova_explain.so: $(ls "$work/explain-aot")"
got=$(cd / && "$work/explain-aot/explain-host" 2>&1) || { echo "$got" >&2; fail "the explanation host (Native AOT) failed"; }
explained "the explanation host (Native AOT)" "$got"
exfx=$work/explain-net462/explain-host
mkdir -p "$exfx"
cp "$fx/my-host.csproj" "$exfx/explain-host.csproj"
cp "$explain_host" "$exfx/Program.cs"
(cd "$exfx" && dotnet add package Kestrova --version "$V" --no-restore && dotnet restore --source "$packages" "${feeds[@]}") >"$exfx.log" 2>&1 ||
  { cat "$exfx.log" >&2; fail "adding the package to the net462 explanation host failed"; }
(cd "$exfx" && dotnet build -o "$work/explain-net462/bin" >>"$exfx.log" 2>&1) ||
  { cat "$exfx.log" >&2; fail "the net462 explanation host's build failed"; }
got=$(cd / && mono "$work/explain-net462/bin/explain-host.exe" 2>&1) || { echo "$got" >&2; fail "mono explain-host.exe failed"; }
explained "the explanation host (net462, mono)" "$got"

echo "--- .NET Framework: a packages.config project, nuget restore, msbuild, mono"
command -v nuget >/dev/null || fail "no nuget; as root, 'bash scripts/setup.sh bindings' installs it"
pc=$work/packages-config
mkdir -p "$pc/feed" "$pc/my-host"
# .NET Framework's reference assemblies, as the net462 project above took
# them from the configured feed, in a folder of packages for nuget; the
# file is named by the package's id in its own case, as nuget looks it up.
refs=Microsoft.NETFramework.ReferenceAssemblies.net462
refs_version=$(ls "$NUGET_PACKAGES/${refs,,}" 2>/dev/null | LC_ALL=C sort -V | tail -n 1 || true)
[ -n "$refs_version" ] || fail "the net462 restore brought no $refs"
cp "$NUGET_PACKAGES/${refs,,}/$refs_version/${refs,,}.$refs_version.nupkg" "$pc/feed/$refs.$refs_version.nupkg"
cat >"$pc/my-host/packages.config" <<CONFIG
<?xml version="1.0" encoding="utf-8"?>
<packages>
  <package id="Kestrova" version="$V" targetFramework="net462" />
  <package id="$refs" version="$refs_version" targetFramework="net462" developmentDependency="true" />
</packages>
CONFIG
# The project as Visual Studio leaves it once both packages are installed:
# a reference to the package's assembly and an import of each package's
# build/ targets, each guarded by its file's being there (@V@, @REFS@ and
# @REFS_VERSION@ stand for kestrova's version and the other package's).
sed -e "s/@V@/$V/g" -e "s/@REFS@/$refs/g" -e "s/@REFS_VERSION@/$refs_version/g" >"$pc/my-host/my-host.csproj" <<'PROJECT'
<?xml version="1.0" encoding="utf-8"?>
<Project ToolsVersion="15.0" DefaultTargets="Build" xmlns="http://schemas.microsoft.com/developer/msbuild/2003">
  <Import Project="$(MSBuildExtensionsPath)\$(MSBuildToolsVersion)\Microsoft.Common.props" Condition="Exists('$(MSBuildExtensionsPath)\$(MSBuildToolsVersion)\Microsoft.Common.props')" />
  <PropertyGroup>
    <Configuration Condition=" '$(Configuration)' == '' ">Release</Configuration>
    <Platform Condition=" '$(Platform)' == '' ">AnyCPU</Platform>
    <OutputType>Exe</OutputType>
    <RootNamespace>MyHost</RootNamespace>
    <AssemblyName>my-host</AssemblyName>
    <TargetFrameworkVersion>v4.6.2</TargetFrameworkVersion>
    <OutputPath>bin\$(Configuration)\</OutputPath>
  </PropertyGroup>
  <ItemGroup>
    <Reference Include="System" />
    <Reference Include="Kestrova.Net">
      <HintPath>packages\Kestrova.@V@\lib\net462\Kestrova.Net.dll</HintPath>
    </Reference>
  </ItemGroup>
  <ItemGroup>
    <Compile Include="Program.cs" />
    <None Include="packages.config" />
  </ItemGroup>
  <Import Project="$(MSBuildToolsPath)\Microsoft.CSharp.targets" />
  <Import Project="packages\@REFS@.@REFS_VERSION@\build\@REFS@.targets" Condition="Exists('packages\@REFS@.@REFS_VERSION@\build\@REFS@.targets')" />
  <Import Project="packages\Kestrova.@V@\build\net462\Kestrova.targets" Condition="Exists('packages\Kestrova.@V@\build\net462\Kestrova.targets')" />
</Project>
PROJECT
printf '%s\n' "$host" >"$pc/my-host/Program.cs"
(cd "$pc/my-host" && nuget restore packages.config -PackagesDirectory packages -Source "$packages" -Source "$pc/feed" \
  -NonInteractive) >"$pc/my-host.log" 2>&1 || { cat "$pc/my-host.log" >&2; fail "nuget restore of packages.config failed"; }
(cd "$pc/my-host" && dotnet msbuild -nologo -v:m my-host.csproj) >>"$pc/my-host.log" 2>&1 ||
  { cat "$pc/my-host.log" >&2; fail "msbuild of the packages.config project failed"; }
pcbin=$pc/my-host/bin/Release
cmp -s "$unpacked/lib/net462/Kestrova.Net.dll" "$pcbin/Kestrova.Net.dll" ||
  fail "the packages.config build did not take the package's lib/net462/Kestrova.Net.dll"
# An old-style program for AnyCPU prefers 32 bits unless it says otherwise
# (.NET Framework's own default, which SDK-style projects turn off), so the
# targets give it win-x86's kestrova.dll; mono here loads this machine's.
cmp -s "$pcbin/kestrova.dll" "$unpacked/runtimes/win-x86/native/kestrova.dll" ||
  fail "the packages.config build has no win-x86 kestrova.dll beside the program: $(ls "$pcbin" | paste -sd ' ')"
cmp -s "$pcbin/kestrova_explain.dll" "$unpacked/runtimes/win-x86/native/kestrova_explain.dll" ||
  fail "the packages.config build has no win-x86 kestrova_explain.dll beside the program: $(ls "$pcbin" | paste -sd ' ')"
got=$(cd / && mono "$pcbin/my-host.exe" 2>&1) || { echo "$got" >&2; fail "mono my-host.exe (packages.config) failed"; }
[ "$got" = "$expected" ] || fail "mono my-host.exe (packages.config) printed:"$'\n'"$got"
echo "$got"
