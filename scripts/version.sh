#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prints the version, MAJOR.MINOR.PATCH.BUILD, from the four parts in
# include/kestrova.h, the one place it is written. The scripts and tests
# that need it as text ask here.
#   scripts/version.sh [HEADER]
set -euo pipefail
header=${1:-$(dirname "$0")/../include/kestrova.h}
version=$(for part in MAJOR MINOR PATCH BUILD; do
  sed -n "s/^#define KESTROVA_VERSION_$part \([0-9][0-9]*\)\$/\1/p" "$header"
done | paste -sd. -)
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "version.sh: no four version parts in $header" >&2
  exit 1
fi
echo "$version"
