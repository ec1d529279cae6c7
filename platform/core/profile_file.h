// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
// atomically (writeFileAtomically of atomic_file.h), after the temporary files an interrupted
// earlier write left there are removed. Returns false on any
// failure, in which case the file is left as it was. A symbolic link is written through, also
// when the file it names does not exist yet.
bool writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

// A profile file read once and changed in memory: the batch form of the two functions above.
// getString answers exactly as getProfileString would on the file with every write made so
// far, and the writes change the copy exactly as the same writeProfileString calls would
// change the file; commit then replaces the file once. A file of many sections costs one pass
// to load, and each access only the section it concerns.
class ProfileDocument {
public:
    enum class LoadStatus { Loaded, Absent, TooLarge, Unreadable };

    ProfileDocument() = default;
    ProfileDocument(const ProfileDocument&) = delete;
    ProfileDocument& operator=(const ProfileDocument&) = delete;

    // Reads the file at path (through symbolic links). A file above maxBytes is not read; it,
    // an absent and an unreadable file all leave the copy empty.
    LoadStatus load(const std::string& path,
                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());
    LoadStatus status() const { return m_status; }
    // Why the last load read nothing: 0 after one that read the file, else the system's error
    // number, with EISDIR for a folder, ENODEV for any other file that is not a regular one (a
    // pipe, a device, a socket) and EFBIG for a file above maxBytes.
    int error() const { return m_error; }

    std::string getString(const std::string& section, const std::string& key,
                          const std::string& defaultValue, std::size_t maxChars = 119) const;
    // False, with the copy unchanged, for a write that writeProfileString refuses for its
    // names or value.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);
    // Every section and key the reader would find, in UTF-8 and in the order of the file, each
    // once (the first of a section or key written twice is the one the reader takes).
    std::vector<std::pair<std::string, std::string>> keys() const;

    // Writes the copy into a temporary file beside the file, flushes it to disk and renames it
    // over the file; temporary files that an interrupted earlier write left there are removed
    // first. Fails, leaving the file as it was, when the file could not be read completely at
    // load, may not be written, or any step fails. Without any write it does nothing.
    bool commit();

private:
    // A section from its header line to the next header (the first holds the lines before any
    // header): the original bytes until a write changes it.
    struct Chunk {
        std::size_t begin = 0;
        std::size_t size = 0;
        bool owned = false;
        std::string text;
    };

    std::string_view chunkBytes(const Chunk& chunk) const;
    const Chunk* findSection(std::string_view section1252) const;

    std::string m_target; // the file the path names, links resolved
    LoadStatus m_status = LoadStatus::Absent;
    int m_error = ENOENT;
    bool m_resolved = false;
    bool m_existed = false;
    unsigned m_mode = 0;
    bool m_changed = false;
    std::string m_original;
    std::vector<Chunk> m_chunks;
    std::unordered_map<std::string, std::size_t> m_sectionIndex; // folded name -> first chunk
};

// Character-set conversion used by the profile files.
std::string utf8ToWindows1252(const std::string& utf8);
std::string windows1252ToUtf8(const std::string& bytes);

} // namespace kelvra
