#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python and .NET bindings against a library built for them: the
# Python package's tests and its offline install into virtual
# environments, then the C# sources built with mono's mcs and their tests
# run under mono, once as CI finds the library, once for each stand-in of
# another release, and once as a host that has only the runtime file
# libkestrova.so.4 does.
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
# The library inside the installed package, as a wheel lays it out, is
# found with no KESTROVA_LIBRARY and nothing on the loader's path.
package=$("$build/venv-plain/bin/python" -c 'import sysconfig; print(sysconfig.get_paths()["purelib"])')/kestrova
cp "$(readlink -f "$build/libkestrova.so.4")" "$package/libkestrova.so.4"
(cd "$build" && env -u KESTROVA_LIBRARY LD_LIBRARY_PATH= "$build/venv-plain/bin/python" -c '
import kestrova
assert kestrova.native.lib._name == kestrova.native.bundled_library(), kestrova.native.lib._name
print("bundled: loaded", kestrova.native.lib._name)' &&
  env -u KESTROVA_LIBRARY LD_LIBRARY_PATH= "$build/venv-plain/bin/python" "$root/bindings/python/examples/smoke.py")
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
# The header as the C compiler lays it out, which the layout tests compare
# the records and constants with.
cc -std=c99 -Iinclude bindings/probes/layout_probe.c -o "$out/layout_probe"
"$out/layout_probe" >"$out/layout_probe.txt"
export KESTROVA_LAYOUT_PROBE=$out/layout_probe.txt
# The build tree has the development link libkestrova.so, which mono finds
# for "kestrova" on the library path.
LD_LIBRARY_PATH=$build mono "$out/Kestrova.Net.Tests.exe"

echo "--- .NET: stand-ins of other releases in place of the library"
read -r major minor patch < <(sed -n 's/^= KESTROVA_VERSION_\(MAJOR\|MINOR\|PATCH\) //p' "$out/layout_probe.txt" | paste -sd ' ')
# Another major, another minor each way, and another patch, which is taken.
for other in "$((major - 1)) 0 0" "$major $((minor + 1)) 0" "$major $((minor - 1)) 9" "$major $minor $((patch + 7))"; do
  read -r a b c <<<"$other"
  dir=$out/stand-in-$a.$b.$c
  mkdir -p "$dir"
  cc -std=c99 -shared -fPIC -Iinclude -DSTAND_IN_MAJOR="$a" -DSTAND_IN_MINOR="$b" -DSTAND_IN_PATCH="$c" \
    bindings/probes/stand_in_library.c -o "$dir/libstand-in.so" \
    -Wl,--no-as-needed "$(readlink -f "$build/libkestrova.so.4")" -Wl,-rpath,"$build"
  cp "$out/Kestrova.Net.dll" "$out/Kestrova.Net.Tests.exe" "$dir/"
  printf '<configuration>\n  <dllmap dll="kestrova" target="%s" />\n</configuration>\n' "$dir/libstand-in.so" \
    >"$dir/Kestrova.Net.dll.config"
  echo "stand-in $a.$b.$c.0"
  KESTROVA_STAND_IN_VERSION=$a.$b.$c.0 mono "$dir/Kestrova.Net.Tests.exe" StandIn
done

echo "--- .NET: a host with only libkestrova.so.4, found through the dllmap"
runtime=$out/runtime
mkdir -p "$runtime"
cp "$out/Kestrova.Net.dll" "$out/Kestrova.Net.dll.config" "$out/Smoke.exe" "$runtime/"
cp "$(readlink -f "$build/libkestrova.so.4")" "$runtime/libkestrova.so.4"
LD_LIBRARY_PATH=$runtime mono "$runtime/Smoke.exe"
