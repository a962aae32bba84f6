#!/usr/bin/env bash
# Builds a corpus of tagged files of one type for tag_bench.
# Usage: make_format_corpus.sh DIR TYPE [COUNT]   (TYPE: flac, ogg, wma, m4a, ape)
# The test files of tests/media/make_format_fixtures.py of that type (with
# and without covers, long lyrics, several channel layouts) are copied
# under COUNT names (default 2000).
set -euo pipefail
dir=${1:?folder}
type=${2:?type}
count=${3:-2000}
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/tests/media/make_format_fixtures.py" "$work"
shopt -s nullglob
sources=("$work"/*."$type")
[ ${#sources[@]} -gt 0 ] || { echo "no $type files" >&2; exit 1; }
for ((k = 0; k < count; k++)); do
  cp "${sources[k % ${#sources[@]}]}" "$dir/song$(printf %05d "$k").$type"
done
echo "$count $type files in $dir (from ${#sources[@]} distinct)"
