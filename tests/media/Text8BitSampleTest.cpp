// How 8-bit text reads back, measured on a fixed sample of real translated
// strings (tests/fixtures/text8bit, made by make_text8bit_sample.py from
// the system's translation catalogues): each string written the way its
// writers write it, as an ID3v2 frame, as an ID3v1 field cut at 30 bytes,
// and in the program's own files, and the share read as written held to a
// floor per language and encoding.
#include "base/EightBitText.h"
#include "base/Text.h"
#include "media/Tag8BitText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using media::Tag8BitField;

enum class Writer { Gbk, Utf8, Windows1252 };

const char* NameOf(Writer writer) {
    switch (writer) {
        case Writer::Gbk:
            return "GBK";
        case Writer::Utf8:
            return "UTF-8";
        case Writer::Windows1252:
            return "Windows-1252";
    }
    return "";
}

// The bytes of one character as the writer writes it; nothing where the
// writer's encoding lacks it.
std::optional<std::string> EncodeCharacter(std::string_view character, Writer writer) {
    switch (writer) {
        case Writer::Utf8:
            return std::string(character);
        case Writer::Windows1252:
            return base::Utf8ToWindows1252(character);
        case Writer::Gbk: {
            std::string bytes = base::Utf8ToGbk(character);
            if (base::GbkToUtf8(bytes) != character) return std::nullopt;
            return bytes;
        }
    }
    return std::nullopt;
}

// A string as written: its bytes, and the text an ID3v1 field of 30 bytes
// holds once the writer cut the bytes there (the whole characters).
struct Written {
    std::string bytes;
    std::string cutText;
};

std::optional<Written> Write(const std::string& text, Writer writer) {
    constexpr size_t kField = 30;
    Written written;
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        base::DecodeUtf8At(text, pos);
        const std::string_view character = std::string_view(text).substr(start, pos - start);
        std::optional<std::string> bytes = EncodeCharacter(character, writer);
        if (!bytes) return std::nullopt;
        written.bytes += *bytes;
        if (written.bytes.size() <= kField) written.cutText += character;
    }
    return written;
}

bool HasPrivateUse(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const char32_t cp = base::DecodeUtf8At(text, pos);
        if ((cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000) return true;
    }
    return false;
}

struct Tally {
    int total = 0;
    int right = 0;
    std::vector<std::string> misreads;

    void Add(bool ok, const std::string& what) {
        ++total;
        if (ok) {
            ++right;
        } else if (misreads.size() < 5) {
            misreads.push_back(what);
        }
    }
    double Share() const { return total == 0 ? 1.0 : double(right) / total; }
};

std::map<std::string, std::vector<std::string>> LoadSample() {
    std::map<std::string, std::vector<std::string>> groups;
    std::ifstream in(ZARVO_TEXT8BIT_SAMPLE);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) groups[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return groups;
}

struct Floor {
    const char* group;
    Writer writer;
    double frame;  // an ID3v2 frame, and a one-line own file
    double field;  // an ID3v1 field cut at 30 bytes
};

TEST(Text8BitSampleTest, RealStringsReadAsWritten) {
    const auto groups = LoadSample();
    ASSERT_EQ(groups.size(), 6u) << "missing sample " << ZARVO_TEXT8BIT_SAMPLE;
    const Floor floors[] = {
        {"zh_CN", Writer::Gbk, 0.999, 0.999},    {"zh_CN", Writer::Utf8, 1.0, 0.999},
        {"zh_TW", Writer::Gbk, 0.999, 0.999},    {"zh_TW", Writer::Utf8, 1.0, 0.999},
        {"ja", Writer::Utf8, 1.0, 0.999},        {"ja", Writer::Gbk, 0.999, 0.999},
        {"ko", Writer::Utf8, 1.0, 0.999},        {"western", Writer::Windows1252, 0.999, 0.999},
        {"western", Writer::Utf8, 0.995, 0.995}, {"western", Writer::Gbk, 0.99, 0.99},
    };
    int privateUse = 0;
    int disagree = 0;
    for (const Floor& floor : floors) {
        SCOPED_TRACE(std::string(floor.group) + " in " + NameOf(floor.writer));
        Tally frames, fields, files, manyLines, added;
        std::string manyLineFile, manyLineText;
        const std::string gbkHost = base::Utf8ToGbk("[ar:周杰伦]\n[ti:七里香]\n[00:01.00]窗外的麻雀 在电线杆上多嘴\n");
        for (const std::string& text : groups.at(floor.group)) {
            const std::optional<Written> written = Write(text, floor.writer);
            if (!written) continue;
            const base::EightBitText tag = base::Read8BitText(written->bytes, {.windows1252 = true});
            frames.Add(tag.text == text, text + " -> " + tag.text);
            if (written->bytes.size() > 30) {
                const std::string cut =
                    media::Decode8BitTagText(written->bytes.substr(0, 30), Tag8BitField::FixedWidth);
                fields.Add(cut == written->cutText, written->cutText + " -> " + cut);
                if (floor.writer == Writer::Gbk && HasPrivateUse(cut)) ++privateUse;
            }
            if (floor.writer == Writer::Gbk && HasPrivateUse(tag.text)) ++privateUse;
            if (floor.writer == Writer::Windows1252) continue;
            // Own files: one line alone, many lines, and a UTF-8 line added
            // to a GBK file.
            const std::string file = base::DecodeOwnFileText(written->bytes);
            files.Add(file == text, text + " -> " + file);
            if (tag.encoding == base::EightBitEncoding::Gbk || tag.encoding == base::EightBitEncoding::Utf8) {
                if (file != tag.text) ++disagree;
            }
            manyLineFile += written->bytes + "\n";
            manyLineText += text + "\n";
            if (floor.writer == Writer::Utf8) {
                const std::string read = base::DecodeOwnFileText(gbkHost + written->bytes);
                added.Add(read == base::GbkToUtf8(gbkHost) + text, text + " -> " + read);
            }
        }
        manyLines.Add(base::DecodeOwnFileText(manyLineFile) == manyLineText, "many lines");
        for (const auto& [tally, share, what] :
             {std::tuple{&frames, floor.frame, "frame"}, std::tuple{&fields, floor.field, "cut field"},
              std::tuple{&files, floor.frame, "one-line file"}, std::tuple{&manyLines, 1.0, "many-line file"},
              std::tuple{&added, floor.frame, "UTF-8 line in a GBK file"}}) {
            std::string examples;
            for (const std::string& misread : tally->misreads) examples += "\n  " + misread;
            EXPECT_GE(tally->Share(), share) << what << ": " << tally->right << " of " << tally->total << examples;
        }
    }
    EXPECT_EQ(privateUse, 0) << "private-use characters shown from GBK bytes";
    EXPECT_EQ(disagree, 0) << "tags and own files read the same bytes differently";
}

}  // namespace
