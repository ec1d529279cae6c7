// SPDX-License-Identifier: MIT
#include "kelvra/params/string_catalogue.h"

#include "kelvra/params/strings.h"

#include <cstdint>

namespace kelvra {

namespace {

// One group's ids, from firstId to lastId inclusive, the rows GetString answers in that group.
struct GroupRange {
    std::uint32_t group;
    std::uint32_t firstId;
    std::uint32_t lastId;
};

// Group 1 answers every id with the same text, so one id stands for it.
constexpr GroupRange kGroups[] = {
    {0, 0, 4},        {1, 0, 0},        {2, 1000, 1012},  {3, 100, 123},    {4, 2000, 2004},
    {5, 0, 6},        {6, 3000, 3053},  {7, 4000, 4013},  {8, 5000, 5008},  {9, 6000, 6010},
    {10, 7000, 7009}, {11, 8000, 8006}, {12, 8000, 8010}, {13, 8000, 8001}, {14, 8000, 8042},
    {15, 8000, 8040}, {16, 8000, 8018}, {17, 8000, 8015}, {18, 8000, 8004}, {19, 8000, 8007},
    {20, 8000, 8002}, {21, 8000, 8015}, {22, 8000, 8015}, {23, 8000, 8004}, {24, 8000, 8018},
    {25, 8000, 8013}, {26, 8000, 8024}, {27, 8000, 8011}, {28, 8000, 8009}, {29, 8000, 8015},
    {30, 8000, 8019},
};

// Only line breaks are escaped; a tab or backslash inside a text is written unchanged.
void writeEscaped(std::ostream& out, const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text == '\n') {
            out << "\\n";
        } else {
            out << *text;
        }
    }
}

} // namespace

// Walks groups 0 to 30 in the order of kGroups, then ids ascending, then every language;
// LanguageIndex is set for each line because GetString reads it.
void writeStringCatalogue(std::ostream& out) {
    const std::int32_t savedLanguage = LanguageIndex;
    for (const GroupRange& range : kGroups) {
        for (std::uint32_t id = range.firstId; id <= range.lastId; ++id) {
            for (std::int32_t language = 0; language < kLanguageCount; ++language) {
                // GetString takes its language only from this global, so it is switched for each
                // text and restored after the last one.
                LanguageIndex = language;
                out << range.group << '\t' << id << '\t' << language << '\t';
                writeEscaped(out, GetString(id, range.group));
                out << '\n';
            }
        }
    }
    LanguageIndex = savedLanguage;
}

} // namespace kelvra
