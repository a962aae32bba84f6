#!/usr/bin/env bash
# Checks that every C and C++ file of the repository is formatted as
# .clang-format says; prints the places that are not and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror
