// SPDX-License-Identifier: MIT
// ParseNumber and the fixed-point formatting of numbers on any text.
//
// What must hold:
// - a refused text gives status 1 and the value 0;
// - an accepted text gives the value that the C library reads from its first token (the
//   correctly rounded double), never NaN;
// - WriteFixed writes what printf's "%.*f" writes, for every number of decimals the parameter
//   tables use, also on the raw bytes of the input taken as a double (NaN, infinities,
//   subnormals);
// - the truncation and the UTF-8 helpers stay inside their text.

#include "kelvra/params/number_text.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace kelvra;
using namespace kelvra::fuzz;

std::string printfFixed(double value, int decimals) {
    std::array<char, kFixedTextMax + 1> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    require(length >= 0 && static_cast<std::size_t>(length) < buffer.size(),
            "printf's own text does not fit");
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

void checkFormatting(double value) {
    for (int decimals = -1; decimals <= 17; ++decimals) {
        const std::string written = FormatFixed(value, decimals);
        require(written.size() <= kFixedTextMax, "WriteFixed wrote past its limit");
        std::string expected = printfFixed(value, decimals < 0 ? 6 : decimals);
        if (std::isnan(value)) {
            expected = "nan"; // printf may keep the sign of a NaN, the files never do
        }
        require(written == expected, "WriteFixed(" + printfFixed(value, 17) + ", " +
                                         std::to_string(decimals) + ") wrote '" + written +
                                         "', printf '" + expected + "'");
    }
}

std::int32_t truncated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return 2147483647;
    }
    if (value <= -2147483648.0) {
        return -2147483647 - 1;
    }
    return static_cast<std::int32_t>(std::trunc(value));
}

// What the C library reads from the first space-delimited token, in the "C" locale that the
// harness never leaves.
double libraryValue(std::string_view text, bool& outOfRange) {
    const std::size_t begin = text.find_first_not_of(' ');
    const std::size_t end = text.find(' ', begin);
    const std::string token(text.substr(begin, end == std::string_view::npos ? end : end - begin));
    errno = 0;
    char* stop = nullptr;
    const double value = std::strtod(token.c_str(), &stop);
    outOfRange = errno == ERANGE;
    require(stop == token.c_str() + token.size(), "ParseNumber took a token strtod stops in");
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = asText(data, size);

    double value = 99.0;
    const int status = ParseNumber(text, value);
    require(status == 0 || status == 1, "status " + std::to_string(status));
    if (status == 1) {
        require(value == 0.0, "a refused text left the value " + printfFixed(value, 17));
    } else {
        require(!std::isnan(value), "an accepted text gave NaN");
        bool outOfRange = false;
        const double expected = libraryValue(text, outOfRange);
        if (outOfRange && std::isinf(expected)) {
            require(value == expected, "an overflowing text gave " + printfFixed(value, 17));
        } else {
            require(value == expected,
                    "read " + printfFixed(value, 17) + ", strtod " + printfFixed(expected, 17));
        }
        checkFormatting(value);
        require(TruncateToInt32(value) == truncated(value), "TruncateToInt32 is off");
    }

    if (size >= sizeof(double)) {
        double raw = 0.0;
        std::memcpy(&raw, data, sizeof raw);
        checkFormatting(raw);
        require(TruncateToInt32(raw) == truncated(raw), "TruncateToInt32 is off");
    }

    const std::size_t length = Utf8Length(text);
    require(length <= text.size(), "more characters than bytes");
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, length / 2, length}) {
        const std::string prefix = Utf8Prefix(text, count);
        require(text.substr(0, prefix.size()) == prefix, "a prefix that is not one");
        require(Utf8Length(prefix) == std::min(count, length), "a prefix of the wrong length");
    }
    return 0;
}
