// SPDX-License-Identifier: MIT
// The profile reader and writer on any file and any names: read a key, write it, read it back.
//
// Input: SECTION NUL KEY NUL VALUE NUL OTHER-SECTION NUL OTHER-KEY NUL FILE-CONTENTS.
// What must hold:
// - a failed write leaves the file exactly as it was and no temporary file beside it;
// - after a write that succeeded, the key reads back as the value (trimmed and unquoted, as
//   the reader gives every value, and through Windows-1252), or its beginning when the reader's
//   buffer is shorter;
// - a write of one key never changes what another key reads;
// - every byte survives the trip from Windows-1252 through UTF-8 and back.

#include "platform/core/profile_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace {

using namespace kelvra;
using namespace kelvra::fuzz;

constexpr const char* kAbsent = "\x01"
                                "absent"
                                "\x01";
// Wide enough for any value the fuzzer makes, so the reader's limit never cuts one.
constexpr std::size_t kWide = 1 << 20;

bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\r';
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

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The name as the file holds it, folded for the reader's comparison without regard to case.
std::string foldedName(const std::string& utf8) {
    std::string name(trim(utf8ToWindows1252(utf8)));
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

std::size_t entriesIn(const std::filesystem::path& dir) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = scratchDir();
    static const std::string path = (dir / "profile.ini").string();

    const std::vector<std::string> fields = splitFields(asText(data, size), 6);
    const std::string& section = fields[0];
    const std::string& key = fields[1];
    const std::string& value = fields[2];
    const std::string& otherSection = fields[3];
    const std::string& otherKey = fields[4];
    const std::string& contents = fields[5];

    require(utf8ToWindows1252(windows1252ToUtf8(contents)) == contents,
            "a byte changed on its way through UTF-8");

    writeFile(path, contents);
    getProfileString(path, section, key, kAbsent, kWide);
    const std::string otherBefore = getProfileString(path, otherSection, otherKey, kAbsent, kWide);

    if (!writeProfileString(path, section, key, value)) {
        require(readFile(path) == contents, "a failed write changed the file");
        require(entriesIn(dir) == 1, "a failed write left a file behind");
        return 0;
    }
    require(entriesIn(dir) == 1, "a write left a temporary file behind");

    const std::string expected =
        windows1252ToUtf8(std::string(unquote(trim(utf8ToWindows1252(value)))));
    const std::string readBack = getProfileString(path, section, key, kAbsent, kWide);
    require(readBack == expected, "written '" + value + "' but read back '" + readBack +
                                      "', expected '" + expected + "'");
    // A buffer of n + 1 characters holds the first n of the value, one byte each on disk.
    const std::string stored(unquote(trim(utf8ToWindows1252(value))));
    const std::size_t limit = stored.size() / 2;
    require(getProfileString(path, section, key, kAbsent, limit) ==
                windows1252ToUtf8(stored.substr(0, limit)),
            "a value cut to " + std::to_string(limit) + " characters is not its beginning");

    const bool sameKey =
        foldedName(section) == foldedName(otherSection) && foldedName(key) == foldedName(otherKey);
    if (!sameKey) {
        const std::string otherAfter =
            getProfileString(path, otherSection, otherKey, kAbsent, kWide);
        require(otherAfter == otherBefore, "writing one key changed another from '" + otherBefore +
                                               "' to '" + otherAfter + "'");
    }
    return 0;
}
