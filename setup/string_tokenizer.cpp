// SPDX-License-Identifier: MIT
#include "setup/string_tokenizer.h"

#include "platform/core/message_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace setup {

namespace {

// Each failed start reports through this one box. The box has an exclamation icon, an OK button
// and the same heading every time, and the reason for the failure is its text.
void warn(const char* text) {
    kelvra::showMessage({"StringTokenizer::StringTokenizer:", text,
                         kelvra::MessageIcon::Exclamation, kelvra::MessageButtons::Ok, nullptr});
}

} // namespace

// Length and position go back to zero, so next returns null with a new buffer until a start
// succeeds.
void StringTokenizer::setBuffer(char* buffer, std::size_t capacity) {
    m_buffer = buffer;
    m_capacity = capacity;
    m_length = 0;
    m_position = 0;
}

bool StringTokenizer::start(const char* text, const char* delimiters) {
    // Every check comes before anything is copied, so a failing start leaves the earlier text,
    // delimiters and position as they were.
    if (m_buffer == nullptr || m_capacity == 0) {
        warn("'buffer' == NULL");
        return false;
    }
    if (text == nullptr) {
        warn("'str' == NULL");
        return false;
    }
    if (text[0] == '\0') {
        warn("'str' empty");
        return false;
    }
    const std::size_t delimiterCount = delimiters != nullptr ? std::strlen(delimiters) : 0;
    // The set and its terminating zero must fit into kMaxDelimiters + 1 bytes. A null set copies
    // nothing, which leaves zero as the only delimiter.
    if (delimiterCount > kMaxDelimiters) {
        warn("'delim' too long");
        return false;
    }
    std::memcpy(m_delimiters, delimiters != nullptr ? delimiters : "", delimiterCount);
    m_delimiters[delimiterCount] = '\0';

    // One byte is kept for the terminator: with capacity 50, a 60-character text keeps only its
    // first 49 characters.
    const std::size_t length = std::min(std::strlen(text), m_capacity - 1);
    std::memcpy(m_buffer, text, length);
    m_buffer[length] = '\0';
    m_length = length;
    m_position = 0;
    return true;
}

bool StringTokenizer::isDelimiter(char c) const {
    // Zero counts as a delimiter because next writes a zero after each token, and the following
    // call skips that zero as the start of a delimiter run.
    return c == '\0' || std::strchr(m_delimiters, c) != nullptr;
}

const char* StringTokenizer::next() {
    if (m_buffer == nullptr) {
        return nullptr;
    }
    // This skips the delimiter run before a token; if the run reaches m_length, the text is used
    // up.
    while (m_position < m_length && isDelimiter(m_buffer[m_position])) {
        ++m_position;
    }
    if (m_position >= m_length) {
        return nullptr;
    }
    const std::size_t begin = m_position;
    while (m_position < m_length && !isDelimiter(m_buffer[m_position])) {
        ++m_position;
    }
    // At the end of the text this overwrites the terminating zero with a zero.
    m_buffer[m_position] = '\0';
    return m_buffer + begin;
}

int readWholeNumber(const char* text, std::int32_t& value) {
    constexpr std::size_t kLimit = 50;
    // Any text that passes this check is under 50 characters, so it fits the 50-byte buffer below
    // without being cut.
    if (text == nullptr || text[0] == '\0' || std::strlen(text) >= kLimit) {
        return -1;
    }
    char buffer[kLimit] = {};
    StringTokenizer tokenizer;
    tokenizer.setBuffer(buffer, sizeof buffer);
    // Only the first word counts: "  -7 abc" gives value -7 and returns 1. A text of only spaces
    // gives no word and returns -2.
    const char* word = tokenizer.start(text, " ") ? tokenizer.next() : nullptr;
    if (word == nullptr) {
        value = 0;
        return -2;
    }
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(word, &end, 10);
    // The word must be read to its end and fit into int32_t. "12x" stops early and "3000000000" is
    // above the maximum, so both return -2.
    if (end == word || *end != '\0' || errno == ERANGE ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        value = 0;
        return -2;
    }
    value = static_cast<std::int32_t>(number);
    return 1;
}

} // namespace setup
