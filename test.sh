#!/bin/bash
# Builds everything and runs every test, installing the packages that are missing.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

for preset in sanitize powerpc; do
    cmake --preset $preset
    cmake --build build-$preset
    ctest --test-dir build-$preset -j "$(nproc)" --output-on-failure --no-tests=error
done
