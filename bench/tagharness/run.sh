#!/usr/bin/env bash
# Runs the differential tag-save harness over many files.
# Usage: bench/tagharness/run.sh [SEED [COUNT [FORMATS]]]
#   SEED     first seed (default: the time), each file takes the next one
#   COUNT    files to make and judge (default 2000)
#   FORMATS  comma-separated, of mp3,flac,ogg,wma,ape (default all)
# Needs a build in build/ (tagdump and taglib_tool). Prints every finding not
# excused with its seed, then a summary of findings by kind; exit status 1
# when a finding is not excused. BUILD=dir picks another build folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
seed=${1:-$(date +%s)}
count=${2:-2000}
formats=${3:-mp3,flac,ogg,wma,ape}
cmake --build "$build" --target tagdump taglib_tool >/dev/null
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 tests/media/harness/run_harness.py \
  --tagdump "$build/tools/tagdump/tagdump" --taglib-tool "$build/tests/media/harness/taglib_tool" \
  --seed "$seed" --count "$count" --formats "$formats" "${@:4}"
