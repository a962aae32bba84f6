// Feeds arbitrary bytes to the INI reader and checks what an edit promises:
// parsing alone changes nothing, a set value reads back, and a re-parse of
// the written text agrees.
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
    // Every line is kept as read, whatever its encoding.
    Check(ini.Serialize() == bytes);

    // Section and key names come from the first line of the input.
    std::string_view first = bytes.substr(0, bytes.find('\n'));
    std::string_view section = first.substr(0, first.size() / 2);
    std::string_view key = first.substr(first.size() / 2);
    (void)ini.Get(section, key);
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
