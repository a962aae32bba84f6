"""Real strings from the translation catalogues installed on this machine.

Text judgements (which code page 8-bit bytes were written in) are measured
on text nobody here wrote: the gettext catalogues Debian packages install
under /usr/share/locale, the iso-codes ones (country, language, currency and
script names) included. load(group) gives the distinct translated strings of
a language group, cleaned of format markers and accelerators and kept to the
length of names and titles.

Groups: zh_CN, zh_TW, ja, ko, western (French, German, Spanish, Italian,
Portuguese, Dutch, the Nordic languages, Catalan ...). Only strings holding
a character beyond ASCII are kept: pure ASCII reads the same in every
candidate encoding and says nothing about a judgement.

    import text_corpus
    names = text_corpus.load("zh_CN")
"""

import glob
import os
import re
import struct

LOCALE_DIR = "/usr/share/locale"

GROUPS = {
    "zh_CN": ["zh_CN"],
    "zh_TW": ["zh_TW", "zh_HK"],
    "ja": ["ja"],
    "ko": ["ko"],
    "western": [
        "fr", "de", "es", "it", "pt", "pt_BR", "nl", "sv", "da", "nb", "nn",
        "fi", "ca", "gl", "eu", "is", "ga", "oc", "br", "af", "id", "ms",
    ],
}

MIN_LENGTH = 1
MAX_LENGTH = 60


def parse_mo(path):
    """The translated strings of one .mo file (plural forms included)."""
    with open(path, "rb") as file:
        data = file.read()
    if len(data) < 28:
        return []
    magic = struct.unpack("<I", data[:4])[0]
    if magic == 0x950412DE:
        order = "<"
    elif magic == 0xDE120495:
        order = ">"
    else:
        return []
    count, _, translated_table = struct.unpack(order + "III", data[8:20])
    strings = []
    for index in range(count):
        length, offset = struct.unpack(
            order + "II", data[translated_table + 8 * index:translated_table + 8 * index + 8])
        raw = data[offset:offset + length]
        if not raw:
            continue
        for form in raw.split(b"\0"):
            try:
                strings.append(form.decode("utf-8"))
            except UnicodeDecodeError:
                pass
    return strings


_FORMAT = re.compile(
    r"%(\d+\$)?[-+ #0']*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|q|j|z|t|I64|I32)?"
    r"[diouxXeEfFgGaAcspnm%]"
    r"|\$\{?\w+\}?|\{\d*\}|\{\w+\}|<[^<>]*>|&[a-z]+;")
_ACCELERATOR = re.compile(r"\(_?&?[A-Za-z0-9]\)|_(?=\w)|&(?=\w)")
_SPACES = re.compile(r"\s+")


def clean(string):
    """The pieces of a catalogue string that read as names: one per line,
    without printf/template markers, mnemonics or markup."""
    pieces = []
    for line in re.split(r"[\n\r\t]+|\\n", string):
        line = _FORMAT.sub(" ", line)
        line = _ACCELERATOR.sub("", line)
        line = _SPACES.sub(" ", line).strip(" :;,.")
        if MIN_LENGTH <= len(line) <= MAX_LENGTH:
            pieces.append(line)
    return pieces


def catalogue_files(languages, names_only=False):
    pattern = "iso_*.mo" if names_only else "*.mo"
    files = []
    for language in languages:
        files.extend(glob.glob(os.path.join(LOCALE_DIR, language, "LC_MESSAGES", pattern)))
    return sorted(files)


def load(group, names_only=False):
    """Distinct strings of a group, sorted, each holding a non-ASCII character.
    names_only keeps the iso-codes catalogues alone: names of countries,
    regions, languages, currencies and scripts, the closest to titles."""
    if group not in GROUPS:
        raise KeyError("unknown group %r, known: %s" % (group, ", ".join(GROUPS)))
    seen = set()
    for path in catalogue_files(GROUPS[group], names_only):
        for string in parse_mo(path):
            for piece in clean(string):
                if not piece.isascii() and piece.isprintable():
                    seen.add(piece)
    return sorted(seen)


if __name__ == "__main__":
    import sys

    for name in sys.argv[1:] or list(GROUPS):
        print("%-8s %6d strings, %6d names" % (name, len(load(name)), len(load(name, True))))
