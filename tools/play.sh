#!/usr/bin/env bash
# Sets everything up, builds the player and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --target zarvo
exec ./build/zarvo
