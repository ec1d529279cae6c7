// SPDX-License-Identifier: MIT
#include "kelvra/params/format_text.h"

#include <algorithm>
#include <cctype>

namespace kelvra {

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A lone '%' at the very end has no conversion character after it, so it is copied as it
        // stands.
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char conversion = format[i + 1];
        if (conversion == 's' || conversion == 'c') {
            // Placeholders beyond the given texts produce nothing, and extra texts go unused;
            // "%s-%s" with {"A"} gives "A-".
            if (next != args.end()) {
                out += *next;
                ++next;
            }
            ++i;
        } else if (conversion == '%') {
            out += '%';
            ++i;
        } else {
            // Only the '%' is copied here; the next iteration copies the following character, so
            // "%d" stays "%d".
            out += c;
        }
    }
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal gives false when the lengths differ; tolower gets unsigned char
    // values so bytes above 0x7F are passed validly.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace kelvra
