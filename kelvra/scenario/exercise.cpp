// SPDX-License-Identifier: MIT
#include "kelvra/scenario/exercise.h"

#include "kelvra/engine/simulation.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/parameter_file.h"
#include "kelvra/params/strings.h"
#include "kelvra/regulator/vantor.h"
#include "platform/core/profile_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace kelvra::scenario {

namespace {

// Title and text each live on the one line of a profile value, on disk in Windows-1252. The
// text has always written "\\" for a backslash and "\n" for a line break; both get "\u{HEX}"
// (1 to 6 hex digits) for a character that would not come back as it was: one that
// Windows-1252 lacks, a control character, and a blank or quote at an end that the reader
// strips. A backslash that starts no escape stays a backslash, as in the files of before; the
// title therefore writes its own backslash as "\u{5C}" where a "u{" follows it.
enum class Escapes { Title, Text };

// Returned when no code point can be read. It lies above 0x10FFFF, so no code point that
// codePointAt or codePointEscapeAt accepts can be equal to it.
constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// The code point of the well-formed UTF-8 sequence at text[i] and its length, or kNoCodePoint.
char32_t codePointAt(const std::string& text, std::size_t i, std::size_t& length) {
    // i must be below text.size(). The length written back is what callers add to i to reach the
    // next character.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return kNoCodePoint;
    }
    // The whole sequence must fit inside the text, so a lead byte near the end with too few bytes
    // after it fails here.
    if (i + length > text.size()) {
        return kNoCodePoint;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) {
            return kNoCodePoint;
        }
        // Each continuation byte adds six bits. For C3 A9 the value starts at 0x03 and becomes
        // (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // The minimum rejects overlong forms such as E0 80 80 for code point 0. Surrogate halves and
    // values above 0x10FFFF are refused as well.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return kNoCodePoint;
    }
    return cp;
}

// cp comes from codePointAt or codePointEscapeAt, so it is at most 0x10FFFF and never a surrogate.
// For example, 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Characters of a valid UTF-8 text, or nothing when it is not valid.
std::optional<std::size_t> characterCount(const std::string& text) {
    std::size_t count = 0;
    // The count is in code points, not bytes, so "é" counts as one character even though it takes
    // two bytes.
    for (std::size_t i = 0, length = 0; i < text.size(); i += length, ++count) {
        if (codePointAt(text, i, length) == kNoCodePoint) {
            return std::nullopt;
        }
    }
    return count;
}

bool inWindows1252(const std::string& character) {
    // A character counts as belonging to Windows-1252 when converting it there and back gives the
    // same bytes. Any character the conversion cannot carry comes back different, so it gets an
    // escape.
    return windows1252ToUtf8(utf8ToWindows1252(character)) == character;
}

bool isBlank(char32_t cp) {
    return cp == ' ' || cp == '\t';
}

// The text as it is written into the file; text must be valid UTF-8.
std::string escapeValue(const std::string& text, Escapes kind) {
    std::string out;
    for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
        const char32_t cp = codePointAt(text, i, length);
        const std::string character = text.substr(i, length);
        const bool first = i == 0;
        const bool last = i + length == text.size();
        if (kind == Escapes::Text && cp == '\\') {
            out += "\\\\";
            continue;
        }
        if (kind == Escapes::Text && cp == '\n') {
            out += "\\n";
            continue;
        }
        const bool escape =
            (cp < 0x20 && cp != '\t') || !inWindows1252(character) ||
            ((first || last) && isBlank(cp)) ||
            (first && (cp == '"' || cp == '\'') && text.size() >= 2 && text.back() == text[0]) ||
            (kind == Escapes::Title && cp == '\\' && text.compare(i + 1, 2, "u{") == 0);
        if (escape) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\u{%X}", static_cast<unsigned>(cp));
            out += hex;
        } else {
            out += character;
        }
    }
    return out;
}

// Whether a value written without escapes reads back as it was: valid UTF-8, no blank or quote
// at either end that the reader would strip, nothing beyond Windows-1252, no control character.
bool storedAsIs(const std::string& value) {
    return characterCount(value).has_value() && value == escapeValue(value, Escapes::Title);
}

// "\u{HEX}" at text[i] (which holds the backslash): the code point and the escape's length, or
// kNoCodePoint when none starts there.
char32_t codePointEscapeAt(const std::string& text, std::size_t i, std::size_t& length) {
    // Only backslash, 'u' and '{' can begin an escape. Anything else at text[i] is left for the
    // caller to copy.
    if (text.compare(i, 3, "\\u{") != 0) {
        return kNoCodePoint;
    }
    char32_t cp = 0;
    std::size_t k = i + 3;
    // Up to seven hex digits are read, so that a seventh one can be seen and the escape refused.
    // Seven digits fit in a char32_t without overflow.
    for (; k < text.size() && k - (i + 3) < 7 && std::isxdigit(static_cast<unsigned char>(text[k]));
         ++k) {
        const char c = text[k];
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        cp = cp * 16 + static_cast<char32_t>(digit);
    }
    const std::size_t digits = k - (i + 3);
    if (digits == 0 || digits > 6 || k >= text.size() || text[k] != '}' || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return kNoCodePoint;
    }
    length = k + 1 - i;
    return cp;
}

std::string unescapeValue(const std::string& text, Escapes kind) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        // A backslash at the very end has no next character. '\0' then matches no escape, and the
        // backslash is copied as it is.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        std::size_t length = 0;
        // Only Text reads \n and \\, and the pair is taken first. Stored backslash, backslash, n
        // therefore reads back in Text as a backslash followed by n, while in a title it stays as
        // written.
        if (kind == Escapes::Text && (next == 'n' || next == '\\')) {
            out += next == 'n' ? '\n' : '\\';
            i += 2;
        } else if (const char32_t cp = codePointEscapeAt(text, i, length); cp != kNoCodePoint) {
            appendUtf8(out, cp);
            i += length;
        } else {
            // A backslash that starts no escape is kept, as in files written before escapes
            // existed.
            out += text[i++];
        }
    }
    return out;
}

// An entry as a message names it: a long value by its beginning only.
std::string entryText(const std::string& key, const std::string& value) {
    // Characters are counted in code points. Once 60 have been shown, an ellipsis replaces the
    // rest, so a value of exactly 60 characters is shown whole.
    constexpr std::size_t kShown = 60;
    std::string shown;
    std::size_t count = 0;
    for (std::size_t i = 0, length = 0; i < value.size(); i += length, ++count) {
        if (count == kShown) {
            return key + "=" + shown + "…";
        }
        if (codePointAt(value, i, length) == kNoCodePoint) {
            // Each invalid byte becomes one '?', so the message stays valid UTF-8 even when the
            // value is not.
            length = 1;
            shown += '?';
        } else {
            shown += value.substr(i, length);
        }
    }
    return key + "=" + shown;
}

// The number parser passes over what follows a number, control characters included; the
// file could not hold those as they are, so the reader does not take them either.
bool isNumberText(const std::string& text) {
    double value = 0.0;
    // A number is accepted only if it has no blank anywhere, ParseNumber reports 0 for it, and it
    // reads back exactly as written.
    return text.find(' ') == std::string::npos && ParseNumber(text, value) == 0 && storedAsIs(text);
}

// Profile values come back trimmed; a missing key answers with a text no value can have.
constexpr const char* kMissing = "\n";

// Read whole, never cut: a value beyond its limit is skipped and named instead. Buffer
// semantics keep one character for the terminator.
std::string read(const ProfileDocument& file, const char* key) {
    // A value that fits in a loaded file fits in this buffer, so it comes back whole. The too-long
    // checks are made later, in characters, by the callers.
    return file.getString(kExerciseSection, key, kMissing, kMaxParameterFileBytes + 1);
}

std::string actionKey(std::size_t i) {
    // Keys count from 1, so actionKey(0) gives "Action1"; unitKey("Tap", 0) likewise gives "Tap1".
    return "Action" + std::to_string(i + 1);
}

std::string unitKey(const char* name, std::size_t i) {
    return name + std::to_string(i + 1);
}

bool readInteger(const std::string& text, int low, int high, int& value) {
    int parsed = 0;
    // from_chars accepts no leading plus sign or blank, and the whole text must be used. "+3"
    // fails, while "-3" passes whenever low allows it.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || parsed < low ||
        parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

TimelineProblem CheckTimelineLine(const std::string& text, Action* parsed) {
    // Length is checked first. It is counted in characters when the text is valid UTF-8 and in
    // bytes when it is not.
    if (characterCount(text).value_or(text.size()) > kMaxTimelineLineChars) {
        return TimelineProblem::TooLong;
    }
    Action action;
    std::string why;
    // Written as it is, a line must read back so; the action parser alone would take a line
    // with a control character after its last number.
    if (!storedAsIs(text) || !ParseAction(text, action, why)) {
        return TimelineProblem::NotAnAction;
    }
    // Open and Save parse as actions but are never accepted in a timeline. parsed is written only
    // when the result is None, and it may be null.
    if (action.kind == Action::Kind::Open || action.kind == Action::Kind::Save) {
        return TimelineProblem::FileAction;
    }
    if (parsed != nullptr) {
        *parsed = action;
    }
    return TimelineProblem::None;
}

ExerciseRead ParseExercise(const std::string& path) {
    ProfileDocument file;
    // The load is bounded by kMaxParameterFileBytes. Whether it succeeded is checked by the
    // overload that takes the document.
    file.load(path, kMaxParameterFileBytes);
    return ParseExercise(file);
}

ExerciseRead ParseExercise(const ProfileDocument& file) {
    ExerciseRead result;
    // A document that did not load gives back the result as it was constructed, with nothing read
    // and nothing skipped.
    if (file.status() != ProfileDocument::LoadStatus::Loaded) {
        return result;
    }
    // Every key is read before anything is decided, because whether the exercise is present
    // depends on whether any of these keys exists.
    const std::string count = read(file, "Actions");
    const std::string title = read(file, "Title");
    const std::string text = read(file, "Text");
    const std::string profile = read(file, "Profile");
    const std::array<std::string, 4> network{read(file, "Iw"), read(file, "Ib"), read(file, "R"),
                                             read(file, "X")};
    const bool anyNetwork = std::any_of(network.begin(), network.end(),
                                        [](const std::string& v) { return v != kMissing; });
    Exercise& exercise = result.exercise;
    std::array<std::string, kExerciseLanguageKeys.size()> localTitles;
    std::array<std::string, kExerciseLanguageKeys.size()> localTexts;
    bool anyLanguage = false;
    for (std::size_t l = 0; l < kExerciseLanguageKeys.size(); ++l) {
        const std::string suffix = kExerciseLanguageKeys[l];
        localTitles[l] = read(file, ("Title" + suffix).c_str());
        localTexts[l] = read(file, ("Text" + suffix).c_str());
        anyLanguage = anyLanguage || localTitles[l] != kMissing || localTexts[l] != kMissing;
    }
    std::array<std::string, 10> taps;
    std::array<std::string, 10> manual;
    bool anyUnit = false;
    for (std::size_t i = 0; i < taps.size(); ++i) {
        taps[i] = read(file, unitKey("Tap", i).c_str());
        manual[i] = read(file, unitKey("Manual", i).c_str());
        anyUnit = anyUnit || taps[i] != kMissing || manual[i] != kMissing;
    }
    // present is true as soon as one exercise key exists, even if every value is later skipped. A
    // file with no such key returns here with empty lists.
    result.present = count != kMissing || title != kMissing || text != kMissing || anyNetwork ||
                     anyLanguage || anyUnit || profile != kMissing;
    if (!result.present) {
        return result;
    }
    // readText unescapes the stored value first, then counts its characters. Invalid UTF-8 or too
    // many characters puts the stored, escaped form on the skipped list and gives nothing, so a
    // title one character over the limit is dropped rather than cut.
    const auto readText = [&result](const std::string& key, const std::string& stored, Escapes kind,
                                    std::size_t limit) -> std::optional<std::string> {
        if (stored == kMissing) {
            return std::nullopt;
        }
        std::string value = unescapeValue(stored, kind);
        if (characterCount(value).value_or(limit + 1) > limit) {
            result.skipped.push_back(entryText(key.c_str(), stored));
            return std::nullopt;
        }
        return value;
    };
    // A missing or skipped title or text becomes empty. The profile and the language variants stay
    // absent instead.
    exercise.title = readText("Title", title, Escapes::Title, kMaxExerciseTitleChars).value_or("");
    exercise.text = readText("Text", text, Escapes::Text, kMaxExerciseTextChars).value_or("");
    exercise.profile = readText("Profile", profile, Escapes::Title, kMaxExerciseProfileChars);
    // An empty profile is treated the same as having no profile.
    if (exercise.profile && exercise.profile->empty()) {
        exercise.profile.reset();
    }
    for (std::size_t l = 0; l < kExerciseLanguageKeys.size(); ++l) {
        const std::string suffix = kExerciseLanguageKeys[l];
        exercise.titles[l] =
            readText("Title" + suffix, localTitles[l], Escapes::Title, kMaxExerciseTitleChars);
        exercise.texts[l] =
            readText("Text" + suffix, localTexts[l], Escapes::Text, kMaxExerciseTextChars);
    }
    for (std::size_t i = 0; i < taps.size(); ++i) {
        int tap = 0;
        if (taps[i] != kMissing) {
            // Taps are accepted from -kMaxExerciseTap to kMaxExerciseTap, and Manual only as 0 or
            // 1. A bad value is listed as it was read, and that unit's entry stays unset.
            if (readInteger(taps[i], -kMaxExerciseTap, kMaxExerciseTap, tap)) {
                exercise.taps[i] = tap;
            } else {
                result.skipped.push_back(unitKey("Tap", i) + "=" + taps[i]);
            }
        }
        int isManual = 0;
        if (manual[i] != kMissing) {
            if (readInteger(manual[i], 0, 1, isManual)) {
                exercise.manual[i] = isManual == 1;
            } else {
                result.skipped.push_back(unitKey("Manual", i) + "=" + manual[i]);
            }
        }
    }

    // A pair is restored only whole: half a load is not the load the trainer saved.
    constexpr std::array<const char*, 4> kNetworkKeys{"Iw", "Ib", "R", "X"};
    // Pair 0 holds Iw and Ib for the load; pair 1 holds R and X for the line. With Iw=5 and no Ib,
    // Ib is listed with the missing-entry message and the load stays unset.
    for (std::size_t pair = 0; pair < 2; ++pair) {
        const std::string& first = network[2 * pair];
        const std::string& second = network[2 * pair + 1];
        if (first == kMissing && second == kMissing) {
            continue;
        }
        bool whole = true;
        for (std::size_t k = 2 * pair; k < 2 * pair + 2; ++k) {
            if (network[k] == kMissing || !isNumberText(network[k])) {
                result.skipped.push_back(network[k] == kMissing
                                             ? std::string(kNetworkKeys[k]) + "=" +
                                                   GetString(8015, 17)
                                             : entryText(kNetworkKeys[k], network[k]));
                whole = false;
            }
        }
        if (whole) {
            (pair == 0 ? exercise.load : exercise.line) = std::make_pair(first, second);
        }
    }

    // The count must be a whole number from 0 to kMaxTimelineActions. Otherwise it is listed and
    // no action is read, even when Action keys exist.
    if (count != kMissing) {
        int actions = -1;
        const auto parsed = std::from_chars(count.data(), count.data() + count.size(), actions);
        if (parsed.ec != std::errc() || parsed.ptr != count.data() + count.size() || actions < 0 ||
            static_cast<std::size_t>(actions) > kMaxTimelineActions) {
            result.skipped.push_back(entryText("Actions", count));
            actions = 0;
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(actions); ++i) {
            const std::string key = actionKey(i);
            const std::string line = read(file, key.c_str());
            Action action;
            // Each of the first count keys is checked on its own. A missing key, a line that fails
            // CheckTimelineLine, or a file action is listed, and the remaining keys are still
            // read.
            if (line == kMissing) {
                result.skipped.push_back(key + "=" + GetString(8015, 17));
            } else if (CheckTimelineLine(line, &action) != TimelineProblem::None) {
                result.skipped.push_back(entryText(key, line));
            } else {
                // timeline keeps the accepted lines as text in file order, while actions holds
                // their parsed form.
                exercise.timeline.push_back(line);
                result.actions.push_back(action);
            }
        }
    }
    std::stable_sort(result.actions.begin(), result.actions.end(),
                     [](const Action& a, const Action& b) { return a.timeMs < b.timeMs; });

    return result;
}

ExerciseRead ReadExercise(const std::string& path, MessageOwner owner) {
    ExerciseRead result = ParseExercise(path);
    // A warning appears only when at least one entry was skipped, and the result is returned
    // either way.
    ReportSkippedEntries(result, path, owner);
    return result;
}

void ReportSkippedEntries(const ExerciseRead& read, const std::string& path, MessageOwner owner) {
    if (read.skipped.empty()) {
        return;
    }
    std::string list;
    for (const std::string& entry : read.skipped) {
        // Every skipped entry goes on its own line of one warning that also names the file.
        list += (list.empty() ? "" : "\n") + entry;
    }
    ShowWarning(owner, FormatText(GetString(8009, 17), {path, list}));
}

const std::string& Exercise::titleIn(int language) const {
    const auto l = static_cast<std::size_t>(language);
    // A negative language turns into a huge index after the cast, so it falls back to the main
    // title, as does an unset variant.
    return l < titles.size() && titles[l] ? *titles[l] : title;
}

const std::string& Exercise::textIn(int language) const {
    const auto l = static_cast<std::size_t>(language);
    return l < texts.size() && texts[l] ? *texts[l] : text;
}

std::string ExerciseStoreProblem(const Exercise& exercise) {
    // The first problem found is returned as a message, and an empty text means the exercise can
    // be written. The checks run in this order: title, profile, text, each language's title and
    // text, network values, action count, then each line.
    const auto tooMany = [](std::uint32_t id, std::size_t count, std::size_t limit) {
        return FormatText(GetString(id, 23), {std::to_string(count), std::to_string(limit)});
    };
    const auto unfit = [](const std::string& entry) {
        return FormatText(GetString(8004, 23), {entry});
    };
    const std::optional<std::size_t> titleChars = characterCount(exercise.title);
    if (!titleChars) {
        return unfit(entryText("Title", exercise.title));
    }
    if (*titleChars > kMaxExerciseTitleChars) {
        return tooMany(8000, *titleChars, kMaxExerciseTitleChars);
    }
    if (exercise.profile) {
        const std::optional<std::size_t> chars = characterCount(*exercise.profile);
        // A profile that is invalid or too long gets the general unfit message, not a count.
        if (!chars || *chars > kMaxExerciseProfileChars) {
            return unfit(entryText("Profile", *exercise.profile));
        }
    }
    const std::optional<std::size_t> textChars = characterCount(exercise.text);
    if (!textChars) {
        return unfit(entryText("Text", exercise.text));
    }
    if (*textChars > kMaxExerciseTextChars) {
        return tooMany(8001, *textChars, kMaxExerciseTextChars);
    }
    for (std::size_t l = 0; l < exercise.titles.size(); ++l) {
        const std::string suffix = kExerciseLanguageKeys[l];
        if (exercise.titles[l]) {
            const std::optional<std::size_t> chars = characterCount(*exercise.titles[l]);
            if (!chars) {
                return unfit(entryText(("Title" + suffix).c_str(), *exercise.titles[l]));
            }
            if (*chars > kMaxExerciseTitleChars) {
                return tooMany(8000, *chars, kMaxExerciseTitleChars);
            }
        }
        if (exercise.texts[l]) {
            const std::optional<std::size_t> chars = characterCount(*exercise.texts[l]);
            if (!chars) {
                return unfit(entryText(("Text" + suffix).c_str(), *exercise.texts[l]));
            }
            if (*chars > kMaxExerciseTextChars) {
                return tooMany(8001, *chars, kMaxExerciseTextChars);
            }
        }
    }
    // The values the panels held, written as typed: what the reader takes for a number.
    const auto isStorableNumber = [](const std::string& value) {
        // The size limit is in bytes; the second test is the one the reader applies, so a value
        // written here is accepted when it is read back.
        return value.size() <= kMaxTimelineLineChars && isNumberText(value);
    };
    constexpr std::array<const char*, 4> kNetworkKeys{"Iw", "Ib", "R", "X"};
    for (std::size_t pair = 0; pair < 2; ++pair) {
        const auto& values = pair == 0 ? exercise.load : exercise.line;
        if (!values) {
            continue;
        }
        if (!isStorableNumber(values->first)) {
            return unfit(entryText(kNetworkKeys[2 * pair], values->first));
        }
        if (!isStorableNumber(values->second)) {
            return unfit(entryText(kNetworkKeys[2 * pair + 1], values->second));
        }
    }
    // The count is checked before the lines, so a timeline that is too long is reported without
    // checking each of its lines.
    if (exercise.timeline.size() > kMaxTimelineActions) {
        return tooMany(8002, exercise.timeline.size(), kMaxTimelineActions);
    }
    for (std::size_t i = 0; i < exercise.timeline.size(); ++i) {
        const std::string& line = exercise.timeline[i];
        const std::string number = std::to_string(i + 1);
        // Messages number lines from 1. The file-action message names only the line itself.
        switch (CheckTimelineLine(line)) {
        case TimelineProblem::None:
            break;
        case TimelineProblem::NotAnAction:
            return FormatText(GetString(8007, 17), {number, line});
        case TimelineProblem::FileAction:
            return FormatText(GetString(8008, 17), {line});
        case TimelineProblem::TooLong:
            return FormatText(GetString(8003, 23),
                              {number, std::to_string(characterCount(line).value_or(line.size())),
                               std::to_string(kMaxTimelineLineChars)});
        }
    }
    return {};
}

bool WriteExercise(ParameterFileWriter& file, const Exercise& exercise) {
    // When any problem exists, the writer is refused and nothing of the exercise is written.
    if (!ExerciseStoreProblem(exercise).empty()) {
        file.refuse();
        return false;
    }
    // Title and text are always written, even when empty. The profile and the language variants
    // are written only when set.
    file.writeString(kExerciseSection, "Title", escapeValue(exercise.title, Escapes::Title));
    file.writeString(kExerciseSection, "Text", escapeValue(exercise.text, Escapes::Text));
    if (exercise.profile) {
        file.writeString(kExerciseSection, "Profile",
                         escapeValue(*exercise.profile, Escapes::Title));
    }
    for (std::size_t l = 0; l < kExerciseLanguageKeys.size(); ++l) {
        const std::string suffix = kExerciseLanguageKeys[l];
        if (exercise.titles[l]) {
            file.writeString(kExerciseSection, "Title" + suffix,
                             escapeValue(*exercise.titles[l], Escapes::Title));
        }
        if (exercise.texts[l]) {
            file.writeString(kExerciseSection, "Text" + suffix,
                             escapeValue(*exercise.texts[l], Escapes::Text));
        }
    }
    // Only set taps are written. Manual is written only as 1, and only when its entry is set.
    for (std::size_t i = 0; i < exercise.taps.size(); ++i) {
        if (exercise.taps[i]) {
            file.writeString(kExerciseSection, unitKey("Tap", i),
                             std::to_string(*exercise.taps[i]));
        }
        if (exercise.manual[i]) {
            file.writeString(kExerciseSection, unitKey("Manual", i), "1");
        }
    }
    if (exercise.load) {
        // Network values are written without escapes; ExerciseStoreProblem has already required
        // them to read back unchanged.
        file.writeString(kExerciseSection, "Iw", exercise.load->first);
        file.writeString(kExerciseSection, "Ib", exercise.load->second);
    }
    if (exercise.line) {
        file.writeString(kExerciseSection, "R", exercise.line->first);
        file.writeString(kExerciseSection, "X", exercise.line->second);
    }
    // The count says how many follow, so that the surplus keys of a longer timeline saved into
    // the same file before are not read as part of this one.
    file.writeString(kExerciseSection, "Actions", std::to_string(exercise.timeline.size()));
    // The action lines are written as Action1, Action2 and so on, in timeline order, unescaped;
    // CheckTimelineLine has already required each one to be stored as it is.
    for (std::size_t i = 0; i < exercise.timeline.size(); ++i) {
        file.writeString(kExerciseSection, actionKey(i), exercise.timeline[i]);
    }
    return true;
}

void TypeIntoPanel(NetPanel& panel, const std::pair<std::string, std::string>& values) {
    // Both fields are edited before Apply, so the model applies the pair together rather than half
    // a change.
    panel.editField(NetPanel::Value1, values.first);
    panel.editField(NetPanel::Value2, values.second);
    panel.model().Apply();
}

void ApplyExerciseNetwork(const Exercise& exercise, Simulation& simulation) {
    if (exercise.load) {
        TypeIntoPanel(simulation.loadPanel(), *exercise.load);
    }
    if (exercise.line) {
        TypeIntoPanel(simulation.linePanel(), *exercise.line);
    }
}

void ApplyExerciseUnits(const Exercise& exercise, Simulation& simulation) {
    MainWindowModel& main = simulation.mainWindow();
    // Units that lack a trafo or vantor window are skipped. Unit k uses entry k of taps and of
    // manual.
    for (int k = 0; k < main.unitCount(); ++k) {
        const auto i = static_cast<std::size_t>(k);
        TrafoWindowModel* trafo = main.trafoWindow(k);
        VantorWindowModel* vantor = main.vantorWindow(k);
        if (trafo == nullptr || vantor == nullptr) {
            continue;
        }
        // Step by step, so that the voltage follows the tap as a tap change moves it.
        clTrafo& plant = trafo->trafo();
        // An unset tap leaves the plant as it is. A plant at tap 0 with a target of 3 gets three
        // TapUp calls.
        while (exercise.taps[i] && plant.tapPosition() < *exercise.taps[i]) {
            plant.TapUp();
        }
        while (exercise.taps[i] && plant.tapPosition() > *exercise.taps[i]) {
            plant.TapDown();
        }
        if (exercise.manual[i]) {
            // Manual mode goes through the kernel as a posted command rather than being set on the
            // window directly.
            simulation.kernel().post(*vantor, Cmd::Manual);
        }
    }
}

std::string ExerciseProfilePath(const std::string& exercisePath, const std::string& profile) {
    const std::filesystem::path name(profile);
    // An absolute profile path is kept as given. A relative one is resolved against the exercise
    // file's folder, so "exercises/a.ini" with "net.ini" gives "exercises/net.ini".
    return name.is_absolute() ? profile
                              : (std::filesystem::path(exercisePath).parent_path() / name).string();
}

std::string ShortestNumberText(double value) {
    if (value == 0.0) {
        return "0"; // also for -0.0, which a panel shows as 0
    }
    char buffer[32];
    // to_chars without a format gives the shortest text that reads back to the same double, such
    // as "0.1" for 0.1 and "1e+21" for 1e21. Thirty-two bytes hold any such text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace kelvra::scenario
