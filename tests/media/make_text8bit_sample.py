#!/usr/bin/env python3
"""Writes tests/fixtures/text8bit/catalogue_sample.txt: a fixed sample of
real translated strings (tools/text_corpus.py) per language group, for the
test that measures how 8-bit text reads back. Half the sample are names
(the iso-codes catalogues: countries, languages, currencies), half other
messages. Each line is "GROUP<TAB>STRING".

Run from the repository root: python3 tests/media/make_text8bit_sample.py
"""

import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import text_corpus  # noqa: E402

SIZES = {"zh_CN": 1000, "zh_TW": 600, "ja": 500, "ko": 400, "western": 1500, "pinyin": 400}
OUT = os.path.join("tests", "fixtures", "text8bit", "catalogue_sample.txt")


def main():
    rng = random.Random(8)
    lines = []
    for group, size in SIZES.items():
        names = text_corpus.load(group, names_only=True)
        others = sorted(set(text_corpus.load(group)) - set(names)) or names
        picked = rng.sample(names, min(size // 2, len(names)))
        picked += rng.sample(sorted(set(others) - set(picked)), size - len(picked))
        lines += ["%s\t%s" % (group, s) for s in sorted(picked)]
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
