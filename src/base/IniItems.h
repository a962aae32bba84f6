// INI items by file, section and key, the way the program reads and writes
// its settings: one item at the moment it is needed.
//
//   std::string ini = base::ProgramFolder() + "/Setting.ini";
//   if (base::ReadIniItem(ini, "Vision", "Spectrum") == "T") ...
//   base::WriteIniItem(ini, "Orther", "NextPlay", std::to_string(index));
//
// A missing or unreadable file reads as a file with no items. Every write
// saves the whole file atomically (temporary file, then rename) in UTF-8 and
// changes only the line of its item (a GBK file of the Windows program keeps
// its text but is written in UTF-8 from then on); see IniFile.h for the
// rules of the format.
// Parsed files are cached by path and checked against the file's identity,
// size and modification time on each call, so a file changed by someone
// else is read again. Safe to call from any thread; writes from threads of
// this process never lose each other's items.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The value, or "" when the file, section or key is missing.
std::string ReadIniItem(const std::string& path, std::string_view section, std::string_view key);
// The value, or nothing when missing (to tell a missing item from an empty one).
std::optional<std::string> FindIniItem(const std::string& path, std::string_view section, std::string_view key);

// Creates the file, section or key as needed. False when the name is not
// usable (see IniFile::Set), the file exists but cannot be read, or it
// cannot be saved; the file is then unchanged.
bool WriteIniItem(const std::string& path, std::string_view section, std::string_view key, std::string_view value);

// False when there was nothing to delete or saving failed.
bool DeleteIniKey(const std::string& path, std::string_view section, std::string_view key);
bool DeleteIniSection(const std::string& path, std::string_view section);

// Forgets every cached file (tests that rewrite files behind our back
// within one clock tick use it).
void ClearIniCache();

}  // namespace base
