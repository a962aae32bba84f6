// 8-bit tag text: any bytes read as well-formed UTF-8, and text read in
// Windows-1252 or UTF-8 is written back so that it reads the same.
#include "base/Text.h"
#include "media/Tag8BitText.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const media::Tag8BitEncoding encoding = media::Decide8BitTagEncoding(bytes);
    const std::string text = media::Decode8BitTagText(bytes);
    if (!base::IsValidUtf8(text)) std::abort();
    if (!bytes.empty() && text.empty()) std::abort();
    // GBK text may hold what the writer's code page lacks (GB18030's
    // four-byte forms); every other reading is written back whole.
    if (encoding != media::Tag8BitEncoding::Gbk && text.find('\0') == std::string::npos &&
        media::Decode8BitTagText(media::Encode8BitTagText(text).bytes) != text)
        std::abort();
    return 0;
}
