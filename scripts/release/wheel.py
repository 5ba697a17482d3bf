# SPDX-License-Identifier: MIT
"""Builds a platform wheel of the Python binding with the native library
inside the package, with Debian's setuptools and wheel, offline.

    wheel.py --source bindings/python --work DIR --version V --tag PLATFORM
             --library FILE --name NAME --out OUTDIR

The library FILE goes into the package folder as kestrova/NAME, beside
__init__.py, where the binding loads it first. The wheel is tagged
py3-none-PLATFORM (the binding is ctypes: any Python 3, no ABI of its own)
and is not pure (Root-Is-Purelib: false), since it holds a native library.
Its bytes depend on its files and SOURCE_DATE_EPOCH alone.
"""

import argparse
import base64
import csv
import hashlib
import io
import os
import shutil
import subprocess
import sys
import zipfile

# Run as the setup script, in the copy of the binding's tree; the project's
# metadata is its pyproject.toml.
SETUP_SCRIPT = '''\
import os
from setuptools import Distribution, setup
from setuptools.command.build_py import build_py
from wheel.bdist_wheel import bdist_wheel

LIBRARY = os.environ["KESTROVA_WHEEL_LIBRARY"]


class build_py_with_library(build_py):
    def run(self):
        super().run()
        self.copy_file(os.path.join("kestrova", LIBRARY), os.path.join(self.build_lib, "kestrova", LIBRARY))


class native_distribution(Distribution):
    # The package holds a native library: its files go to platlib, the
    # wheel's root, and the wheel is not pure.
    def has_ext_modules(self):
        return True


class platform_wheel(bdist_wheel):
    def get_tag(self):
        return ("py3", "none", self.plat_name)


setup(distclass=native_distribution,
      cmdclass={"build_py": build_py_with_library, "bdist_wheel": platform_wheel})
'''


def record_hash(data: bytes) -> str:
    digest = hashlib.sha256(data).digest()
    return "sha256=" + base64.urlsafe_b64encode(digest).rstrip(b"=").decode()


def check_wheel(path: str, version: str, tag: str, library: str, library_bytes: bytes) -> None:
    """The wheel's WHEEL and RECORD files agree with its name and contents."""
    dist_info = f"kestrova-{version}.dist-info"
    with zipfile.ZipFile(path) as wheel:
        names = wheel.namelist()
        wheel_file = wheel.read(f"{dist_info}/WHEEL").decode()
        fields = [line.split(": ", 1) for line in wheel_file.splitlines() if ": " in line]
        if ["Root-Is-Purelib", "false"] not in fields:
            sys.exit(f"wheel: {path}: WHEEL lacks 'Root-Is-Purelib: false'")
        tags = [value for key, value in fields if key == "Tag"]
        if tags != [f"py3-none-{tag}"]:
            sys.exit(f"wheel: {path}: WHEEL has the tags {tags}, the file name py3-none-{tag}")
        metadata = wheel.read(f"{dist_info}/METADATA").decode()
        if f"\nVersion: {version}\n" not in metadata:
            sys.exit(f"wheel: {path}: METADATA is not of version {version} (bindings/python/pyproject.toml)")
        if wheel.read(f"kestrova/{library}") != library_bytes:
            sys.exit(f"wheel: {path}: kestrova/{library} is not the release's library")
        rows = list(csv.reader(io.StringIO(wheel.read(f"{dist_info}/RECORD").decode())))
        listed = {row[0] for row in rows}
        if listed != set(names):
            sys.exit(f"wheel: {path}: RECORD lists {sorted(listed ^ set(names))} differently from the archive")
        for name, digest, size in rows:
            if name == f"{dist_info}/RECORD":
                if digest or size:
                    sys.exit(f"wheel: {path}: RECORD gives a hash of itself")
                continue
            data = wheel.read(name)
            if digest != record_hash(data) or size != str(len(data)):
                sys.exit(f"wheel: {path}: RECORD's hash or size of {name} is wrong")


def main() -> None:
    parser = argparse.ArgumentParser()
    for option in ("source", "work", "version", "tag", "library", "name", "out"):
        parser.add_argument("--" + option, required=True)
    args = parser.parse_args()

    if "SOURCE_DATE_EPOCH" not in os.environ:
        sys.exit("wheel: SOURCE_DATE_EPOCH is not set")
    shutil.rmtree(args.work, ignore_errors=True)
    tree = os.path.join(args.work, "src")
    shutil.copytree(
        args.source,
        tree,
        ignore=shutil.ignore_patterns("build", "dist", "*.egg-info", "__pycache__", "tests", "bench"),
    )
    shutil.copyfile(args.library, os.path.join(tree, "kestrova", args.name))
    # The wheel keeps each file's mode, which a checkout takes from its
    # umask: the modes are set here, 0755 for the library, 0644 for the rest.
    for directory, _dirs, files in os.walk(tree):
        os.chmod(directory, 0o755)
        for name in files:
            os.chmod(os.path.join(directory, name), 0o644)
    os.chmod(os.path.join(tree, "kestrova", args.name), 0o755)
    with open(os.path.join(tree, "_release_setup.py"), "w") as f:
        f.write(SETUP_SCRIPT)

    dist = os.path.join(args.work, "dist")
    env = dict(os.environ, KESTROVA_WHEEL_LIBRARY=args.name, PYTHONDONTWRITEBYTECODE="1")
    subprocess.run(
        [sys.executable, "_release_setup.py", "-q",
         "egg_info", "--egg-base", args.work,
         "build", "--build-base", os.path.join(args.work, "build"),
         "bdist_wheel", "--plat-name", args.tag, "--dist-dir", dist,
         "--bdist-dir", os.path.join(args.work, "bdist")],
        cwd=tree, env=env, check=True)

    expected = f"kestrova-{args.version}-py3-none-{args.tag}.whl"
    built = os.listdir(dist)
    if built != [expected]:
        sys.exit(f"wheel: setuptools wrote {built}, not {expected}")
    with open(args.library, "rb") as f:
        library_bytes = f.read()
    check_wheel(os.path.join(dist, expected), args.version, args.tag, args.name, library_bytes)
    shutil.copyfile(os.path.join(dist, expected), os.path.join(args.out, expected))
    print(expected)


if __name__ == "__main__":
    main()
