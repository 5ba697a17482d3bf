#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python and .NET bindings against a library built for them: the
# Python package's tests and its offline install into virtual
# environments, then the C# sources built with mono's mcs and their tests
# run under mono, once as CI finds the library and once as a host that has
# only the runtime file libkestrova.so.4 does.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${BUILD_DIR:-build/ci-bindings}
python=/usr/bin/python3
export PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_WERROR=ON \
  -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_TOOLS=OFF -DKESTROVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target kestrova
build=$(cd "$build" && pwd)
export KESTROVA_LIBRARY="$build/libkestrova.so.4"

echo "--- python: tests, from the source tree"
PYTHONPATH=bindings/python "$python" -m pytest -q -p no:cacheprovider bindings/python/tests
PYTHONPATH=bindings/python "$python" bindings/python/examples/smoke.py
echo "--- python: friendly_name() against the bare call (a short run; no time is judged)"
PYTHONPATH=bindings/python "$python" bindings/python/bench/bench_friendly_name.py --seconds 2

echo "--- python: offline install into virtual environments"
# An in-tree build of pip's leaves these; a stale one would be installed.
clean_python_build() { rm -rf bindings/python/build bindings/python/kestrova.egg-info; }
clean_python_build
trap clean_python_build EXIT
for kind in system plain; do
  venv=$build/venv-$kind
  rm -rf "$venv"
  if [ "$kind" = system ]; then
    "$python" -m venv --system-site-packages "$venv"
  else
    # A venv of its own has setuptools but not wheel, which setuptools
    # needs to build one; Debian ships it as a wheel file.
    "$python" -m venv "$venv"
    "$venv/bin/python" -m pip install -q --no-index --find-links /usr/share/python-wheels wheel
  fi
  "$venv/bin/python" -m pip install -q --no-index --no-build-isolation bindings/python
  # From outside the tree, so that only the installed package can answer.
  (cd "$build" && "$venv/bin/python" "$root/bindings/python/examples/smoke.py")
  clean_python_build
done
(cd "$build" && "$build/venv-system/bin/python" -m pytest -q -p no:cacheprovider "$root/bindings/python/tests")

echo "--- .NET: the sources built with mcs, the tests run under mono"
out=$build/dotnet
rm -rf "$out"
mkdir -p "$out"
mcs_flags=(-langversion:7.2 -warnaserror+ -warn:4 -nologo)
mcs "${mcs_flags[@]}" -target:library -doc:"$out/Kestrova.Net.xml" -out:"$out/Kestrova.Net.dll" \
  bindings/dotnet/src/*.cs
cp bindings/dotnet/src/Kestrova.Net.dll.config "$out/"
mcs "${mcs_flags[@]}" -r:"$out/Kestrova.Net.dll" -out:"$out/Kestrova.Net.Tests.exe" bindings/dotnet/tests/*.cs
mcs "${mcs_flags[@]}" -r:"$out/Kestrova.Net.dll" -out:"$out/Smoke.exe" bindings/dotnet/examples/Smoke.cs
# The build tree has the development link libkestrova.so, which mono finds
# for "kestrova" on the library path.
LD_LIBRARY_PATH=$build mono "$out/Kestrova.Net.Tests.exe"

echo "--- .NET: a host with only libkestrova.so.4, found through the dllmap"
runtime=$out/runtime
mkdir -p "$runtime"
cp "$out/Kestrova.Net.dll" "$out/Kestrova.Net.dll.config" "$out/Smoke.exe" "$runtime/"
cp "$(readlink -f "$build/libkestrova.so.4")" "$runtime/libkestrova.so.4"
LD_LIBRARY_PATH=$runtime mono "$runtime/Smoke.exe"
