#include "kelvra/params/number_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kelvra {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Checks the accepted grammar by hand: from_chars alone would also take "inf", "nan",
// hexadecimal and "12." forms, which a typed value must not be.
bool matchesNumberGrammar(std::string_view token, bool& negativeExponent) {
    std::size_t i = 0;
    const std::size_t n = token.size();
    negativeExponent = false;
    if (i < n && (token[i] == '+' || token[i] == '-')) {
        ++i;
    }
    std::size_t intDigits = 0;
    while (i < n && isDigit(token[i])) {
        ++i;
        ++intDigits;
    }
    if (i < n && token[i] == '.') {
        ++i;
        std::size_t fracDigits = 0;
        while (i < n && isDigit(token[i])) {
            ++i;
            ++fracDigits;
        }
        if (fracDigits == 0) {
            return false;
        }
    } else if (intDigits == 0) {
        return false;
    }
    if (i < n && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < n && (token[i] == '+' || token[i] == '-')) {
            negativeExponent = token[i] == '-';
            ++i;
        }
        std::size_t expDigits = 0;
        while (i < n && isDigit(token[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    return i == n;
}

} // namespace

std::int32_t TruncateToInt32(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return 2147483647;
    }
    if (value <= -2147483648.0) {
        return -2147483647 - 1;
    }
    return static_cast<std::int32_t>(value);
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::string Utf8Prefix(std::string_view text, std::size_t maxChars) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) {
            if (count == maxChars) {
                return std::string(text.substr(0, i));
            }
            ++count;
        }
    }
    return std::string(text);
}

int ParseNumber(std::string_view text, double& value) {
    value = 0.0;
    const std::size_t length = Utf8Length(text);
    if (length == 0 || length >= 30) {
        return 1;
    }
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos) {
        return 1;
    }
    std::size_t end = text.find(' ', begin);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    std::string_view token = text.substr(begin, end - begin);
    bool negativeExponent = false;
    if (!matchesNumberGrammar(token, negativeExponent)) {
        return 1;
    }
    bool negative = false;
    if (token.front() == '+' || token.front() == '-') {
        negative = token.front() == '-';
        token.remove_prefix(1);
    }
    double parsed = 0.0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        if (!negativeExponent) {
            return 1; // beyond the range of a double: no sensible value to clamp
        }
        parsed = 0.0; // underflow reads as zero, as the C library would give
    } else if (result.ec != std::errc() || result.ptr != token.data() + token.size()) {
        return 1;
    }
    value = negative ? -parsed : parsed;
    return 0;
}

void AppendFixed(std::string& out, double value, int decimals) {
    if (decimals < 0) {
        decimals = 6;
    }
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    std::array<char, 400> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        out += "-----";
        return;
    }
    out.append(buffer.data(), result.ptr);
}

std::string FormatFixed(double value, int decimals) {
    std::string out;
    AppendFixed(out, value, decimals);
    return out;
}

} // namespace kelvra
