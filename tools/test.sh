#!/usr/bin/env bash
# Sets everything up and runs every test: the normal build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of
# each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
jobs=$(nproc)

# The libraries include and link only downward, without a cycle, and every
# source file has the one format.
python3 tools/check-layers.py
bash tools/check-format.sh

# Every build stops at a compiler warning of ours.
cmake -S . -B build -G Ninja -DZARVO_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# Every test again, the Qt half and the program included, under the
# sanitizers. Leaks are checked everywhere; the suppressions name only
# allocations that system libraries keep for the life of the process.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZARVO_SANITIZE=ON -DZARVO_WERROR=ON
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions="$PWD/tools/lsan-system.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZARVO_WITH_QT=OFF -DZARVO_FUZZ=ON -DZARVO_WERROR=ON
cmake --build build-fuzz
bash tools/run-fuzzers.sh build-fuzz
