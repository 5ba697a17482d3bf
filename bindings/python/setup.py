# SPDX-License-Identifier: MIT
"""The platform wheel of the binding, with the native library inside.

The project's metadata is pyproject.toml; this script adds what a wheel
that carries native libraries needs. KESTROVA_WHEEL_LIBRARY names the
libraries' files in the package folder, parted by blanks (kestrova/
libkestrova.so.4 and kestrova/libkestrova_explain.so.1, or kestrova/
kestrova.dll and kestrova/kestrova_explain.dll), which the release copies
there first (scripts/release/wheel.py):

    KESTROVA_WHEEL_LIBRARY="libkestrova.so.4 libkestrova_explain.so.1" \
        python3 setup.py bdist_wheel --plat-name TAG

Without it, the package is built as it stands, pure, and finds the libraries
on the machine (KESTROVA_LIBRARY, or the system's loader).
"""

import os

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

LIBRARIES = os.environ.get("KESTROVA_WHEEL_LIBRARY", "").split()


class build_py_with_library(build_py):
    def run(self):
        super().run()
        for library in LIBRARIES:
            self.copy_file(os.path.join("kestrova", library),
                           os.path.join(self.build_lib, "kestrova", library))


class native_distribution(Distribution):
    # With the libraries inside, the files go to platlib, the wheel's root,
    # and the wheel is not pure.
    def has_ext_modules(self):
        return bool(LIBRARIES)


cmdclass = {"build_py": build_py_with_library}
if LIBRARIES:
    from wheel.bdist_wheel import bdist_wheel

    class platform_wheel(bdist_wheel):
        # The binding is ctypes: any Python 3, no ABI of its own.
        def get_tag(self):
            return ("py3", "none", self.plat_name)

    cmdclass["bdist_wheel"] = platform_wheel

setup(distclass=native_distribution, cmdclass=cmdclass)
