// Prints, for each file named on the command line, one JSON object: the
// path, whether the readers took the file, and every field of the tag
// record (the picture as its byte count and SHA-256).
#include "media/Mp4Tags.h"
#include "media/TagDispatch.h"
#include "media/TagText.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cstdio>
#include <string>

namespace {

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

nlohmann::ordered_json Dump(const std::string& path) {
    media::TagFields record;
    bool handled = media::ReadTagsByExtension(path, record);
    // MP4 files are not dispatched by extension: the play list sends
    // ".m4a" files to the MP4 reader itself.
    const std::string ext = media::AsciiUpper(media::GetPathPart(path, media::PathPart::Extension));
    if (!handled && (ext == "M4A" || ext == "MP4"))
        handled = media::ReadMp4Tags(path, &record);
    nlohmann::ordered_json out;
    out["path"] = path;
    out["result"] = handled;
    const std::pair<const char*, const std::string*> texts[] = {
        {"Artist", &record.Artist},       {"Title", &record.Title},
        {"Album", &record.Album},         {"Copyright", &record.Copyright},
        {"Comment", &record.Comment},     {"Track", &record.Track},
        {"Encoding", &record.Encoding},   {"Genre", &record.Genre},
        {"Lyrics", &record.Lyrics},       {"Year", &record.Year},
        {"Url", &record.Url},             {"Composer", &record.Composer},
        {"Version", &record.Version},     {"Reserved", &record.Reserved},
        {"Bitrate", &record.Bitrate},     {"SampleRate", &record.SampleRate},
        {"Channels", &record.Channels},   {"Performer", &record.Performer},
        {"Description", &record.Description}, {"Duration", &record.Duration},
    };
    for (const auto& [name, value] : texts) out[name] = *value;
    out["Picture"] = {{"bytes", record.Picture.size()},
                      {"sha256", record.Picture.empty() ? "" : Sha256Hex(record.Picture)}};
    out["WmTrack"] = record.WmTrack;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tagdump FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string line = Dump(argv[i]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::printf("%s\n", line.c_str());
    }
    return 0;
}
