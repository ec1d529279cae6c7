// SPDX-License-Identifier: MIT
#include "platform/core/profile_file.h"

#include "platform/core/atomic_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra {

namespace {

// Code points of the bytes 0x80..0x9F. The five bytes that Windows-1252 leaves undefined map to
// the C1 control with the same number, as the Windows conversion does, so that every byte
// survives a round trip through UTF-8.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char kUnmappable = '?';

char32_t codePointOf1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

std::optional<unsigned char> byteOf1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<unsigned char>(cp);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == cp) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at s[i] and its code point, or 0 when the bytes there
// do not start one (overlong forms, surrogates and values above U+10FFFF are not well formed).
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byteAt(i);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byteAt(i + k);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// CR is trimmed as well so that a stray CR before the line break never ends up in a value.
bool isTrimmed(char c) {
    return isBlank(c) || c == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isTrimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isTrimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldAscii(x) == foldAscii(y);
           });
}

// One physical line of the file. `text` is what the parser looks at: the bytes before the line
// break, cut at the first NUL (a NUL ends the line for the reader; the writer still keeps every
// byte of it).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0; // just after the line break, or the end of the file
    std::string_view text;
    std::string_view ending; // "\r\n", "\n" or empty for the last line
};

class LineScanner {
public:
    explicit LineScanner(std::string_view bytes) : m_bytes(bytes) {}

    bool next(Line& line) {
        if (m_pos >= m_bytes.size()) {
            return false;
        }
        line.begin = m_pos;
        const std::size_t lf = m_bytes.find('\n', m_pos);
        std::size_t contentEnd = 0;
        if (lf == std::string_view::npos) {
            contentEnd = m_bytes.size();
            line.end = m_bytes.size();
            line.ending = {};
        } else {
            line.end = lf + 1;
            contentEnd = lf;
            if (contentEnd > m_pos && m_bytes[contentEnd - 1] == '\r') {
                --contentEnd;
            }
            line.ending = m_bytes.substr(contentEnd, line.end - contentEnd);
        }
        std::string_view text = m_bytes.substr(m_pos, contentEnd - m_pos);
        const void* nul = std::memchr(text.data(), '\0', text.size());
        if (nul != nullptr) {
            text = text.substr(
                0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
        }
        line.text = text;
        m_pos = line.end;
        return true;
    }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// The name of a section header line, or nothing when the line is not a header. A header without
// its closing bracket names everything after the opening one.
std::optional<std::string_view> sectionName(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first])) {
        ++first;
    }
    if (first == text.size() || text[first] != '[') {
        return std::nullopt;
    }
    std::string_view inside = text.substr(first + 1);
    const std::size_t close = inside.find(']');
    if (close != std::string_view::npos) {
        inside = inside.substr(0, close);
    }
    return trim(inside);
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> keyLine(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{trim(text.substr(0, eq)), trim(text.substr(eq + 1))};
}

// Where section/key stand in a file, as far as the reader and the writer need to know.
struct Location {
    bool sectionFound = false;
    std::optional<Line> keyLine;
    std::string_view value;
    // Last line of the section (its header included) that holds more than blanks: a new key goes
    // right after it.
    Line lastFilledLine;
};

Location locate(std::string_view bytes, std::string_view section, std::string_view key) {
    Location where;
    LineScanner scanner(bytes);
    Line line;
    while (scanner.next(line)) {
        const std::optional<std::string_view> name = sectionName(line.text);
        if (!where.sectionFound) {
            if (name && equalsIgnoringCase(*name, section)) {
                where.sectionFound = true;
                where.lastFilledLine = line;
            }
            continue;
        }
        if (name) {
            break; // only the first section of that name counts
        }
        if (!trim(line.text).empty()) {
            where.lastFilledLine = line;
        }
        const std::optional<KeyLine> entry = keyLine(line.text);
        if (entry && equalsIgnoringCase(entry->key, key)) {
            where.keyLine = line;
            where.value = entry->value;
            break;
        }
    }
    return where;
}

std::string_view stripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

enum class ReadStatus { Ok, Absent, TooLarge, Failed };

// Reads a whole regular file. Anything that is not a regular file counts as unreadable, so that
// a directory or a device given as profile path never blocks or floods the reader. A file above
// maxBytes is not read at all: its size alone tells that it is not what the caller looks for.
ReadStatus readWholeFile(const std::string& path, std::string& bytes, struct stat& info,
                         std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        return errno == ENOENT ? ReadStatus::Absent : ReadStatus::Failed;
    }
    if (::fstat(fd.get(), &info) != 0) {
        return ReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        return ReadStatus::Failed;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return ReadStatus::TooLarge;
    }
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::array<char, 1 << 16> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ReadStatus::Failed;
        }
        if (got == 0) {
            break;
        }
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes) {
            bytes.clear(); // it grew while being read
            return ReadStatus::TooLarge;
        }
    }
    return ReadStatus::Ok;
}

// Replaces target (links already followed) with the concatenated parts. A write killed before
// its rename leaves its temporary file behind; nothing else ever uses the name, so the next write
// of the same file clears it away. existingMode is the old file's, when there was one.
bool replaceFile(const std::string& target, const std::vector<std::string_view>& parts,
                 std::optional<unsigned> existingMode) {
    removeLeftoverTemporaries(target);
    AtomicFileOptions options;
    options.mode = existingMode;
    return writeFileAtomically(target, parts, options);
}

// Names and values that would change the structure of the file when written (a line break, a
// bracket closing the header early, an '=' moving the key/value split, a key that reads back as
// a header) are refused rather than written in a form that could not be read back.
bool isWritable(std::string_view section, std::string_view key, std::string_view value) {
    const auto hasLineBreakOrNul = [](std::string_view text) {
        return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    if (hasLineBreakOrNul(section) || hasLineBreakOrNul(key) || hasLineBreakOrNul(value)) {
        return false;
    }
    if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos) {
        return false;
    }
    return key.empty() || key.front() != '[';
}

std::string updatedContent(std::string_view bytes, std::string_view section, std::string_view key,
                           std::string_view value) {
    std::string entry;
    entry.reserve(key.size() + 1 + value.size() + 2);
    entry.append(key).append("=").append(value);

    const Location where = locate(bytes, section, key);
    std::string out;
    out.reserve(bytes.size() + section.size() + entry.size() + 8);
    if (where.keyLine) {
        const Line& line = *where.keyLine;
        out.append(bytes.substr(0, line.begin));
        out.append(entry);
        out.append(line.ending.empty() ? std::string_view("\r\n") : line.ending);
        out.append(bytes.substr(line.end));
    } else if (where.sectionFound) {
        const Line& line = where.lastFilledLine;
        out.append(bytes.substr(0, line.end));
        if (line.ending.empty()) {
            out.append("\r\n");
        }
        out.append(entry).append("\r\n");
        out.append(bytes.substr(line.end));
    } else {
        out.append(bytes);
        if (!bytes.empty() && bytes.back() != '\n') {
            out.append("\r\n");
        }
        out.append("[").append(section).append("]\r\n");
        out.append(entry).append("\r\n");
    }
    return out;
}

bool replaceProfile(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
    if (path.empty()) {
        return false;
    }
    // Writing through a symbolic link updates the file it points to; renaming over the link
    // itself would silently turn it into a separate copy. A link whose file does not exist yet
    // leads to where that file is to be created.
    const std::string target = followLinks(path);
    if (target.empty()) {
        return false;
    }
    std::string bytes;
    struct stat info {};
    const ReadStatus status = readWholeFile(target, bytes, info);
    if (status != ReadStatus::Ok && status != ReadStatus::Absent) {
        return false;
    }
    const bool exists = status == ReadStatus::Ok;
    const std::string content = updatedContent(bytes, section, key, value);
    return replaceFile(target, {content},
                       exists ? std::optional<unsigned>(info.st_mode & 07777) : std::nullopt);
}

std::string foldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = foldAscii(c);
    }
    return folded;
}

// The value text as the reader hands it out: quotes stripped, cut to maxChars, in UTF-8.
std::string valueText(std::string_view value, std::size_t maxChars) {
    // One byte is one character in Windows-1252, so the limit applies before decoding.
    value = stripQuotes(value);
    value = value.substr(0, std::min(value.size(), maxChars));
    return windows1252ToUtf8(std::string(value));
}

} // namespace

std::string windows1252ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        appendUtf8(out, codePointOf1252(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string utf8ToWindows1252(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const std::size_t length = decodeUtf8(utf8, i, cp);
        if (length == 0) {
            out += kUnmappable;
            ++i;
            continue;
        }
        const std::optional<unsigned char> byte = byteOf1252(cp);
        out += byte ? static_cast<char>(*byte) : kUnmappable;
        i += length;
    }
    return out;
}

std::string getProfileString(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& defaultValue,
                             std::size_t maxChars) {
    try {
        std::string bytes;
        struct stat info {};
        if (readWholeFile(path, bytes, info) != ReadStatus::Ok) {
            return defaultValue;
        }
        const std::string wantedSection(trim(utf8ToWindows1252(section)));
        const std::string wantedKey(trim(utf8ToWindows1252(key)));
        const Location where = locate(bytes, wantedSection, wantedKey);
        if (!where.keyLine) {
            return defaultValue;
        }
        return valueText(where.value, maxChars);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

bool writeProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    try {
        // Names are matched trimmed on reading, so they are written trimmed too; the key keeps the
        // caller's spelling even where it replaces a key spelled differently in the file.
        const std::string section1252(trim(utf8ToWindows1252(section)));
        const std::string key1252(trim(utf8ToWindows1252(key)));
        const std::string value1252 = utf8ToWindows1252(value);
        if (!isWritable(section1252, key1252, value1252)) {
            return false;
        }
        return replaceProfile(path, section1252, key1252, value1252);
    } catch (const std::exception&) {
        return false;
    }
}

ProfileDocument::LoadStatus ProfileDocument::load(const std::string& path, std::size_t maxBytes) {
    m_target.clear();
    m_resolved = false;
    m_existed = false;
    m_mode = 0;
    m_changed = false;
    m_original.clear();
    m_chunks.clear();
    m_sectionIndex.clear();
    m_status = LoadStatus::Unreadable;
    m_error = ENOENT;
    try {
        m_chunks.push_back(Chunk{});
        if (path.empty()) {
            return m_status;
        }
        m_target = followLinks(path);
        if (m_target.empty()) {
            // A link loop, or a part of the path that is no folder: the system names it.
            m_error = ::access(path.c_str(), R_OK) != 0 ? errno : EIO;
            return m_status;
        }
        m_resolved = true;
        struct stat info {};
        const ReadStatus read = readWholeFile(m_target, m_original, info, maxBytes);
        m_error = read == ReadStatus::Ok ? 0 : read == ReadStatus::TooLarge ? EFBIG : errno;
        switch (read) {
        case ReadStatus::Ok:
            m_existed = true;
            m_mode = static_cast<unsigned>(info.st_mode & 07777);
            m_status = LoadStatus::Loaded;
            break;
        case ReadStatus::Absent:
            m_status = LoadStatus::Absent;
            return m_status;
        case ReadStatus::TooLarge:
            m_original.clear();
            m_status = LoadStatus::TooLarge;
            return m_status;
        case ReadStatus::Failed:
            m_original.clear();
            return m_status;
        }
        LineScanner scanner(m_original);
        Line line;
        while (scanner.next(line)) {
            const std::optional<std::string_view> name = sectionName(line.text);
            if (!name) {
                continue;
            }
            m_chunks.back().size = line.begin - m_chunks.back().begin;
            Chunk chunk;
            chunk.begin = line.begin;
            m_chunks.push_back(std::move(chunk));
            m_sectionIndex.emplace(foldedName(*name), m_chunks.size() - 1);
        }
        m_chunks.back().size = m_original.size() - m_chunks.back().begin;
    } catch (const std::exception&) {
        m_original.clear();
        m_chunks.assign(1, Chunk{});
        m_sectionIndex.clear();
        m_status = LoadStatus::Unreadable;
        m_error = ENOMEM;
    }
    return m_status;
}

std::string_view ProfileDocument::chunkBytes(const Chunk& chunk) const {
    if (chunk.owned) {
        return chunk.text;
    }
    return std::string_view(m_original).substr(chunk.begin, chunk.size);
}

const ProfileDocument::Chunk* ProfileDocument::findSection(std::string_view section1252) const {
    const auto found = m_sectionIndex.find(foldedName(section1252));
    return found == m_sectionIndex.end() ? nullptr : &m_chunks[found->second];
}

std::string ProfileDocument::getString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue,
                                       std::size_t maxChars) const {
    try {
        // What could not be read reads as absent, as getProfileString has it, whatever was
        // written into the copy since (a commit of that copy fails).
        if (m_status != LoadStatus::Loaded && m_status != LoadStatus::Absent) {
            return defaultValue;
        }
        const std::string wantedSection(trim(utf8ToWindows1252(section)));
        const std::string wantedKey(trim(utf8ToWindows1252(key)));
        const Chunk* chunk = findSection(wantedSection);
        if (chunk == nullptr) {
            return defaultValue;
        }
        const Location where = locate(chunkBytes(*chunk), wantedSection, wantedKey);
        if (!where.keyLine) {
            return defaultValue;
        }
        return valueText(where.value, maxChars);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

bool ProfileDocument::writeString(const std::string& section, const std::string& key,
                                  const std::string& value) {
    try {
        const std::string section1252(trim(utf8ToWindows1252(section)));
        const std::string key1252(trim(utf8ToWindows1252(key)));
        const std::string value1252 = utf8ToWindows1252(value);
        if (!isWritable(section1252, key1252, value1252)) {
            return false;
        }
        const auto found = m_sectionIndex.find(foldedName(section1252));
        if (found != m_sectionIndex.end()) {
            // The chunk starts with the section's first header and ends before the next one, which
            // is all that a write into an existing section looks at or changes.
            Chunk& chunk = m_chunks[found->second];
            std::string updated =
                updatedContent(chunkBytes(chunk), section1252, key1252, value1252);
            chunk.text = std::move(updated);
            chunk.owned = true;
        } else {
            // Appended at the end, after a line break for a last line that has none.
            for (auto it = m_chunks.rbegin(); it != m_chunks.rend(); ++it) {
                const std::string_view bytes = chunkBytes(*it);
                if (bytes.empty()) {
                    continue;
                }
                if (bytes.back() != '\n') {
                    std::string text(bytes);
                    text.append("\r\n");
                    it->text = std::move(text);
                    it->owned = true;
                }
                break;
            }
            Chunk chunk;
            chunk.owned = true;
            chunk.text.append("[").append(section1252).append("]\r\n");
            chunk.text.append(key1252).append("=").append(value1252).append("\r\n");
            m_chunks.push_back(std::move(chunk));
            m_sectionIndex.emplace(foldedName(section1252), m_chunks.size() - 1);
        }
        m_changed = true;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::vector<std::pair<std::string, std::string>> ProfileDocument::keys() const {
    std::vector<std::pair<std::string, std::string>> found;
    std::unordered_map<std::string, std::size_t> seenSections;
    for (const Chunk& chunk : m_chunks) {
        LineScanner scanner(chunkBytes(chunk));
        Line line;
        std::optional<std::string> section;
        std::vector<std::string> seenKeys;
        while (scanner.next(line)) {
            if (const std::optional<std::string_view> name = sectionName(line.text)) {
                const std::string folded = foldedName(*name);
                // Only the first section of a name is read.
                section = seenSections.count(folded) == 0 ? std::optional(std::string(*name))
                                                          : std::nullopt;
                seenSections.emplace(folded, found.size());
                continue;
            }
            const std::optional<KeyLine> entry = keyLine(line.text);
            if (!section || !entry) {
                continue;
            }
            const std::string key = foldedName(entry->key);
            if (std::find(seenKeys.begin(), seenKeys.end(), key) != seenKeys.end()) {
                continue;
            }
            seenKeys.push_back(key);
            found.emplace_back(windows1252ToUtf8(*section),
                               windows1252ToUtf8(std::string(entry->key)));
        }
    }
    return found;
}

bool ProfileDocument::commit() {
    if (!m_changed) {
        return true;
    }
    try {
        if (!m_resolved || (m_status != LoadStatus::Loaded && m_status != LoadStatus::Absent)) {
            return false;
        }
        std::vector<std::string_view> parts;
        parts.reserve(m_chunks.size());
        for (const Chunk& chunk : m_chunks) {
            parts.push_back(chunkBytes(chunk));
        }
        return replaceFile(m_target, parts,
                           m_existed ? std::optional<unsigned>(m_mode) : std::nullopt);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace kelvra
