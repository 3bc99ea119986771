#!/bin/bash
# Builds everything and runs every test, installing the packages that are missing.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

install_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build() {
    cmake --preset "$1" >/dev/null
    cmake --build "$2"
}
unit_tests() {
    ctest --test-dir "$1" -j "$(nproc)" --output-on-failure --no-tests=error
}

echo "== On this machine, under the sanitizers"
build sanitize build-sanitize
unit_tests build-sanitize

echo "== On the controller's processor"
build powerpc build-powerpc
unit_tests build-powerpc

echo "== The fuzz targets, on their seeds and on what they once found"
cmake --preset fuzz >/dev/null
cmake --build build-fuzz --target fuzz_targets
ctest --test-dir build-fuzz -L fuzz -j "$(nproc)" --output-on-failure --no-tests=error

echo "== The board, the tools and the verifier, as their users drive them"
KORVA_BUILD=build-sanitize /usr/bin/python3 -m pytest -q -n "$(nproc)" -m "not sweep"

echo "== Power cuts and full volumes, which boot the optimised build hundreds of times"
cmake --preset release >/dev/null
cmake --build build --target demonstration
KORVA_BUILD=build /usr/bin/python3 -m pytest -q -n "$(nproc)" -m sweep tests/system
