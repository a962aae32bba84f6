#!/usr/bin/python3
"""The differential tag-save harness.

Usage: run_harness.py --tagdump PATH --taglib-tool PATH [--seed N]
       [--count N] [--formats mp3,flac,ogg,wma,ape] [--jobs N]
       [--workdir DIR] [--keep] [--verbose]

Makes --count files from seed --seed with the tag writers on this machine,
judges each (our view against the other readers, then five saves through
tagdump) and prints a summary of findings by kind. Findings the table of
exceptions excuses are counted apart. Exit status 1 when any finding is not
excused. Each file's seed is printed with its findings, so that
"--seed S --count 1" makes that file again (with the same --formats).
"""
import argparse
import collections
import multiprocessing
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


class Tally:
    def __init__(self):
        self.failed, self.excused, self.writer_errors = (collections.Counter() for _ in range(3))
        self.failed_files, self.report = 0, []

    def add(self, other):
        self.failed += other.failed
        self.excused += other.excused
        self.writer_errors += other.writer_errors
        self.failed_files += other.failed_files
        self.report += other.report


def judge_seeds(args, seeds):
    """Makes and judges the file of each seed."""
    tally = Tally()
    bases = writers.Bases(os.path.join(args.workdir, f"bases-{os.getpid()}"))
    formats = args.formats.split(",")
    readers_ = readers.Readers(args.tagdump, args.taglib_tool)
    try:
        for seed in seeds:
            rng = random.Random(seed)
            fmt = formats[seed % len(formats)]
            path = os.path.join(args.workdir, f"s{seed}.{fmt}")
            try:
                sample = writers.make(rng, fmt, bases, path, args.taglib_tool)
            except writers.WriterError as e:
                tally.writer_errors[str(e)[:120]] += 1
                continue
            original = judge.read_bytes(path)
            views = readers_.all(path)
            findings = judge.judge_view(fmt, views) + judge.five_saves(sample, views, readers_, args.tagdump, rng)
            bad = []
            for f in findings:
                entry = exceptions.excuse(sample, f)
                if entry:
                    tally.excused[entry.name] += 1
                else:
                    bad.append(f)
                    tally.failed[f"{fmt}: {f.kind} [{f.reader}{' ' + f.field if f.field else ''}]"] += 1
            shown = findings if args.verbose else bad
            if shown:
                tally.report.append(f"seed {seed} {fmt} by {' + '.join(sample.writers)}; codec {sample.codec}; "
                                    f"written {sample.intent}")
                for f in shown:
                    mark = "  " if f in bad else "  (excused) "
                    tally.report.append(f"{mark}{f.step or 'read'}: {f.kind} [{f.reader} {f.field}] {f.detail}")
            if bad:
                tally.failed_files += 1
                if args.keep:
                    with open(os.path.join(args.workdir, f"s{seed}.orig.{fmt}"), "wb") as fh:
                        fh.write(original)
                    continue
            os.remove(path)
    finally:
        readers_.close()
    return tally


def _judge_part(work):
    return judge_seeds(*work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tagdump", required=True)
    parser.add_argument("--taglib-tool", required=True)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=20)
    parser.add_argument("--formats", default="mp3,flac,ogg,wma,ape")
    parser.add_argument("--jobs", type=int, default=1, help="files judged side by side")
    parser.add_argument("--workdir")
    parser.add_argument("--keep", action="store_true", help="keep the files with findings not excused")
    parser.add_argument("--verbose", action="store_true", help="print every finding, excused ones too")
    args = parser.parse_args()

    temporary = not args.workdir
    args.workdir = args.workdir or tempfile.mkdtemp(prefix="tagharness-")
    os.makedirs(args.workdir, exist_ok=True)
    seeds = list(range(args.seed, args.seed + args.count))
    start, tally = time.time(), Tally()
    if args.jobs > 1:
        with multiprocessing.Pool(args.jobs) as pool:
            for part in pool.imap(_judge_part, [(args, seeds[i::args.jobs]) for i in range(args.jobs)]):
                tally.add(part)
    else:
        tally = judge_seeds(args, seeds)
    print("\n".join(tally.report))
    print(f"\n{args.count} files from seed {args.seed} ({args.formats}) in {time.time() - start:.0f} s: "
          f"{tally.failed_files} with findings not excused")
    for title, counter in ("Not excused", tally.failed), ("Excused", tally.excused), \
                          ("Writer failures", tally.writer_errors):
        if counter:
            print(f"{title}:")
            for kind, count in counter.most_common():
                print(f"  {count:5d}  {kind}")
    if temporary and not args.keep:
        shutil.rmtree(args.workdir, ignore_errors=True)
    return 1 if tally.failed else 0


if __name__ == "__main__":
    sys.exit(main())
