#pragma once

#include <string>

namespace kelvra {

// Private-profile (INI) files with the Windows semantics: sections and keys matched without
// regard to case, first match wins, blanks around '=' and at line ends trimmed on reading,
// every other line kept byte for byte. Windows-1252 on disk, UTF-8 in these interfaces.

// The value of key in section, or defaultValue when the file, the section or the key is
// absent. At most maxChars characters of the value are returned (Windows buffer semantics:
// a buffer of n characters yields at most n - 1).
std::string getProfileString(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& defaultValue,
                             std::size_t maxChars = 119);

// Writes key=value into section: replaces the first matching key's line, or adds the key
// after the last non-blank line of the section, or appends the section at the end of the
// file; creates the file when absent. New lines end with CRLF. The file is replaced
// atomically (temporary file beside it, then rename). Returns false on any failure, in which
// case the file is left as it was.
bool writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// Character-set conversion used by the profile files.
std::string utf8ToWindows1252(const std::string& utf8);
std::string windows1252ToUtf8(const std::string& bytes);

} // namespace kelvra
