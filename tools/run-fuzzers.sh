#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build briefly, seeded with the fixtures.
# A fixed random seed keeps runs repeatable from one machine to the next.
# Usage: run-fuzzers.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
build=${1:?build folder}
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
# Scratch files of the targets that outlive them (none should).
leftovers() { ls -d "${TMPDIR:-/tmp}"/zarvo-fuzz-* /dev/shm/zarvo-fuzz-* 2>/dev/null | sort; }
before=$(leftovers)
for target in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds="$root/tests/fixtures/fuzz/${name#fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "== $name (${seconds}s)"
  "$target" -seed=1 -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
after=$(leftovers)
if [ "$after" != "$before" ]; then
  echo "fuzz targets left scratch files behind:" >&2
  comm -13 <(echo "$before") <(echo "$after") >&2
  exit 1
fi
