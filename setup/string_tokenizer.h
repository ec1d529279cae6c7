// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace setup {

// Splits a text at any character of a delimiter set. The text is copied into a working buffer
// that the caller supplies; tokens point into that buffer, and each token's end is overwritten
// with a zero, which later calls treat as one more delimiter. Runs of delimiters count as one,
// so empty fields cannot occur.
class StringTokenizer {
public:
    static constexpr std::size_t kMaxDelimiters = 199;

    // Must precede every start. A text longer than capacity - 1 is cut to fit.
    void setBuffer(char* buffer, std::size_t capacity);

    // Copies text into the buffer and starts at its beginning. False (after a warning box) when
    // there is no buffer, no text, an empty text or too long a delimiter set; the tokenizer is
    // then left as it was.
    bool start(const char* text, const char* delimiters);

    // The next token, or null when the text is used up.
    const char* next();

private:
    bool isDelimiter(char c) const;

    char* m_buffer = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_length = 0;
    std::size_t m_position = 0;
    char m_delimiters[kMaxDelimiters + 1] = {};
};

// Reads a signed decimal number from the first space-separated word of text: 1 with value set
// when the whole word is a number in range, -2 with value 0 when it is not, -1 for an empty text
// or one of 50 characters or more (value unchanged).
int readWholeNumber(const char* text, std::int32_t& value);

} // namespace setup
