/*
 * TempDir makes a unique folder under the system temporary directory and deletes it with its
 * contents on destruction. ReadFile and WriteFile move whole files as raw bytes.
 */
#include "TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace media::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-media-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX inside the buffer itself, so path_ is set only after it
    // succeeds.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Removal errors are swallowed so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace media::test
