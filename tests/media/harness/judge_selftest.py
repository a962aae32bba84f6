#!/usr/bin/python3
"""The harness's own test: a saver with one fault each (fake_tagdump.py)
must be caught with the finding it causes, and the sound saver must pass
without any.

Usage: judge_selftest.py --taglib-tool PATH WORKDIR
"""
import argparse
import os
import random
import shutil
import sys

import judge
import readers
import writers

HERE = os.path.dirname(os.path.abspath(__file__))

# fault -> the finding kinds it must cause (a fault may cause more: TagLib
# shows both frames of a duplicated ID, say)
CASES = {
    "none": set(),
    "touch-other": {"untouched item changed"},
    "rewrite": {"no-change save rewrote the file"},
    "audio": {"audio payload changed"},
    "duplicate": {"frame ID twice"},
    "refuse-dirty": {"refusal changed the file", "refused"},
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--taglib-tool", required=True)
    parser.add_argument("workdir")
    args = parser.parse_args()
    shutil.rmtree(args.workdir, ignore_errors=True)
    bases = writers.Bases(os.path.join(args.workdir, "bases"))
    fake = os.path.join(HERE, "fake_tagdump.py")
    intent = {"Title": ["七里香"], "Artist": ["周杰伦"], "Album": ["Ágætis byrjun"], "Comment": ["注释"],
              "Year": ["2004"]}
    failures = 0
    for fault, expected in CASES.items():
        os.environ["HARNESS_FAULT"] = fault
        path = os.path.join(args.workdir, f"{fault}.mp3")
        shutil.copy(bases.get("mp3"), path)
        writers.mutagen_id3(path, intent, 4, 3, v1=False, cover=True)
        sample = writers.Sample(path, "mp3", ["mutagen"], intent, tags={"id3v2"})
        readers_ = readers.Readers(fake, args.taglib_tool)
        try:
            views = readers_.all(path)
            findings = judge.judge_view("mp3", views) + judge.five_saves(sample, views, readers_, fake,
                                                                          random.Random(7))
        finally:
            readers_.close()
        kinds = {f.kind for f in findings}
        if not kinds >= expected or (not expected and kinds):
            failures += 1
            print(f"FAIL {fault}: expected {sorted(expected)}, found:")
            for f in findings:
                print(f"  {f.step or 'read'}: {f.kind} [{f.reader} {f.field}] {f.detail}")
        else:
            print(f"ok   {fault}: {sorted(kinds)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
