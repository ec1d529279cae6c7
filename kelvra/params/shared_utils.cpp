// SPDX-License-Identifier: MIT
#include "kelvra/params/shared_utils.h"

#include "kelvra/params/version.h"

#include "kelvra/network/complex.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"

#include <chrono>

namespace kelvra {

// Built at static initialisation from kVersion.
std::string WindowTitle = std::string("Kelvra® ") + kVersion;

namespace {

// Every box shows WindowTitle as its caption and only an OK button.
void showBox(MessageOwner owner, const std::string& text, MessageIcon icon) {
    showMessage({WindowTitle, text, icon, MessageButtons::Ok, owner});
}

} // namespace

void ShowStop(MessageOwner owner, const std::string& text) {
    showBox(owner, text, MessageIcon::Stop);
}

void ShowWarning(MessageOwner owner, const std::string& text) {
    showBox(owner, text, MessageIcon::Exclamation);
}

void ShowInfo(MessageOwner owner, const std::string& text) {
    showBox(owner, text, MessageIcon::Information);
}

// Only the low 16 bits of the base unit count, and the product is formed in 32-bit unsigned before
// the division truncates: 8 units at a base of 6 pixels give 8 × 6 / 4 = 12.
std::int32_t DluToPixelX(std::uint32_t n, std::uint32_t baseUnitX) {
    return static_cast<std::int32_t>(n * (baseUnitX & 0xFFFFu) / 4u);
}

// Vertical units are eighths: 8 units at a base of 13 give 13.
std::int32_t DluToPixelY(std::uint32_t n, std::uint32_t baseUnitY) {
    return static_cast<std::int32_t>(n * (baseUnitY & 0xFFFFu) / 8u);
}

double PhaseAngle(double x, double y) {
    return Angle(x, y);
}

// Spins on the steady clock without sleeping, so the calling thread is busy for the whole time.
void BusyWait(std::uint32_t ms) {
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
    }
}

int ReadNumberField(MessageOwner dialog, std::string_view fieldText, double& value) {
    // At most 19 characters are parsed, cut so that no UTF-8 character is split.
    const std::string text = Utf8Prefix(fieldText, 19);
    if (ParseNumber(text, value) != 0) {
        value = 0.0;
        ShowWarning(dialog, GetString(1010, 2));
        return 1;
    }
    return 0;
}

std::string WriteNumberField(double value, std::uint32_t decimals) {
    // Written as a negation so that NaN, for which every comparison is false, also gives the
    // dashes.
    if (!(value <= 1000000.0)) {
        return "-----";
    }
    std::string text = FormatFixed(value, static_cast<int>(decimals));
    if (text.size() > 19) {
        return "-----";
    }
    return text;
}

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A '%' as the last character is copied as it is.
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char conversion = format[i + 1];
        if (conversion == 's' || conversion == 'c') {
            // A placeholder without a text left gives nothing, and surplus texts are ignored:
            // "%s=%s" with only "A" gives "A=".
            if (next != args.end()) {
                out += *next;
                ++next;
            }
            ++i;
        } else if (conversion == '%') {
            out += '%';
            ++i;
        } else {
            // Any other conversion keeps the '%', and its character follows on the next pass, so
            // "%1" and "%d" stay literal.
            out += c;
        }
    }
    return out;
}

} // namespace kelvra
