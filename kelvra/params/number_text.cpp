// SPDX-License-Identifier: MIT
#include "kelvra/params/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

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

std::string WithoutControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            continue;
        }
        // U+0080..U+009F are encoded as C2 80..C2 9F.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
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
        // Within 29 characters only a positive exponent can overflow and only a negative one can
        // underflow. A number too large for a double is still a number, only a very large one:
        // as infinity it meets the range checks and is clamped to the maximum like any other
        // value above it. Underflow reads as zero, as the C library would give.
        parsed = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (result.ec != std::errc() || result.ptr != token.data() + token.size()) {
        return 1;
    }
    value = negative ? -parsed : parsed;
    return 0;
}

namespace {

// The common case of moderate values without std::to_chars: scale to an integer and round.
// The product v * 10^d is off the exact decimal value by at most half an ulp of the product;
// whenever its fraction is farther than one ulp from one half, rounding the product gives
// the correctly rounded result. Near a tie the exact conversion decides. Returns nullptr
// when it did not write anything.
// The number of decimals is a template argument so that every division by a power of ten is
// by a constant, which the compiler turns into a multiplication.
template <int decimals> char* writeFixedFast(char* out, double value) {
    constexpr long long kIntPower = [] {
        long long power = 1;
        for (int i = 0; i < decimals; ++i) {
            power *= 10;
        }
        return power;
    }();
    const double magnitude = std::fabs(value);
    const double scaled = magnitude * static_cast<double>(kIntPower);
    if (!(scaled < 1e15)) {
        return nullptr;
    }
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Twice the ulp of the product, bounded from above without asking libm.
    const double twoUlps = scaled * 4.5e-16 + 1e-300;
    if (std::fabs(fraction - 0.5) <= twoUlps) {
        return nullptr;
    }
    const long long n = static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930"
        "31323334353637383940414243444546474849505152535455565758596061"
        "6263646566676869707172737475767778798081828384858687888990919293"
        "949596979899";
    char buffer[40];
    char* end = buffer + sizeof buffer;
    char* p = end;
    unsigned long long integerPart = static_cast<unsigned long long>(n / kIntPower);
    unsigned long long fractionPart = static_cast<unsigned long long>(n % kIntPower);
    int digits = decimals;
    for (; digits >= 2; digits -= 2) {
        const auto pair = static_cast<std::size_t>(fractionPart % 100) * 2;
        p -= 2;
        p[0] = kPairs[pair];
        p[1] = kPairs[pair + 1];
        fractionPart /= 100;
    }
    if (digits == 1) {
        *--p = static_cast<char>('0' + fractionPart % 10);
    }
    if constexpr (decimals > 0) {
        *--p = '.';
    }
    while (integerPart >= 100) {
        const auto pair = static_cast<std::size_t>(integerPart % 100) * 2;
        p -= 2;
        p[0] = kPairs[pair];
        p[1] = kPairs[pair + 1];
        integerPart /= 100;
    }
    if (integerPart >= 10) {
        const auto pair = static_cast<std::size_t>(integerPart) * 2;
        p -= 2;
        p[0] = kPairs[pair];
        p[1] = kPairs[pair + 1];
    } else {
        *--p = static_cast<char>('0' + integerPart);
    }
    if (std::signbit(value)) {
        *--p = '-'; // printf keeps the sign of a negative value that rounds to zero
    }
    const auto length = static_cast<std::size_t>(end - p);
    std::memcpy(out, p, length);
    return out + length;
}

char* writeFixedFast(char* out, double value, int decimals) {
    switch (decimals) {
    case 0:
        return writeFixedFast<0>(out, value);
    case 1:
        return writeFixedFast<1>(out, value);
    case 2:
        return writeFixedFast<2>(out, value);
    case 3:
        return writeFixedFast<3>(out, value);
    case 4:
        return writeFixedFast<4>(out, value);
    case 5:
        return writeFixedFast<5>(out, value);
    case 6:
        return writeFixedFast<6>(out, value);
    default:
        return nullptr;
    }
}

char* copyText(char* out, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

} // namespace

char* WriteFixed(char* out, double value, int decimals) {
    if (decimals < 0) {
        decimals = 6;
    }
    if (std::isnan(value)) {
        return copyText(out, "nan");
    }
    if (std::isinf(value)) {
        return copyText(out, value < 0 ? "-inf" : "inf");
    }
    if (char* end = writeFixedFast(out, value, decimals)) {
        return end;
    }
    const auto result =
        std::to_chars(out, out + kFixedTextMax, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return copyText(out, "-----");
    }
    return result.ptr;
}

void AppendFixed(std::string& out, double value, int decimals) {
    std::array<char, kFixedTextMax> buffer;
    out.append(buffer.data(), WriteFixed(buffer.data(), value, decimals));
}

void AppendInteger(std::string& out, long long value) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string FormatFixed(double value, int decimals) {
    std::string out;
    AppendFixed(out, value, decimals);
    return out;
}

} // namespace kelvra
