# SPDX-License-Identifier: MIT
"""Builds a platform wheel of the Python binding with the native library
inside the package, with the tree's own setup script (bindings/python/
setup.py) and Debian's setuptools and wheel, offline.

    wheel.py --source bindings/python --license LICENSE --work DIR --version V
             --tag PLATFORM --library FILE --name NAME [--library FILE --name NAME]
             --out OUTDIR

The binding's tree is copied to DIR with each library FILE as kestrova/NAME
(the kestrova library, then the explanation library), beside __init__.py,
where the binding loads them first, and the licence
beside pyproject.toml. The wheel is tagged py3-none-PLATFORM. Its bytes
depend on its files and SOURCE_DATE_EPOCH alone.
"""

import argparse
import os
import shutil
import subprocess
import sys


def main() -> None:
    parser = argparse.ArgumentParser()
    for option in ("source", "license", "work", "version", "tag", "out"):
        parser.add_argument("--" + option, required=True)
    for option in ("library", "name"):
        parser.add_argument("--" + option, required=True, action="append")
    args = parser.parse_args()
    if len(args.library) != len(args.name):
        sys.exit("wheel: each --library needs its --name")

    if "SOURCE_DATE_EPOCH" not in os.environ:
        sys.exit("wheel: SOURCE_DATE_EPOCH is not set")
    shutil.rmtree(args.work, ignore_errors=True)
    tree = os.path.join(args.work, "src")
    shutil.copytree(
        args.source,
        tree,
        ignore=shutil.ignore_patterns("build", "dist", "*.egg-info", "__pycache__", "tests", "bench"),
    )
    for library, name in zip(args.library, args.name):
        shutil.copyfile(library, os.path.join(tree, "kestrova", name))
    shutil.copyfile(args.license, os.path.join(tree, "LICENSE"))
    # The wheel keeps each file's mode, which a checkout takes from its
    # umask: the modes are set here, 0755 for the libraries, 0644 for the rest.
    for directory, _dirs, files in os.walk(tree):
        os.chmod(directory, 0o755)
        for name in files:
            os.chmod(os.path.join(directory, name), 0o644)
    for name in args.name:
        os.chmod(os.path.join(tree, "kestrova", name), 0o755)

    dist = os.path.join(args.work, "dist")
    env = dict(os.environ, KESTROVA_WHEEL_LIBRARY=" ".join(args.name), PYTHONDONTWRITEBYTECODE="1")
    subprocess.run(
        [sys.executable, "setup.py", "-q",
         "egg_info", "--egg-base", args.work,
         "build", "--build-base", os.path.join(args.work, "build"),
         "bdist_wheel", "--plat-name", args.tag, "--dist-dir", dist,
         "--bdist-dir", os.path.join(args.work, "bdist")],
        cwd=tree, env=env, check=True)

    expected = f"kestrova-{args.version}-py3-none-{args.tag}.whl"
    built = os.listdir(dist)
    if built != [expected]:
        sys.exit(f"wheel: setuptools wrote {built}, not {expected} (is bindings/python/pyproject.toml "
                 "of the header's version?)")
    shutil.copyfile(os.path.join(dist, expected), os.path.join(args.out, expected))
    print(expected)


if __name__ == "__main__":
    main()
