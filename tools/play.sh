#!/usr/bin/env bash
# Sets everything up, builds the player and starts it. The player keeps its
# state (settings, play list, lyrics, covers, downloads) in ZARVO_HOME, by
# default $XDG_DATA_HOME/zarvo (~/.local/share/zarvo), never in the build
# tree, so cleaning the build does not take the play list with it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --target zarvo
data="${XDG_DATA_HOME:-}"
[[ "$data" == /* ]] || data="$HOME/.local/share"
export ZARVO_HOME="${ZARVO_HOME:-$data/zarvo}"
mkdir -p "$ZARVO_HOME"
exec ./build/zarvo
