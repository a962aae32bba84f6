// Prints, for each file named on the command line, one JSON object: the
// path, whether the readers took the file, and every field of the tag
// record (the picture as its byte count and SHA-256). With --set it first
// changes the named fields and saves them the way the tag editor does.
#include "media/Mp4Tags.h"
#include "media/TagDispatch.h"
#include "media/TagSave.h"
#include "media/TagText.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Hashes with OpenSSL's one-shot EVP_Digest, which sets length to 32 for SHA-256. Each byte
// becomes two lowercase hex digits, high nibble first, giving 64 characters.
std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

constexpr char kUsage[] =
    "usage: tagdump [--set FIELD=VALUE]... FILE...\n"
    "Prints one JSON object per FILE with the tag record our readers give.\n"
    "  --set FIELD=VALUE  before printing, set FIELD (a text field of the\n"
    "                     record, e.g. Title, Artist, Year) and save the file\n"
    "                     the way the tag editor does: fields not named keep\n"
    "                     what the file holds. May be given more than once.\n"
    "  --help             this text\n"
    "Exit status: 0 done, 1 a file could not be saved, 2 bad arguments.\n";

using Field = std::string media::TagFields::*;

// Text fields by the names the JSON output gives them.
const std::vector<std::pair<const char*, Field>>& TextFields() {
    using T = media::TagFields;
    // The order here is also the key order of each JSON line, since Dump fills an ordered_json in
    // this order.
    static const std::vector<std::pair<const char*, Field>> fields = {
        {"Artist", &T::Artist},
        {"Title", &T::Title},
        {"Album", &T::Album},
        {"Copyright", &T::Copyright},
        {"Comment", &T::Comment},
        {"Track", &T::Track},
        {"Encoding", &T::Encoding},
        {"Genre", &T::Genre},
        {"Lyrics", &T::Lyrics},
        {"Year", &T::Year},
        {"Url", &T::Url},
        {"Composer", &T::Composer},
        {"Version", &T::Version},
        {"Reserved", &T::Reserved},
        {"Bitrate", &T::Bitrate},
        {"SampleRate", &T::SampleRate},
        {"Channels", &T::Channels},
        {"Performer", &T::Performer},
        {"Description", &T::Description},
        {"Duration", &T::Duration},
    };
    return fields;
}

// An exact, case-sensitive match, so "title" is not found. nullptr means no such field, and main
// turns that into exit status 2.
Field FieldNamed(const std::string& name) {
    for (const auto& [n, field] : TextFields())
        if (name == n) return field;
    return nullptr;
}

// When no reader takes the file, the record stays default-constructed. Every field is still
// printed, with result false.
nlohmann::ordered_json Dump(const std::string& path) {
    media::TagFields record;
    bool handled = media::ReadTagsByExtension(path, record);
    // MP4 files are not dispatched by extension: the play list sends
    // ".m4a" files to the MP4 reader itself.
    const std::string ext = media::AsciiUpper(media::GetPathPart(path, media::PathPart::Extension));
    if (!handled && (ext == "M4A" || ext == "MP4")) handled = media::ReadMp4Tags(path, &record);
    nlohmann::ordered_json out;
    out["path"] = path;
    out["result"] = handled;
    // Keys come out as path, result, the text fields in TextFields order, then Picture and
    // WmTrack.
    for (const auto& [name, field] : TextFields()) out[name] = record.*field;
    out["Picture"] = {{"bytes", record.Picture.size()},
                      {"sha256", record.Picture.empty() ? "" : Sha256Hex(record.Picture)}};
    out["WmTrack"] = record.WmTrack;
    return out;
}

// Reads the record, changes the fields and saves it as the tag editor
// does. An error message, empty on success.
std::string Save(const std::string& path, const std::vector<std::pair<Field, std::string>>& changes,
                 const std::vector<std::string>& names) {
    // A writer for the file name is found first, then the file is read. If either step or any
    // field check fails, Save returns before SaveShownFields is called.
    const media::TagSaveType* type = media::FindTagSaveType(path);
    if (type == nullptr) return "no tag writer for this file name";
    media::TagFields read;
    if (!media::ReadTagsByExtension(path, read)) return "the file could not be read";
    // shown starts as what the file holds, so fields not named by --set keep their read values.
    media::TagFields shown = read;
    for (size_t i = 0; i < changes.size(); ++i) {
        shown.*changes[i].first = changes[i].second;
        // Each check passes read and shown, with this and all earlier changes applied, to
        // SavedRecord. If the changed field comes back different, the save is skipped and the
        // message names the field as it was typed.
        const media::TagFields saved = media::SavedRecord(path, *type, read, shown);
        if (saved.*changes[i].first != changes[i].second) return names[i] + " is not saved for this type of file";
    }
    // A refused save says why, in the words of the log.
    std::string reason;
    if (!media::SaveShownFields(path, *type, read, shown, &reason)) return "not saved: " + reason;
    return {};
}

}  // namespace

// All arguments are parsed before any file is touched, so a bad --set or an unknown option exits
// with status 2 and nothing is saved.
int main(int argc, char** argv) {
    std::vector<std::pair<Field, std::string>> changes;
    std::vector<std::string> names;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--set") {
            // A --set given as the last argument becomes an empty change. It has no '=' and so
            // fails the check below.
            const std::string change = i + 1 < argc ? argv[++i] : "";
            const size_t eq = change.find('=');
            const Field field = eq == std::string::npos ? nullptr : FieldNamed(change.substr(0, eq));
            if (field == nullptr) {
                std::fprintf(stderr, "tagdump: --set needs FIELD=VALUE with a text field of the record, not \"%s\"\n",
                             change.c_str());
                return 2;
            }
            // The value is everything after the first '=', so "Title=a=b" sets Title to "a=b" and
            // "Title=" sets it to empty.
            changes.emplace_back(field, change.substr(eq + 1));
            names.push_back(change.substr(0, eq));
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "tagdump: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    int status = 0;
    for (const std::string& file : files) {
        // A failed save is reported, but the file is still dumped and the loop moves on. Once any
        // save fails, status stays 1.
        if (!changes.empty()) {
            const std::string error = Save(file, changes, names);
            if (!error.empty()) {
                std::fprintf(stderr, "tagdump: %s: %s\n", file.c_str(), error.c_str());
                status = 1;
            }
        }
        // Prints one compact line per file without escaping non-ASCII. error_handler_t::replace
        // puts U+FFFD in place of invalid UTF-8 in tag text instead of throwing.
        const std::string line = Dump(file).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::printf("%s\n", line.c_str());
    }
    return status;
}
