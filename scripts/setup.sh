#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages the project needs (as root, on Debian 12).
# Each list in scripts/packages/ belongs to one part of the build; a list
# may say "# arch: i386" on a line of its own to need that architecture.
# A line "PACKAGE unless-command=NAME" wants the package only where no
# command NAME is on PATH: npm comes with some builds of Node.js, whose
# package conflicts with Debian's npm.
#
#   scripts/setup.sh              every list: what the whole test suite needs
#   scripts/setup.sh LIST...      only these lists, by name (e.g. base)
#
# scripts/run-samples.sh asks for base alone, which builds and runs the
# tool; scripts/test.sh asks for every list.
set -euo pipefail
cd "$(dirname "$0")/.."

lists=()
if [ $# -eq 0 ]; then
  lists=(scripts/packages/*.txt)
else
  for name in "$@"; do
    list=scripts/packages/$name.txt
    if [ ! -f "$list" ]; then
      echo "setup: no package list $list (lists: $(basename -a -s .txt scripts/packages/*.txt | paste -sd ' '))" >&2
      exit 2
    fi
    lists+=("$list")
  done
fi

want=()
arches=()
for list in "${lists[@]}"; do
  while read -r line; do
    case "$line" in
      "# arch: "*) arches+=("${line#\# arch: }") ;;
      ""|\#*) ;;
      *" unless-command="*)
        command -v "${line##* unless-command=}" >/dev/null || want+=("${line%% *}")
        ;;
      *) want+=("$line") ;;
    esac
  done < "$list"
done

missing=()
for pkg in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}; run as root to install them" >&2
  exit 1
fi
for arch in "${arches[@]}"; do
  dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
done
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
