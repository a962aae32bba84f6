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


def _misaligned_utf16_null(text):
    """UTF-16LE bytes of `text` hold a 00 00 pair across two characters."""
    data = text.encode("utf-16-le")
    return any(data[i] == 0 and data[i + 1] == 0 for i in range(1, len(data) - 1, 2))


def _id3v1_forms(text):
    """The text as writers put it into ID3v1 and Latin-1 readers show it:
    itself, its UTF-8 or GBK bytes read as Latin-1 (ffmpeg, Chinese
    taggers), and Latin-1 with "?" for what it cannot hold (lame)."""
    forms = [text, text.encode("latin-1", "replace").decode("latin-1")]
    for codec in ("utf-8", "gbk"):
        for reading in ("latin-1", "cp1252"):
            try:
                forms.append(text.encode(codec).decode(reading))
            except UnicodeError:
                pass
    return forms


def _copied_from_another_tag(sample, f):
    """What a reader shows is the written text once or twice, whole or cut
    as ID3v1 cuts it (in a form ID3v1 holds it, as Latin-1 readers show
    it), or the genre and track eyeD3 puts into every ID3v1 tag."""
    if f.detail.startswith("frame:"):
        return True  # TagLib's frame list: the frame's text is judged by its properties
    written = sample.intent.get(f.field)
    if not written:
        return (f.field, f.shown) in (("Genre", "Other"), ("Track", "1"))
    forms = [form for w in written + ["/".join(written)] for form in _id3v1_forms(w)]
    return all(part and any(form.startswith(part) for form in forms) for part in f.shown.split("/"))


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
           "in every ID3v2 reader. A file without an ID3v2 tag gets one with the fields it showed from ID3v1 "
           "(as its stored bytes where their reading is not certain), which readers that list "
           "ID3v2 items apart (mutagen, exiftool, TagLib's frames and properties) show as added items from then "
           "on, with the text the ID3v1 tag held.",
           lambda s, f: s.fmt == "mp3" and s.tags & {"id3v1", "ape"}
           and ("id3v2" in s.tags or f.kind == "item added")
           and f.field in ("Title", "Artist", "Album", "Year", "Track", "Genre", "Comment", "Copyright",
                           "Composer", "Lyrics")
           and f.kind in ("item added", "untouched item changed") and _copied_from_another_tag(s, f), pending="open"),
]


TABLE.append(
    Excuse("ffprobe showed ID3v1 bytes as U+FFFD",
           "ffprobe shows ID3v1 bytes that are not UTF-8 as replacement characters; a save that gives the file "
           "an ID3v2 tag carries such a text, its reading not certain, as its stored bytes in an encoding-0 "
           "frame, which ffprobe then reads as Latin-1, as every other reader read the ID3v1 field before.",
           lambda s, f: s.fmt == "mp3" and "id3v2" not in s.tags and f.reader == "ffprobe"
           and f.kind == "untouched item changed" and "\ufffd" in f.detail.split("->")[0]))


def excuse(sample, finding):
    """The table entry that excuses `finding`, or None."""
    return next((e for e in TABLE if e.applies(sample, finding)), None)
