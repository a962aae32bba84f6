#!/usr/bin/env bash
# Builds a corpus of tagged MP3 files for tag_bench.
# Usage: make_corpus.sh DIR [COUNT]
# A few distinct files (CBR and VBR, ID3v2.3 and 2.4, with and without a
# cover and an ID3v1 tag) are made with ffmpeg and mutagen, then copied
# under COUNT names (default 2000).
set -euo pipefail
dir=${1:?folder}
count=${2:-2000}
mkdir -p "$dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -v error -y -f lavfi -i "testsrc2=s=300x300" -frames:v 1 "$work/cover.jpg"
i=0
for codec in "-b:a 128k" "-q:a 4" "-b:a 64k -ac 1 -ar 22050"; do
  for version in 3 4; do
    i=$((i + 1))
    # shellcheck disable=SC2086
    ffmpeg -v error -y -f lavfi -i "sine=frequency=$((300 + i * 40)):duration=$((20 + i * 7))" $codec "$work/base$i.mp3"
    /usr/bin/python3 - "$work/base$i.mp3" "$version" "$work/cover.jpg" "$i" <<'PY'
import sys
from mutagen.id3 import ID3, APIC, COMM, TALB, TDRC, TIT2, TPE1, TRCK
path, version, cover, n = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
tags = ID3()
tags.add(TIT2(encoding=1 if version == 3 else 3, text=f"标题 {n}"))
tags.add(TPE1(encoding=1 if version == 3 else 3, text="歌手"))
tags.add(TALB(encoding=1 if version == 3 else 3, text="专辑"))
tags.add(TRCK(encoding=0, text=str(n)))
tags.add(TDRC(encoding=0, text="2024"))
tags.add(COMM(encoding=1, lang="eng", desc="", text="comment"))
if n % 2:
    tags.add(APIC(encoding=0, mime="image/jpeg", type=3, desc="", data=open(cover, "rb").read()))
tags.save(path, v2_version=version, v1=2 if n % 3 == 0 else 0)
PY
  done
done
for ((k = 0; k < count; k++)); do
  cp "$work/base$((k % i + 1)).mp3" "$dir/song$(printf %05d "$k").mp3"
done
echo "$count files in $dir"
