# SPDX-License-Identifier: MIT
# The NuGet package, used as a .NET developer would.
# Sourced by scripts/stages/90-release.sh, in its shell: the release is in
# $rel, its files unpacked in $unpacked (from libraries.sh on), and fail
# and step are the stage's.

# --- The NuGet package --------------------------------------------------------
step "NuGet package: what dotnet pack wrote, and the package used as a .NET developer would"
# Its native libraries are the other artefacts' (above); here its files and
# nuspec, then new projects outside the tree that restore it from the
# release's folder: a console program, Native AOT, .NET Framework under mono.
bash bindings/dotnet/check-package.sh "$rel/Kestrova.$V.nupkg"
bash bindings/dotnet/consumers.sh "$rel" "$out/dotnet-consumers"
