#!/usr/bin/env python3
"""Builds a corpus of MP3 files whose tags hold 8-bit text, for tag_bench:
each file has an ID3v2.3 tag with title, artist and album as frames of
encoding 0 and an ID3v1 tag with the same texts cut at 30 bytes, in GBK
(Chinese names) or Windows-1252 (Western names) from the translation
catalogues (tools/text_corpus.py). The audio is taken from one MP3 file.

Usage: make_8bit_corpus.py AUDIO.mp3 DIR [COUNT]
"""

import os
import random
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import text_corpus  # noqa: E402


def audio_of(path):
    data = open(path, "rb").read()
    if data[:3] == b"ID3":
        size = 0
        for byte in data[6:10]:
            size = size * 128 + byte
        data = data[10 + size:]
    if data[-128:-125] == b"TAG":
        data = data[:-128]
    return data


def syncsafe(n):
    return bytes([(n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127])


def main():
    audio = audio_of(sys.argv[1])
    folder = sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    rng = random.Random(1)
    chinese = count * 3 // 5
    texts = [(s, "gbk") for s in rng.sample(text_corpus.load("zh_CN", True), chinese)]
    texts += [(s, "cp1252") for s in rng.sample(text_corpus.load("western", True), count - chinese)]
    os.makedirs(folder, exist_ok=True)
    for index, (text, encoding) in enumerate(texts):
        data = text.encode(encoding, errors="replace")
        frames = b""
        for frame in (b"TIT2", b"TPE1", b"TALB"):
            body = b"\0" + data
            frames += frame + struct.pack(">I", len(body)) + b"\0\0" + body
        tag = b"ID3\3\0\0" + syncsafe(len(frames)) + frames
        field = data[:30].ljust(30, b"\0")
        v1 = b"TAG" + field * 3 + b"2024" + b"\0" * 30 + b"\x0c"
        with open(os.path.join(folder, "%04d.mp3" % index), "wb") as file:
            file.write(tag + audio + v1)


if __name__ == "__main__":
    main()
