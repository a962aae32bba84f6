#!/usr/bin/python3
"""The differential tag-save harness.

Usage: run_harness.py --tagdump PATH --taglib-tool PATH [--seed N]
       [--count N] [--formats mp3,flac,ogg,wma,ape] [--workdir DIR] [--keep]
       [--verbose]

Makes --count files from seed --seed with the tag writers on this machine,
judges each (our view against the other readers, then five saves through
tagdump) and prints a summary of findings by kind. Findings the table of
exceptions excuses are counted apart. Exit status 1 when any finding is not
excused. Each file's seed is printed with its findings, so that
"--seed S --count 1" makes that file again.
"""
import argparse
import collections
import os
import random
import shutil
import sys
import tempfile
import time

import exceptions
import judge
import readers
import writers


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tagdump", required=True)
    parser.add_argument("--taglib-tool", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--formats", default="mp3,flac,ogg,wma,ape")
    parser.add_argument("--workdir")
    parser.add_argument("--keep", action="store_true", help="keep the files of failed samples")
    parser.add_argument("--verbose", action="store_true", help="print every finding, excused ones too")
    args = parser.parse_args()

    workdir = args.workdir or tempfile.mkdtemp(prefix="tagharness-")
    os.makedirs(workdir, exist_ok=True)
    bases = writers.Bases(os.path.join(workdir, "bases"))
    formats = args.formats.split(",")
    readers_ = readers.Readers(args.tagdump, args.taglib_tool)
    failed, excused, writer_errors = collections.Counter(), collections.Counter(), collections.Counter()
    failed_files, start = 0, time.time()
    try:
        for n in range(args.count):
            seed = args.seed + n
            rng = random.Random(seed)
            fmt = formats[seed % len(formats)]
            path = os.path.join(workdir, f"s{seed}.{fmt}")
            try:
                sample = writers.make(rng, fmt, bases, path, args.taglib_tool)
            except writers.WriterError as e:
                writer_errors[str(e)[:120]] += 1
                continue
            original = judge.read_bytes(path)
            views = readers_.all(path)
            findings = judge.judge_view(fmt, views) + judge.five_saves(sample, views, readers_, args.tagdump, rng)
            bad = []
            for f in findings:
                entry = exceptions.excuse(sample, f)
                if entry:
                    excused[entry.name] += 1
                else:
                    bad.append(f)
                    failed[f"{fmt}: {f.kind} [{f.reader}{' ' + f.field if f.field else ''}]"] += 1
            shown = findings if args.verbose else bad
            if shown:
                print(f"seed {seed} {fmt} by {' + '.join(sample.writers)}; codec {sample.codec}; "
                      f"written {sample.intent}")
                for f in shown:
                    mark = "  " if f in bad else "  (excused) "
                    print(f"{mark}{f.step or 'read'}: {f.kind} [{f.reader} {f.field}] {f.detail}")
            if bad:
                failed_files += 1
                if args.keep:
                    with open(os.path.join(workdir, f"s{seed}.orig.{fmt}"), "wb") as fh:
                        fh.write(original)
                    continue
            os.remove(path)
    finally:
        readers_.close()
    print(f"\n{args.count} files from seed {args.seed} ({','.join(formats)}) in {time.time() - start:.0f} s: "
          f"{failed_files} with findings not excused")
    for title, counter in ("Not excused", failed), ("Excused", excused), ("Writer failures", writer_errors):
        if counter:
            print(f"{title}:")
            for kind, count in counter.most_common():
                print(f"  {count:5d}  {kind}")
    if not args.workdir and not args.keep:
        shutil.rmtree(workdir, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
