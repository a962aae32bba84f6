"""Field values drawn from real text (tools/text_corpus.py), per language
group, fitted to the encodings a writer can store."""
import functools
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import text_corpus  # noqa: E402

GROUPS = ("zh_CN", "zh_TW", "ja", "ko", "western")

# Editor fields; the five-step save edits the first three.
FIELDS = ("Title", "Artist", "Album", "Year", "Track", "Genre", "Comment", "Copyright", "Composer", "Url", "Lyrics")
GENRES = ("Rock", "Pop", "Jazz", "Classical", "Blues", "Other", "Soundtrack", "Folk")


@functools.lru_cache(maxsize=None)
def _strings(group):
    # Sorted so that one seed gives the same values on every machine.
    return sorted(s.strip() for s in text_corpus.load(group) if s.strip() and "/" not in s and ";" not in s)


def encodes(text, codec):
    try:
        text.encode(codec)
        return True
    except UnicodeEncodeError:
        return False


def text(rng, group, codec=None, max_bytes=None, avoid=""):
    """A corpus string of `group` that `codec` can hold, within `max_bytes`
    in that codec when given, without the characters of `avoid`."""
    strings = _strings(group)
    for _ in range(400):
        s = strings[rng.randrange(len(strings))]
        if any(c in s for c in avoid) or s.startswith("-"):
            continue
        if codec and not encodes(s, codec):
            continue
        if max_bytes and len(s.encode(codec or "utf-8")) > max_bytes:
            continue
        return s
    raise RuntimeError(f"no {group} string fits {codec}")


def group_for(codec, rng):
    """A language group whose text the 8-bit `codec` can hold."""
    if codec in ("latin-1", "cp1252"):
        return "western"
    if codec == "gbk":
        return rng.choice(("zh_CN", "zh_TW"))
    return rng.choice(GROUPS)


def intent(rng, fields, group, codec=None, multi=False, max_bytes=None, avoid=""):
    """{field: [values]} for `fields`: several values where `multi` allows,
    the year, track and genre as taggers write them."""
    out = {}
    for f in fields:
        if f == "Year":
            out[f] = [str(rng.randrange(1950, 2025))]
        elif f == "Track":
            out[f] = [str(rng.randrange(1, 20))]
        elif f == "Genre":
            out[f] = [rng.choice(GENRES)]
        elif f == "Url":
            out[f] = ["http://example.org/" + str(rng.randrange(1000))]
        else:
            count = rng.choice((1, 1, 2, 3)) if multi and f in ("Artist", "Composer", "Genre") else 1
            out[f] = [text(rng, group, codec, max_bytes, avoid) for _ in range(count)]
    return out


def pick_fields(rng, allowed):
    """Title, artist and album always (the saves edit them), the others at
    random."""
    base = ["Title", "Artist", "Album"]
    return base + [f for f in allowed if f not in base and rng.random() < 0.6]
