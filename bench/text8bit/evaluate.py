#!/usr/bin/env python3
"""How often 8-bit text reads as written, per language and writer encoding.

Takes real strings from the installed translation catalogues
(tools/text_corpus.py), writes each the way tag writers and the program's
older versions do, reads it back with our decoder (the text8bit tool) and
prints the share read as written:

  frame   an ID3v2 frame of encoding 0 (the whole string)
  field   an ID3v1 field: the string's bytes cut at 30 by bytes (strings of
          more than 30 bytes only), read as a fixed-width field
  file1   a one-line file of the program's own (a lyric or settings value)
  fileN   a many-line file, 20 strings a file
  +utf8   a UTF-8 line added to a GBK file of Chinese lines
  +gbk    a GBK line added to a UTF-8 file of Chinese lines

Also counted: private-use characters shown from bytes written in GBK, and
strings that tags and own files both read (GBK or UTF-8) but differently.

Usage: evaluate.py [--tool build/tools/text8bit/text8bit] [--limit N]
                   [--names] [--misreads K]
"""

import argparse
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
import text_corpus  # noqa: E402

WRITERS = {
    "zh_CN": ["gbk", "utf-8"],
    "zh_TW": ["gbk", "utf-8"],
    "ja": ["utf-8", "gbk"],
    "ko": ["utf-8"],
    "western": ["cp1252", "utf-8", "gbk"],
    "pinyin": ["gbk", "utf-8"],
}
FIELD = 30
FILE_LINES = 20


def encode(string, encoding):
    try:
        return string.encode(encoding)
    except UnicodeEncodeError:
        return None


def cut_text(data, encoding):
    """What a 30-byte field cut by bytes holds, as written."""
    return data[:FIELD].decode(encoding, errors="ignore")


class Decoder:
    """Runs the text8bit tool over many requests at once."""

    def __init__(self, tool):
        self.tool = tool
        self.requests = []

    def add(self, mode, data):
        self.requests.append((mode, data))
        return len(self.requests) - 1

    def run(self):
        feed = "".join("%s %s\n" % (mode, data.hex()) for mode, data in self.requests)
        out = subprocess.run([self.tool], input=feed, capture_output=True, text=True, check=True).stdout
        self.results = []
        for line in out.splitlines():
            encoding, _, hex_text = line.partition(" ")
            self.results.append((encoding, bytes.fromhex(hex_text).decode("utf-8")))


def has_private_use(text):
    return any(0xE000 <= ord(c) <= 0xF8FF or ord(c) >= 0xF0000 for c in text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default=os.path.join("build", "tools", "text8bit", "text8bit"))
    parser.add_argument("--limit", type=int, default=0, help="strings per group (a fixed random sample)")
    parser.add_argument("--names", action="store_true", help="iso-codes names only")
    parser.add_argument("--misreads", type=int, default=0, help="show that many misreads per row")
    parser.add_argument("--groups", default=",".join(WRITERS))
    args = parser.parse_args()

    decoder = Decoder(args.tool)
    checks = []  # (group, encoding, mode, expected, request ids)
    agreement = []  # (tag request, file request, string)
    private_use = []  # requests of GBK-written bytes
    chinese = text_corpus.load("zh_CN", args.names)
    rng = random.Random(35)
    for group in args.groups.split(","):
        strings = text_corpus.load(group, args.names)
        if args.limit and len(strings) > args.limit:
            strings = sorted(rng.sample(strings, args.limit))
        for encoding in WRITERS[group]:
            written = [(s, encode(s, encoding)) for s in strings]
            written = [(s, b) for s, b in written if b is not None]
            for string, data in written:
                frame = decoder.add("frame", data)
                checks.append((group, encoding, "frame", string, [frame]))
                if len(data) > FIELD:
                    field = decoder.add("field", data[:FIELD])
                    checks.append((group, encoding, "field", cut_text(data, encoding).rstrip(" "), [field]))
                    if encoding == "gbk":
                        private_use.append(field)
                if encoding == "gbk":
                    private_use.append(frame)
                if encoding == "cp1252":
                    continue
                file1 = decoder.add("file", data)
                checks.append((group, encoding, "file1", string, [file1]))
                agreement.append((frame, file1, string))
            if encoding == "cp1252":
                continue
            for start in range(0, len(written), FILE_LINES):
                lines = written[start:start + FILE_LINES]
                data = b"\r\n".join(b"[00:%02d.00]" % i + b for i, (_, b) in enumerate(lines))
                text = "\r\n".join("[00:%02d.00]" % i + s for i, (s, _) in enumerate(lines))
                checks.append((group, encoding, "fileN", text, [decoder.add("file", data)]))
            # One line of this group added to a file of ten Chinese lines in
            # the other encoding.
            host = "gbk" if encoding == "utf-8" else "utf-8"
            mode = "+utf8" if encoding == "utf-8" else "+gbk"
            for index, (string, data) in enumerate(written):
                base = [chinese[(index * 7 + k) % len(chinese)] for k in range(10)]
                base_data = [encode(s, host) for s in base]
                if any(b is None for b in base_data):
                    continue
                file_data = b"\n".join(base_data + [data])
                expected = "\n".join(base + [string])
                checks.append((group, encoding, mode, expected, [decoder.add("file", file_data)]))

    decoder.run()
    rows = {}
    for group, encoding, mode, expected, requests in checks:
        got = decoder.results[requests[0]][1]
        if mode == "field":
            got = got.rstrip(" ")
        key = (group, encoding, mode)
        total, right, wrong = rows.get(key, (0, 0, []))
        if got == expected:
            right += 1
        elif len(wrong) < args.misreads:
            wrong.append((expected, got))
        rows[key] = (total + 1, right, wrong)

    print("%-8s %-7s %-6s %8s %8s" % ("group", "written", "as", "strings", "read ok"))
    for (group, encoding, mode), (total, right, wrong) in rows.items():
        print("%-8s %-7s %-6s %8d %7.2f%%" % (group, encoding, mode, total, 100.0 * right / total))
        for expected, got in wrong:
            print("      %r -> %r" % (expected[-80:], got[-80:]))
    pua = sum(1 for r in private_use if has_private_use(decoder.results[r][1]))
    print("private-use characters shown from GBK: %d of %d" % (pua, len(private_use)))
    disagree = [(s, decoder.results[t], decoder.results[f]) for t, f, s in agreement
                if decoder.results[t][0] in ("G", "U") and decoder.results[t][1] != decoder.results[f][1]]
    print("tags and own files disagree: %d of %d" % (len(disagree), len(agreement)))
    for string, tag, own in disagree[:args.misreads]:
        print("      %r: tag %r, file %r" % (string, tag, own))


if __name__ == "__main__":
    main()
