# SPDX-License-Identifier: MIT
"""The platform wheel of the binding, with the native library inside.

The project's metadata is pyproject.toml; this script adds what a wheel
that carries a native library needs. KESTROVA_WHEEL_LIBRARY names the
library's file in the package folder (kestrova/libkestrova.so.4 or
kestrova/kestrova.dll), which the release copies there first
(scripts/release/wheel.py):

    KESTROVA_WHEEL_LIBRARY=libkestrova.so.4 python3 setup.py bdist_wheel --plat-name TAG

Without it, the package is built as it stands, pure, and finds the library
on the machine (KESTROVA_LIBRARY, or the system's loader).
"""

import os

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

LIBRARY = os.environ.get("KESTROVA_WHEEL_LIBRARY")


class build_py_with_library(build_py):
    def run(self):
        super().run()
        if LIBRARY:
            self.copy_file(os.path.join("kestrova", LIBRARY),
                           os.path.join(self.build_lib, "kestrova", LIBRARY))


class native_distribution(Distribution):
    # With the library inside, the files go to platlib, the wheel's root,
    # and the wheel is not pure.
    def has_ext_modules(self):
        return bool(LIBRARY)


cmdclass = {"build_py": build_py_with_library}
if LIBRARY:
    from wheel.bdist_wheel import bdist_wheel

    class platform_wheel(bdist_wheel):
        # The binding is ctypes: any Python 3, no ABI of its own.
        def get_tag(self):
            return ("py3", "none", self.plat_name)

    cmdclass["bdist_wheel"] = platform_wheel

setup(distclass=native_distribution, cmdclass=cmdclass)
