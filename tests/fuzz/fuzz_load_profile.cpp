// SPDX-License-Identifier: MIT
// The load-profile parser and the values between rows on any text.
//
// What must hold:
// - a refused text names a line within the text (0 for the file as a whole) and a reason of
//   group 26, and leaves the profile it was given as it was;
// - an accepted text has at least one row, every row on a line of the text, times rising
//   strictly from 0 on, every value finite, Iw, R and X not negative and U above 0;
// - the values at any time are those of a row or lie between two neighbouring rows' values.

#include "kelvra/scenario/load_profile.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace kelvra;
using namespace kelvra::fuzz;
using namespace kelvra::scenario;

bool within(double value, double a, double b) {
    const double slack = 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
    return value >= std::min(a, b) - slack && value <= std::max(a, b) + slack;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = asText(data, size);
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    LoadProfile profile;
    profile.name = "kept";
    ProfileError error;
    if (!ParseLoadProfile(text, profile, error)) {
        require(error.line >= 0 && error.line <= lines, "line " + std::to_string(error.line));
        require(error.reason >= 8002 && error.reason <= 8017,
                "reason " + std::to_string(error.reason));
        require(profile.name == "kept" && profile.rows.empty(), "a refusal changed the profile");
        return 0;
    }
    require(!profile.rows.empty(), "accepted without rows");
    std::int64_t previous = -1;
    for (const ProfileRow& row : profile.rows) {
        require(row.fileLine >= 1 && row.fileLine <= lines, "row line");
        require(row.timeMs > previous, "times do not rise");
        previous = row.timeMs;
        for (double value : {row.iw, row.ib, row.r, row.x, row.nominal}) {
            require(std::isfinite(value), "a value is not finite");
        }
        require(row.iw >= 0 && row.r >= 0 && row.x >= 0, "a negative Iw, R or X");
        require(!profile.hasNominal || row.nominal > 0, "U not above 0");
    }
    for (std::size_t i = 0; i < profile.rows.size(); ++i) {
        const ProfileRow& row = profile.rows[i];
        const ProfileRow& next = profile.rows[std::min(i + 1, profile.rows.size() - 1)];
        const std::int64_t at = row.timeMs + (next.timeMs - row.timeMs) / 2;
        const auto values = ProfileValuesAt(profile, at);
        require(values.has_value(), "no values after a row");
        require(within(values->iw, row.iw, next.iw) && within(values->ib, row.ib, next.ib),
                "a value between rows lies outside them");
    }
    return 0;
}
