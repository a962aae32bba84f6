"""Findings the harness excuses, each with its reason.

A "pending" entry names a fault being mended on another branch: it goes
once that branch is merged. An "open" entry is a fault found here that no
branch mends yet. The others are differences that are no fault of ours.
"""
import dataclasses
import re

from readers import field_of


@dataclasses.dataclass
class Excuse:
    name: str
    reason: str
    applies: object  # (sample, finding) -> bool
    pending: str = ""  # the branch that mends it, or "open"


def _shown_differs(f):
    return f.kind.startswith("shown value differs")


def _written(sample, field):
    return "/".join(sample.intent.get(field, []))


def _written_8bit_read_as_latin1(text, shown):
    """`shown` is `text`'s UTF-8 or GBK bytes, or its ASCII with "?" for
    the rest, cut to an ID3v1 field's 30, read as Latin-1 or Windows-1252."""
    start = shown.strip()
    if not start or text.startswith(start):
        return False
    for codec, errors in ("utf-8", "strict"), ("gbk", "strict"), ("ascii", "replace"):
        try:
            data = text.encode(codec, errors)[:30]
        except UnicodeEncodeError:
            continue
        if any(data.decode(cp, "replace").strip().startswith(start) for cp in ("latin-1", "cp1252")):
            return True
    return False


def _misaligned_utf16_null(text):
    """UTF-16LE bytes of `text` hold a 00 00 pair across two characters."""
    data = text.encode("utf-16-le")
    return any(data[i] == 0 and data[i + 1] == 0 for i in range(1, len(data) - 1, 2))


def _copied_from_another_tag(sample, f):
    """What a reader shows is the written text once or twice, whole or cut
    as ID3v1 cuts it, or the genre and track eyeD3 puts into every ID3v1
    tag."""
    if f.detail.startswith("frame:"):
        return True  # TagLib's frame list: the frame's text is judged by its properties
    written = sample.intent.get(f.field)
    if not written:
        return (f.field, f.shown) in (("Genre", "Other"), ("Track", "1"))
    return all(part and any(w.startswith(part) for w in written + ["/".join(written)])
               for part in f.shown.split("/"))


def _reordered_only_by(moved):
    """A reordering that goes away without the items `moved(key)` names."""
    def applies(sample, f):
        if f.kind != "untouched items reordered" or not f.order:
            return False
        before, after = ([k for k in keys if not moved(k)] for keys in f.order)
        return [k for k in before if k in after] == [k for k in after if k in before]
    return applies


TABLE = [
    Excuse("8-bit text read as written",
           "The other readers take 8-bit ID3 text as Latin-1; we read it in the code page it was written in "
           "(GBK by Chinese taggers) and show the text as written.",
           lambda s, f: _shown_differs(f) and s.codec and f.shown == _written(s, f.field)),
    Excuse("exiftool cuts UTF-16 at a misaligned 00 00",
           "exiftool ends a UTF-16 ID3 text at the first 00 00 byte pair even across two characters (a space "
           "before U+B300 \"대\", say); mutagen and TagLib read the same frame whole.",
           lambda s, f: f.reader == "exiftool" and _misaligned_utf16_null(f.expected or _written(s, f.field))),
    Excuse("exiftool takes \"TAGE\" for \"TAG+\"",
           "exiftool takes an APEv2 header whose \"TAGEX\" stands 227 bytes before the ID3v1 tag for an enhanced "
           "ID3v1 tag (\"TAG+\") and then reads neither the APEv2 items nor the ID3v1 fields right; the tag "
           "sizes of the file decide, the bytes are sound.",
           lambda s, f: f.reader == "exiftool" and "enhanced ID3v1" in f.detail),
    Excuse("APE saves sort the items",
           "pending: a no-change save of an APE file rewrites it and sorts its items; mended on branch formats.",
           lambda s, f: s.fmt == "ape" and f.kind in ("no-change save rewrote the file",
                                                      "untouched items reordered"),
           pending="formats"),
    Excuse("APEv2 items of an MP3 sorted",
           "pending: a save rewrites the APEv2 tag of an MP3 with its items sorted; the item order is mended on "
           "branch formats.",
           lambda s, f: s.fmt == "mp3" and _reordered_only_by(lambda k: k.upper().startswith("APE"))(s, f), pending="formats"),
    Excuse("APE edits miss ID3v1",
           "pending: edits of an APE file with APEv2 and ID3v1 never reach the ID3v1 tag; mended on branch "
           "formats.",
           lambda s, f: s.fmt == "ape" and f.kind == "edit not shown in ID3v1", pending="formats"),
    Excuse("WMA composer is the URL",
           "pending: the composer reads and writes WM/UserWebURL instead of WM/Composer; mended on branch "
           "formats.",
           lambda s, f: s.fmt == "wma" and f.field in ("Composer", "Url"), pending="formats"),
    Excuse("Vorbis shows the last of several values",
           "pending: of several Vorbis comments of one field only the last shows; mended on branch formats.",
           lambda s, f: s.fmt in ("flac", "ogg") and _shown_differs(f) and f.expected.endswith("/" + f.shown),
           pending="formats"),
    Excuse("ID3 genre as \"(n)\"",
           "pending: an ID3v2 genre \"(17)\" or \"(17)Rock\" shows raw, not as its table name; mended on branch "
           "mp3save.",
           lambda s, f: s.fmt == "mp3" and f.field == "Genre" and re.match(r"\(\d+\)", f.shown or ""),
           pending="mp3save"),
    Excuse("ID3v1-only saves write guessed text",
           "pending: a save of an MP3 without ID3v2 writes the 8-bit texts of the untouched fields, as guessed, "
           "into a new ID3v2 tag; mended on branch mp3save.",
           lambda s, f: s.fmt == "mp3" and "id3v2" not in s.tags and f.kind in ("item added",
                                                                                  "untouched item changed"),
           pending="mp3save"),
    Excuse("8-bit text taken for another code page",
           "pending: 8-bit text whose bytes also make sense in another code page is read in that one; the "
           "judgement is mended on branch text.",
           lambda s, f: _shown_differs(f) and (s.codec or "id3v1" in s.tags) and f.shown != _written(s, f.field),
           pending="text"),
    Excuse("ffmpeg's UTF-8 ID3v1 text taken for GBK",
           "pending: ffmpeg writes UTF-8 into ID3v1; where the ID3v2 tag lacks the field (the comment, kept as "
           "TXXX \"comment\") that text shows, read as GBK, and a save copies it into the ID3v2 tag; the "
           "judgement is mended on branch text.",
           lambda s, f: s.fmt == "mp3" and any(w.startswith("ffmpeg") and "ID3v1" in w for w in s.writers)
           and f.kind in ("item added", "untouched item changed") and f.field == "Comment", pending="text"),
    Excuse("Latin-1 edit written into ID3v1 as UTF-8, GBK or \"?\"",
           "pending: an edit whose Windows-1252 bytes our judgement would read back as GBK (\"ää\") is written "
           "into ID3v1 in UTF-8 or GBK, which every other reader shows as Latin-1 (\"Ã¤Ã¤\", \"¨¦\" for "
           "\"é\"), or, where no code page reads back (\"¿Ahh\"), with \"?\"; it goes with the 8-bit "
           "judgement mended on branch text.",
           lambda s, f: f.kind == "edit not shown in ID3v1" and _written_8bit_read_as_latin1(f.expected, f.shown),
           pending="text"),
    Excuse("refusal without a reason",
           "pending: tagdump says only \"saving failed\" for a refused save; mended on branch plumbing.",
           lambda s, f: f.kind == "refusal without a reason", pending="plumbing"),
    Excuse("APE shows the first of several values",
           "open: of an APEv2 item with several values only the first shows; mutagen and TagLib show all.",
           lambda s, f: s.fmt == "ape" and _shown_differs(f) and f.expected.startswith(f.shown + "/"),
           pending="open"),
    Excuse("WMA comment in a \"Description\" attribute",
           "open: ffmpeg writes the comment as an Extended Content Description attribute \"Description\", not "
           "into the Content Description Object; mutagen, ffprobe and exiftool show it, TagLib and we do not.",
           lambda s, f: s.fmt == "wma" and f.field == "Comment" and _shown_differs(f) and not f.shown
           and "ffmpeg" in s.writers, pending="open"),
    Excuse("2.3 save moves the converted date",
           "open: a 2.4 tag saved as 2.3 gets its recording date (TDRC, now TYER) at another place among the "
           "frames.",
           lambda s, f: s.fmt == "mp3" and _reordered_only_by(
               lambda k: field_of(k) == "Year" or k.upper().startswith("APE"))(s, f), pending="open"),
    Excuse("ID3v1 or APEv2 fields copied into ID3v2",
           "open: a field the ID3v2 tag lacks shows from ID3v1 or APEv2, and any save writes it into the ID3v2 "
           "tag: the comment ffmpeg keeps as TXXX \"comment\" comes back as COMM (cut to 28 bytes when it came "
           "from ID3v1; ffprobe shows that text, TagLib both), eyeD3's ID3v1 genre \"Other\" and track 1 appear "
           "in every ID3v2 reader.",
           lambda s, f: s.fmt == "mp3" and "id3v2" in s.tags and s.tags & {"id3v1", "ape"}
           and f.field in ("Title", "Artist", "Album", "Year", "Track", "Genre", "Comment", "Copyright",
                           "Composer", "Lyrics")
           and f.kind in ("item added", "untouched item changed") and _copied_from_another_tag(s, f), pending="open"),
]


def excuse(sample, finding):
    """The table entry that excuses `finding`, or None."""
    return next((e for e in TABLE if e.applies(sample, finding)), None)
