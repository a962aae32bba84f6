// Feeds arbitrary bytes to the INI reader and checks what a save promises:
// a file read as UTF-8 that is valid UTF-8 comes back byte for byte, any file is written in a form that
// reads as UTF-8 and writes the same bytes again (so every line reads back as
// it read), a set value reads back, and a re-parse of the written text agrees.
#include "base/IniFile.h"
#include "base/Text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    base::IniFile ini = base::IniFile::Parse(bytes);
    const std::string saved = ini.Serialize();
    if (ini.Encoding() == base::OwnFileEncoding::Utf8 && base::IsValidUtf8(bytes)) Check(saved == bytes);
    const base::IniFile again = base::IniFile::Parse(saved);
    Check(again.Encoding() == base::OwnFileEncoding::Utf8);
    Check(again.Serialize() == saved);

    // Section and key names come from the first line of the input.
    std::string_view first = bytes.substr(0, bytes.find('\n'));
    std::string_view section = first.substr(0, first.size() / 2);
    std::string_view key = first.substr(first.size() / 2);
    Check(again.Find(section, key) == ini.Find(section, key));
    if (ini.Set(section, key, "value")) {
        Check(ini.Get(section, key) == "value");
        base::IniFile again = base::IniFile::Parse(ini.Serialize());
        Check(again.Get(section, key) == "value");
    }
    if (ini.Set("Orther", "Mode", bytes.substr(0, 16))) {
        base::IniFile again = base::IniFile::Parse(ini.Serialize());
        Check(again.Get("Orther", "Mode") == ini.Get("Orther", "Mode"));
    }
    ini.DeleteKey(section, key);
    ini.DeleteSection(section);
    return 0;
}
