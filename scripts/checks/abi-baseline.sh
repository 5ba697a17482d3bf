#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes a new ABI baseline (tests/abi/) from a fresh build: for a reviewed,
# deliberate change of the interface. See scripts/checks/abi-check.sh.
#   scripts/checks/abi-baseline.sh [BUILD_DIR]
exec bash "$(dirname "$0")/abi-check.sh" --update "$@"
