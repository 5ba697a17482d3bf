#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python binding against a library built for it: the package's tests
# and its offline install into virtual environments. The .NET binding has
# a stage of its own, 82-dotnet.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${BUILD_DIR:-build/ci-bindings}
python=/usr/bin/python3
export PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1

# The tool too: the explanations are held to its documents.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_WERROR=ON \
  -DKESTROVA_BUILD_TESTS=OFF -DKESTROVA_BUILD_TOOLS=ON -DKESTROVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target kestrova kestrova_explain kestrova_cli
build=$(cd "$build" && pwd)
export KESTROVA_LIBRARY="$build/libkestrova.so.4" KESTROVA_TOOL="$build/tools/kestrova"

echo "--- python: tests, from the source tree"
PYTHONPATH=bindings/python "$python" -m pytest -q -p no:cacheprovider bindings/python/tests
PYTHONPATH=bindings/python "$python" bindings/python/examples/smoke.py
echo "--- python: the package's calls against the bare calls (a short run; no time is judged)"
PYTHONPATH=bindings/python "$python" bindings/python/bench/bench.py --seconds 2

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
cp "$(readlink -f "$build/libkestrova_explain.so.1")" "$package/libkestrova_explain.so.1"
(cd "$build" && env -u KESTROVA_LIBRARY LD_LIBRARY_PATH= "$build/venv-plain/bin/python" -c '
import os, kestrova
assert kestrova.native.lib._name == kestrova.native.bundled_library(), kestrova.native.lib._name
print("bundled: loaded", kestrova.native.lib._name)
assert kestrova.explain_sysinfo("Model=QN5463").line_counts.taken == 1
beside = os.path.join(os.path.dirname(kestrova.native.bundled_library()), "libkestrova_explain.so.1")
assert kestrova.native.explain_library()._name == beside, kestrova.native.explain_library()._name
print("bundled: loaded", beside)' &&
  env -u KESTROVA_LIBRARY LD_LIBRARY_PATH= "$build/venv-plain/bin/python" "$root/bindings/python/examples/smoke.py")
(cd "$build" && "$build/venv-system/bin/python" -m pytest -q -p no:cacheprovider "$root/bindings/python/tests")
