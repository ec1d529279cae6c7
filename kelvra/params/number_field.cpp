// SPDX-License-Identifier: MIT
#include "kelvra/params/number_field.h"

#include "kelvra/params/message_boxes.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"

namespace kelvra {

int ReadNumberField(MessageOwner dialog, std::string_view fieldText, double& value) {
    // Only the first 19 code points are parsed, so anything typed after them is ignored rather
    // than rejected.
    const std::string text = Utf8Prefix(fieldText, 19);
    if (ParseNumber(text, value) != 0) {
        value = 0.0;
        ShowWarning(dialog, GetString(1010, 2));
        return 1;
    }
    return 0;
}

std::string WriteNumberField(double value, std::uint32_t decimals) {
    // The negated comparison also sends NaN to dashes; 1000000.5 gives "-----", 1000000 does not.
    if (!(value <= 1000000.0)) {
        return "-----";
    }
    std::string text = FormatFixed(value, static_cast<int>(decimals));
    // Values in range can still overflow the field: 999999 with 13 decimals gives 20 characters,
    // and -1e300 is far longer.
    if (text.size() > 19) {
        return "-----";
    }
    return text;
}

} // namespace kelvra
