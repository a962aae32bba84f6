/*
 * Reads a file with TagLib into a TaglibView for comparison. ReadWithTaglib opens the file
 * strictly as MPEG and adds the ID3v2 picture size and USLT lyrics. ReadAnyWithTaglib lets TagLib
 * pick the file type and takes LYRICS and COMPOSER from its property map. Both share
 * FillTagAndProperties for the common tag and audio fields, and both return a default view with
 * valid false when TagLib cannot open the file.
 */
#include "TaglibView.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/unsynchronizedlyricsframe.h>

namespace media::test {

namespace {

// A null tag or null properties pointer leaves those fields at their defaults, and to8Bit(true)
// gives UTF-8 text.
void FillTagAndProperties(TagLib::Tag* tag, TagLib::AudioProperties* props, TaglibView& view) {
    if (tag) {
        view.title = tag->title().to8Bit(true);
        view.artist = tag->artist().to8Bit(true);
        view.album = tag->album().to8Bit(true);
        view.comment = tag->comment().to8Bit(true);
        view.genre = tag->genre().to8Bit(true);
        view.year = tag->year();
        view.track = tag->track();
    }
    if (props) {
        view.bitrate = props->bitrate();
        view.sampleRate = props->sampleRate();
        view.channels = props->channels();
        view.seconds = props->lengthInSeconds();
    }
}

}  // namespace

TaglibView ReadWithTaglib(const std::string& path) {
    TaglibView view;
    TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Accurate);
    if (!file.isValid()) return view;
    view.valid = true;
    FillTagAndProperties(file.tag(), file.audioProperties(), view);
    if (TagLib::ID3v2::Tag* id3 = file.ID3v2Tag()) {
        const TagLib::ID3v2::FrameList pictures = id3->frameListMap()["APIC"];
        const TagLib::ID3v2::AttachedPictureFrame* chosen = nullptr;
        for (auto* frame : pictures) {
            auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
            if (picture == nullptr) continue;
            // The first picture frame is taken, then replaced once by the first front cover if it
            // was not one, so later front covers never win. For example, frames [back, front,
            // front] pick the second frame.
            if (chosen == nullptr || (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover &&
                                      chosen->type() != TagLib::ID3v2::AttachedPictureFrame::FrontCover)) {
                chosen = picture;
            }
        }
        // Only the byte count of the chosen picture is kept, not its bytes or type.
        if (chosen != nullptr) view.pictureBytes = chosen->picture().size();
        const TagLib::ID3v2::FrameList lyrics = id3->frameListMap()["USLT"];
        // Only the first USLT frame counts, whatever its language or description.
        if (!lyrics.isEmpty()) view.lyrics = lyrics.front()->toString().to8Bit(true);
    }
    return view;
}

}  // namespace media::test

namespace media::test {

TaglibView ReadAnyWithTaglib(const std::string& path) {
    TaglibView view;
    TagLib::FileRef ref(path.c_str(), true, TagLib::AudioProperties::Accurate);
    if (ref.isNull()) return view;
    view.valid = true;
    FillTagAndProperties(ref.tag(), ref.audioProperties(), view);
    const TagLib::PropertyMap properties = ref.file()->properties();
    const auto lyrics = properties.find("LYRICS");
    // Each property holds a list, and only its first value is kept; a missing key or empty list
    // leaves the field empty.
    if (lyrics != properties.end() && !lyrics->second.isEmpty()) view.lyrics = lyrics->second.front().to8Bit(true);
    const auto composer = properties.find("COMPOSER");
    if (composer != properties.end() && !composer->second.isEmpty())
        view.composer = composer->second.front().to8Bit(true);
    return view;
}

}  // namespace media::test
