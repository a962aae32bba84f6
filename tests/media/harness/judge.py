"""Judges one file: our view against what the other readers agree on, then
the five saves through tagdump (no change, title, album, clear artist, no
change), each read back by every reader."""
import dataclasses

import layout
import readers
import values
from readers import field_of


@dataclasses.dataclass
class Finding:
    kind: str  # what went wrong, e.g. "untouched item changed"
    reader: str = ""  # which reader saw it
    field: str = ""  # the editor field concerned
    step: str = ""  # the save step ("" for the first read)
    detail: str = ""
    expected: str = ""  # the text the reader should have shown
    shown: str = ""  # the text it showed
    order: tuple = ()  # for a reordering: the keys before, the keys after


def _v1(key):
    return key.startswith(("ID3v1:", "v1:"))


# The fields our readers take from each format.
SHOWN = {
    "mp3": values.FIELDS,
    "wma": values.FIELDS,
    "flac": ("Title", "Artist", "Album", "Year", "Track", "Genre", "Comment", "Copyright", "Url", "Lyrics"),
    "ogg": ("Title", "Artist", "Album", "Year", "Track", "Genre", "Comment", "Lyrics"),
    "ape": ("Title", "Artist", "Album", "Year", "Track", "Genre", "Comment", "Copyright", "Lyrics"),
}


def _first(view, field):
    """The first text an item-only reader shows for the field."""
    return next((v for k, v in view.items if field_of(k) == field and not _v1(k)), "")


def judge_view(fmt, views):
    """Fields where mutagen and TagLib show the same text and we another."""
    out = []
    for reader, view in views.items():
        if view.error:
            out.append(Finding("reader error", reader, detail=view.error))
    ours, mut, tag = views["ours"].fields, views["mutagen"].fields, views["taglib"].fields
    for field in SHOWN[fmt]:
        m, t, o = mut.get(field, ""), tag.get(field, ""), ours.get(field, "")
        # Where neither shows a value, the field may stand in a tag they
        # do not read (APEv2 in an MP3): not judged.
        if m and m == t:
            if o != m:
                out.append(Finding("shown value differs from mutagen and TagLib", "ours", field,
                                   detail=f"ours {o!r}, theirs {m!r}", expected=m, shown=o))
            continue
        # mutagen and TagLib differ: three of the four readers showing one
        # text decide.
        shown = [m, t, _first(views["ffprobe"], field), _first(views["exiftool"], field)]
        agreed = next((v for v in shown if v and shown.count(v) >= 3), None)
        if agreed is not None and o != agreed:
            out.append(Finding("shown value differs from three readers", "ours", field,
                               detail=f"ours {o!r}; mutagen, TagLib, ffprobe, exiftool {shown!r}", expected=agreed,
                               shown=o))
    return out


def _edit_shown(reader, before, view, field, value):
    """The edited field shows `value` (nothing for a cleared one)."""
    out = []
    if view.fields is not None and view.fields.get(field, "") != value:
        out.append(Finding("edit not shown", reader, field, detail=f"shows {view.fields.get(field, '')!r}",
                           expected=value, shown=view.fields.get(field, "")))
    matching = [(k, v) for k, v in view.items if field_of(k) == field and not k.startswith("frame:")]
    for key, shown in matching:
        if _v1(key):  # 30 bytes in an 8-bit code page: a prefix of Latin-1 text
            if values.encodes(value, "latin-1") and not (value.startswith(shown) and (shown or not value)):
                out.append(Finding("edit not shown in ID3v1", reader, field, detail=f"{key} shows {shown!r}",
                                   expected=value, shown=shown))
        elif shown != value:
            out.append(Finding("edit not shown", reader, field, detail=f"{key} shows {shown!r}", expected=value,
                               shown=shown))
    if value and view.fields is None and not matching and any(field_of(k) == field for k, _ in before.items):
        out.append(Finding("edit not shown", reader, field, detail="no item holds it"))
    return out


def _allowed(key, after, before_values, sample):
    """An untouched field may show what it showed before or the text as
    written, never a third text."""
    if after in before_values:
        return True
    field = field_of(key)
    written = sample.intent.get(field)
    if not written:
        return False
    if key.startswith("frame:"):
        return True
    if _v1(key) or (sample.codec and not key.startswith("ID3:")):
        return any(after and w.startswith(after) for w in written) or after == "/".join(written)
    return after in ("/".join(written), written[0])


def _untouched(reader, before, after, field, sample):
    out = []
    b = [(k, v) for k, v in before.items if field_of(k) != field]
    a = [(k, v) for k, v in after.items if field_of(k) != field]
    if a == b:
        return out
    used, order = set(), []
    for key, was in b:
        index = next((i for i, (k, _) in enumerate(a) if k == key and i not in used), None)
        if index is None:
            out.append(Finding("untouched item lost", reader, field_of(key) or "", detail=f"{key}={was!r}"))
            continue
        used.add(index)
        order.append(index)
        now = a[index][1]
        if now != was and not _allowed(key, now, {was}, sample):
            out.append(Finding("untouched item changed", reader, field_of(key) or "",
                               detail=f"{key}: {was!r} -> {now!r}", expected=was, shown=now))
    for i, (key, now) in enumerate(a):
        if i not in used and not _allowed(key, now, set(), sample):
            out.append(Finding("item added", reader, field_of(key) or "", detail=f"{key}={now!r}", shown=now))
    # Items of one tag keep their order; mutagen's ID3v1 values merged
    # into its ID3v2 view have none, nor have ffprobe's tags (ffmpeg moves
    # the keys it converts from ID3v2.3 to the end).
    def judged(key):
        return reader != "ffprobe" and not (reader == "mutagen" and sample.fmt == "mp3" and key.startswith("ID3:"))

    groups = {}
    for i in order:
        if judged(a[i][0]):
            # Keys without a tag prefix (Vorbis comments, ASF attributes,
            # ffprobe's tags) form one list.
            groups.setdefault(a[i][0].split(":")[0] if ":" in a[i][0] else "", []).append(i)
    if any(g != sorted(g) for g in groups.values()):
        keys = ([k for k, _ in b if judged(k)], [a[i][0] for i in sorted(order) if judged(a[i][0])])
        out.append(Finding("untouched items reordered", reader, detail=f"{' '.join(keys[0])} -> {' '.join(keys[1])}",
                           order=keys))
    return out


STEPS = (("no change", "Title"), ("title", "Title"), ("album", "Album"), ("clear artist", "Artist"),
         ("no change again", "Title"))


def read_bytes(path):
    with open(path, "rb") as fh:
        return fh.read()


def five_saves(sample, views, readers_, tagdump, rng):
    out = []
    path = sample.path
    original = read_bytes(path)
    payload = layout.audio_payload(path)
    duplicates = layout.duplicate_frame_ids(original) if sample.fmt == "mp3" else []
    extensions = layout.asf_header_extensions(original) if sample.fmt == "wma" else 0
    for step, field in STEPS:
        if step.startswith("no change"):
            value = views["ours"].fields.get(field, "")
        elif step == "clear artist":
            value = ""
        else:
            value = values.text(rng, rng.choice(values.GROUPS), max_bytes=60)
        before = read_bytes(path)
        status, message = readers.save(tagdump, path, field, value)
        after = read_bytes(path)

        def found(f):
            f.step = step
            out.append(f)

        if status not in (0, 1):
            found(Finding("tagdump failed", "ours", field, detail=f"exit {status}: {message[-300:]}"))
            break
        if status == 1:
            if after != before:
                found(Finding("refusal changed the file", "ours", field, detail=message))
            reason = message.rsplit(": ", 1)[-1]
            found(Finding("refusal without a reason" if reason == "saving failed" else "refused", "ours", field,
                          detail=message))
            continue
        if step.startswith("no change") and after != before:
            found(Finding("no-change save rewrote the file", "ours", field,
                          detail=f"{len(before)} -> {len(after)} bytes"))
        if layout.audio_payload(path) != payload:
            found(Finding("audio payload changed", "ours", field))
        if sample.fmt == "mp3" and layout.duplicate_frame_ids(after) != duplicates:
            found(Finding("frame ID twice", "ours", field, detail=" ".join(layout.duplicate_frame_ids(after))))
        if sample.fmt == "wma" and layout.asf_header_extensions(after) > max(extensions, 1):
            found(Finding("second Header Extension Object", "ours", field))
        if after == before:
            if not step.startswith("no change"):
                # Nothing written although a field changed: the edit is lost.
                shown = views["ours"].fields.get(field, "")
                if shown != value:
                    found(Finding("edit not written", "ours", field, detail=f"still {shown!r}"))
            continue
        new_views = readers_.all(path)
        for reader, view in new_views.items():
            if view.error:
                found(Finding("reader error after save", reader, field, detail=view.error))
                continue
            checks = _edit_shown(reader, views[reader], view, field, value)
            # After a reader failed, what it showed before is not known.
            if not views[reader].error:
                checks += _untouched(reader, views[reader], view, field, sample)
            for f in checks:
                found(f)
        views = new_views
    return out
