// SPDX-License-Identifier: MIT
#pragma once

// What every harness needs: a sink that keeps the boxes quiet, a folder of its own for the files
// it writes, and a way to report a broken promise as a crash that libFuzzer records.

#include "platform/core/message_sink.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace kelvra::fuzz {

// Shows nothing and answers like a user who takes the first button, so that libFuzzer's own
// output stays readable and no run waits for an answer.
class QuietSink final : public MessageSink {
public:
    MessageAnswer show(const Message& message) override {
        ++m_count;
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    std::size_t count() const { return m_count; }

private:
    std::size_t m_count = 0;
};

inline QuietSink& installQuietSink() {
    static QuietSink sink;
    setMessageSink(&sink);
    return sink;
}

// A folder below the temporary folder (TMPDIR; make fuzz points it into its scratch folder),
// removed with everything in it when the harness ends normally.
class ScratchDir {
public:
    ScratchDir() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        do {
            m_path = base /
                     ("kelvra-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_path));
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline const std::filesystem::path& scratchDir() {
    static const ScratchDir dir;
    return dir.path();
}

// A promise of the code under test did not hold: libFuzzer records the input as a crash.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void require(bool condition, const std::string& what) {
    if (!condition) {
        fail(what);
    }
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The first count - 1 fields up to a NUL each and the rest of the input as the last field;
// missing fields are empty.
inline std::vector<std::string> splitFields(std::string_view input, std::size_t count) {
    std::vector<std::string> fields;
    while (fields.size() + 1 < count) {
        const std::size_t nul = input.find('\0');
        if (nul == std::string_view::npos) {
            break;
        }
        fields.emplace_back(input.substr(0, nul));
        input.remove_prefix(nul + 1);
    }
    fields.emplace_back(input);
    fields.resize(count);
    return fields;
}

// The pieces between separators, empty ones included.
inline std::vector<std::string> splitAt(std::string_view input, std::string_view separators) {
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t at = input.find_first_of(separators);
        if (at == std::string_view::npos) {
            pieces.emplace_back(input);
            return pieces;
        }
        pieces.emplace_back(input.substr(0, at));
        input.remove_prefix(at + 1);
    }
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    require(static_cast<bool>(out), "cannot write " + path.string());
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace kelvra::fuzz
