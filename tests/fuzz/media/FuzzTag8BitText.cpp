// 8-bit tag text: any bytes read as well-formed UTF-8, as a frame and as a
// fixed-width field, and text read whole in Windows-1252 or UTF-8 is
// written back so that it reads the same; the program's own files read the bytes
// as one of the readings a tag has.
#include "base/EightBitText.h"
#include "base/Text.h"
#include "media/Tag8BitText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string frameText = media::Decode8BitTagText(bytes, media::Tag8BitField::Frame);
    for (const auto field : {media::Tag8BitField::Frame, media::Tag8BitField::FixedWidth}) {
        const media::Tag8BitEncoding encoding = media::Decide8BitTagEncoding(bytes, field);
        const std::string text = media::Decode8BitTagText(bytes, field);
        if (!base::IsValidUtf8(text)) std::abort();
        if (!bytes.empty() && text.empty()) std::abort();
        // GBK text may hold what the writer's code page lacks (GB18030's
        // four-byte forms); every other reading is written back whole,
        // unless a character cut short was dropped from it.
        if (encoding != media::Tag8BitEncoding::Gbk && text.find('\0') == std::string::npos && text == frameText &&
            media::Decode8BitTagText(media::Encode8BitTagText(text, field).bytes, field) != text)
            std::abort();
    }
    // Where a tag reads the bytes as GBK or UTF-8, a file of them reads the same.
    const base::EightBitText own = base::Read8BitText(bytes, {});
    if (!base::IsValidUtf8(own.text)) std::abort();
    const media::Tag8BitEncoding tag = media::Decide8BitTagEncoding(bytes);
    if ((tag == media::Tag8BitEncoding::Gbk || tag == media::Tag8BitEncoding::Utf8) &&
        media::Decode8BitTagText(bytes) != own.text)
        std::abort();
    return 0;
}
