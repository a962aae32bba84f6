// What TagLib reads from a file, as one JSON object, and TagLib as a tag
// writer: the harness asks it both ways.
//
//   taglib_tool read FILE...
//   taglib_tool write FILE [--id3v2 3|4] [--tags id3v2,id3v1,ape] KEY=VALUE...
//
// "read" prints per file: "valid", "tag" (TagLib's merged view of the basic
// fields), "properties" (every property with all its values) and, per tag
// kind the file carries, its items in TagLib's order ("id3v2" frame IDs,
// "ape" items, "asf" attributes). "write" sets the properties (a key given
// twice gets two values) into the named tags of an MP3 or APE file, or the
// file's own tag otherwise, and saves.
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using nlohmann::ordered_json;

// Uses to8Bit(true), which yields UTF-8; every TagLib string that goes into the JSON passes
// through here.
std::string Utf8(const TagLib::String& s) { return s.to8Bit(true); }

// Maps each property key to an array of all its values. ordered_json keeps the keys in TagLib's
// iteration order, and a key with no values still appears, with an empty array.
ordered_json Properties(const TagLib::PropertyMap& map) {
    ordered_json out = ordered_json::object();
    for (const auto& [key, values] : map) {
        ordered_json list = ordered_json::array();
        for (const auto& v : values) list.push_back(Utf8(v));
        out[Utf8(key)] = list;
    }
    return out;
}

ordered_json ApeItems(TagLib::APE::Tag* tag) {
    ordered_json items = ordered_json::array();
    // Each item becomes a two-element [key, value] array, so item order shows in the output. A
    // binary item shows only its size, e.g. a 512-byte picture as "<512 bytes>". A text item with
    // several values is joined with "/".
    for (const auto& [key, item] : tag->itemListMap()) {
        std::string value = item.type() == TagLib::APE::Item::Binary
                                ? "<" + std::to_string(item.binaryData().size()) + " bytes>"
                                : Utf8(item.values().toString("/"));
        items.push_back({Utf8(key), value});
    }
    return items;
}

ordered_json Read(const char* path) {
    ordered_json out;
    out["path"] = path;
    // Audio properties are read too, at Average accuracy. A file TagLib cannot open or recognise
    // yields only "path" and "valid": false.
    TagLib::FileRef ref(path, true, TagLib::AudioProperties::Average);
    out["valid"] = !ref.isNull();
    if (ref.isNull()) return out;
    // When tag() is null, the "tag" object is left out.
    if (TagLib::Tag* tag = ref.tag()) {
        out["tag"] = {{"title", Utf8(tag->title())}, {"artist", Utf8(tag->artist())},
                      {"album", Utf8(tag->album())}, {"comment", Utf8(tag->comment())},
                      {"genre", Utf8(tag->genre())}, {"year", tag->year()},
                      {"track", tag->track()}};
    }
    // The file-wide property map comes before the per-tag views; those views are added only for
    // the MPEG, APE and ASF cases below.
    out["properties"] = Properties(ref.file()->properties());
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) {
        if (mpeg->hasID3v2Tag()) {
            ordered_json ids = ordered_json::array();
            for (auto* frame : mpeg->ID3v2Tag()->frameList())
                ids.push_back(std::string(frame->frameID().data(), frame->frameID().size()));
            out["id3v2"] = ids;
            out["id3v2_properties"] = Properties(mpeg->ID3v2Tag()->properties());
        }
        if (mpeg->hasAPETag()) out["ape"] = ApeItems(mpeg->APETag());
        if (mpeg->hasID3v1Tag()) out["id3v1_properties"] = Properties(mpeg->ID3v1Tag()->properties());
    }
    if (auto* ape = dynamic_cast<TagLib::APE::File*>(ref.file())) {
        if (ape->hasAPETag()) out["ape"] = ApeItems(ape->APETag());
        if (ape->hasID3v1Tag()) out["id3v1_properties"] = Properties(ape->ID3v1Tag()->properties());
    }
    // Every value of every attribute becomes a [name, value] pair. Only Unicode attributes are
    // shown as text; any other type shows its data size.
    if (auto* asf = dynamic_cast<TagLib::ASF::File*>(ref.file())) {
        ordered_json attributes = ordered_json::array();
        for (const auto& [name, list] : asf->tag()->attributeListMap())
            for (const auto& a : list)
                attributes.push_back({Utf8(name), a.type() == TagLib::ASF::Attribute::UnicodeType
                                                      ? Utf8(a.toString())
                                                      : "<" + std::to_string(a.dataSize()) + " bytes>"});
        out["asf"] = attributes;
    }
    return out;
}

int Write(int argc, char** argv) {
    const char* path = argv[2];
    // Without options the file is saved as ID3v2.4 with only the ID3v2 tag.
    int version = 4;
    std::string kinds = "id3v2";
    TagLib::PropertyMap map;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // A flag given as the last argument has no value. It falls through to KEY=VALUE parsing
        // and, having no '=', ends the run with status 2.
        if (arg == "--id3v2" && i + 1 < argc) {
            // Parsed with atoi, so any value other than 3, non-numbers included, saves as ID3v2.4.
            version = std::atoi(argv[++i]);
        } else if (arg == "--tags" && i + 1 < argc) {
            kinds = argv[++i];
        } else {
            const size_t eq = arg.find('=');
            if (eq == std::string::npos) {
                std::fprintf(stderr, "taglib_tool: not KEY=VALUE: %s\n", arg.c_str());
                return 2;
            }
            // Splits at the first '=', so "A=b=c" gives key A and value "b=c". A repeated key
            // appends another value instead of replacing the first.
            map[TagLib::String(arg.substr(0, eq), TagLib::String::UTF8)].append(
                TagLib::String(arg.substr(eq + 1), TagLib::String::UTF8));
        }
    }
    // These are substring tests, so the kind names may come in any order and with any separator.
    const bool v1 = kinds.find("id3v1") != std::string::npos;
    const bool v2 = kinds.find("id3v2") != std::string::npos;
    const bool ape = kinds.find("ape") != std::string::npos;
    bool saved = false;
    // Audio properties are not read, because writing needs only the tags.
    TagLib::FileRef ref(path, false);
    if (ref.isNull()) {
        std::fprintf(stderr, "taglib_tool: cannot open %s\n", path);
        return 1;
    }
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(ref.file())) {
        // Passing true creates the tag when the file lacks it, so the properties always have
        // somewhere to go.
        if (v2) mpeg->ID3v2Tag(true)->setProperties(map);
        if (v1) mpeg->ID3v1Tag(true)->setProperties(map);
        if (ape) mpeg->APETag(true)->setProperties(map);
        // Only the chosen kinds are passed to save. StripNone leaves tags of other kinds in the
        // file as they were.
        const int tags = (v1 ? TagLib::MPEG::File::ID3v1 : 0) | (v2 ? TagLib::MPEG::File::ID3v2 : 0) |
                         (ape ? TagLib::MPEG::File::APE : 0);
        saved = mpeg->save(tags, TagLib::File::StripNone, version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4,
                           TagLib::File::DoNotDuplicate);
    } else if (auto* apeFile = dynamic_cast<TagLib::APE::File*>(ref.file())) {
        // The APE tag is written whatever --tags says; ID3v1 is written only when named, and id3v2
        // has no effect for APE files.
        apeFile->APETag(true)->setProperties(map);
        if (v1) apeFile->ID3v1Tag(true)->setProperties(map);
        saved = apeFile->save();
    } else {
        // Any other format gets the properties in its own tag through the generic File interface.
        ref.file()->setProperties(map);
        saved = ref.save();
    }
    // Exit status is 1 when the file cannot be opened or saved, and 2 for usage or argument
    // errors.
    if (!saved) {
        std::fprintf(stderr, "taglib_tool: saving %s failed\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // "read" needs at least one file after the command.
    if (argc >= 3 && std::strcmp(argv[1], "read") == 0) {
        for (int i = 2; i < argc; ++i)
            std::printf("%s\n", Read(argv[i]).dump(-1, ' ', false, ordered_json::error_handler_t::replace).c_str());
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "write") == 0) return Write(argc, argv);
    std::fputs(
        "usage: taglib_tool read FILE... | taglib_tool write FILE [--id3v2 3|4] [--tags id3v2,id3v1,ape] "
        "KEY=VALUE...\n",
        stderr);
    return 2;
}
