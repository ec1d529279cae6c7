// SPDX-License-Identifier: MIT
#include "kelvra/engine/event_words.h"

#include "kelvra/engine/recorder.h"
#include "kelvra/params/counted_text.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/regulator/parallel_programs.h"
#include "kelvra/regulator/vantor.h"
#include "kelvra/supervisor/supervisor.h"

#include <cctype>
#include <initializer_list>

namespace kelvra {

namespace {

// The event log's texts of the recorder windows (group 14) and those added later: counts and
// the file's taps (group 22), the words of this file (group 25).
constexpr std::uint32_t kRecorderGroup = 14;
constexpr std::uint32_t kFirstKindText = 8024; // then one per kind, in the order of Kind
constexpr std::uint32_t kCountGroup = 22;
constexpr std::uint32_t kUnitAddedText = 8006;
constexpr std::uint32_t kUnitRemovedText = 8007;
constexpr std::uint32_t kFileTapText = 8008;
constexpr std::uint32_t kWordsGroup = 25;
constexpr std::uint32_t kCommandText = 8004;
constexpr std::uint32_t kCommandUnderVoltageText = 8005;
constexpr std::uint32_t kCommandOverVoltageText = 8006;
constexpr std::uint32_t kProgramText = 8007;
constexpr std::uint32_t kCapacitiveText = 8008;
constexpr std::uint32_t kVerdictSadText = 8009;
constexpr std::uint32_t kVerdictAtRestText = 8010;
constexpr std::uint32_t kVerdictUnrestText = 8011;
constexpr std::uint32_t kVerdictUndecidedText = 8012;
constexpr std::uint32_t kDroppedText = 8013;
// A command refused at an end position (group 28): raise, lower.
constexpr std::uint32_t kRaiseRefusedText = 8007;
constexpr std::uint32_t kLowerRefusedText = 8008;
// The supervisor's own fallback for a state it does not have: its numbers.
constexpr std::uint32_t kSupervisorNumbersText = 8030;

constexpr int kSadFace = 156;
constexpr int kSmilingFace = 157;

// Fills the number placeholders of a table text in order: %d, and %f with its decimals ("%.1f",
// "%+.2f"). The numbers take '.' as the decimal point whatever the locale, so that a line reads
// the same in the window as in the file. Anything else after '%' is kept literally, and a
// placeholder without a value stays empty: the tables are never handed to printf.
std::string fill(const char* format, std::initializer_list<double> values) {
    std::string out;
    auto next = values.begin();
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            out += *c;
            continue;
        }
        if (c[1] == '%') {
            out += '%';
            ++c;
            continue;
        }
        const char* cursor = c + 1;
        bool plus = false;
        while (*cursor == '+' || *cursor == '-' || *cursor == ' ' || *cursor == '#' ||
               *cursor == '0') {
            plus = plus || *cursor == '+';
            ++cursor;
        }
        while (std::isdigit(static_cast<unsigned char>(*cursor)) != 0) {
            ++cursor;
        }
        int decimals = 6;
        if (*cursor == '.') {
            decimals = 0;
            for (++cursor; std::isdigit(static_cast<unsigned char>(*cursor)) != 0; ++cursor) {
                decimals = decimals * 10 + (*cursor - '0');
            }
        }
        while (*cursor == 'l') {
            ++cursor;
        }
        const char conversion = *cursor;
        if (conversion != 'd' && conversion != 'f') {
            out += *c;
            continue;
        }
        if (next != values.end()) {
            const double value = conversion == 'd' ? TruncateToInt32(*next) : *next;
            ++next;
            if (plus && value >= 0.0) {
                out += '+';
            }
            out += FormatFixed(value, conversion == 'd' ? 0 : decimals);
        }
        c = cursor;
    }
    return out;
}

// The supervisor's box breaks its lines; one line of the log joins them with a space.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        const char put = c == '\n' || c == '\r' ? ' ' : c;
        if (put == ' ' && (out.empty() || out.back() == ' ')) {
            continue;
        }
        out += put;
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// A parallel program as the regulator's display names it: "Master", "d I", and "! d I" for the
// capacitive state of d I, which is said in words as well. A value no program has stays a
// number.
std::string programWords(double value) {
    const int program = TruncateToInt32(value);
    const int mode = program & ~kProgramCapacitiveFlag;
    const char* name = modeNameText(mode);
    if (name == nullptr) {
        return FormatFixed(program, 0);
    }
    if ((program & kProgramCapacitiveFlag) == 0) {
        return name;
    }
    return FormatText(GetString(kCapacitiveText, kWordsGroup), {std::string("! ") + name});
}

// A command with what the display showed: the direction word, and the latch it was issued
// under when the voltage had left the limits.
std::string commandWords(const RecorderEvent& event, std::uint32_t commandId) {
    const std::string command = GetString(commandId, kRecorderGroup);
    const int state = TruncateToInt32(event.a);
    if (state < kDisplayRaise || state > kDisplayLowerOverVoltage) {
        return command;
    }
    // The display's word for a command state: the low four bits index its words.
    const char* shown = GetString(static_cast<std::uint32_t>(state & 0x0F), 0);
    const std::uint32_t format = state == kDisplayRaiseUnderVoltage  ? kCommandUnderVoltageText
                                 : state == kDisplayLowerOverVoltage ? kCommandOverVoltageText
                                                                     : kCommandText;
    return FormatText(GetString(format, kWordsGroup), {command, shown});
}

std::string supervisorWords(const RecorderEvent& event) {
    const int state = TruncateToInt32(event.a);
    const int code = TruncateToInt32(event.b);
    const bool knownCode = code >= 0 && code <= 4;
    std::uint32_t format = 0;
    if (state == clSuperVisor::Violated && code != 0 && knownCode) {
        format = kVerdictSadText;
    } else if (state == clSuperVisor::AtRest && code == 0) {
        format = kVerdictAtRestText;
    } else if (state == clSuperVisor::Unrest && code == 0) {
        format = kVerdictUnrestText;
    } else if (state == clSuperVisor::Undecided && code == 0) {
        return GetString(kVerdictUndecidedText, kWordsGroup);
    } else {
        return fill(GetString(kSupervisorNumbersText, kRecorderGroup),
                    {static_cast<double>(state), static_cast<double>(code)});
    }
    const std::string verdict =
        oneLine(SupervisorVerdictText(code, event.verdictUnit, event.verdictProgram));
    return FormatText(GetString(format, kWordsGroup), {verdict});
}

} // namespace

std::string EventWords(const RecorderEvent& event) {
    using Kind = RecorderEvent::Kind;
    const auto id = kFirstKindText + static_cast<std::uint32_t>(event.kind);
    switch (event.kind) {
    case Kind::Raise:
    case Kind::Lower:
        return commandWords(event, id);
    case Kind::Manual:
    case Kind::Automatic:
        return GetString(id, kRecorderGroup);
    case Kind::Tap:
    case Kind::Load:
    case Kind::Line:
    case Kind::Nominal:
        return fill(GetString(id, kRecorderGroup), {event.a, event.b});
    case Kind::Program:
        return FormatText(GetString(kProgramText, kWordsGroup),
                          {programWords(event.a), programWords(event.b)});
    case Kind::Supervisor:
        return supervisorWords(event);
    case Kind::UnitAdded:
    case Kind::UnitRemoved:
        // "(1 unit)" but "(2 units)".
        return FormatText(
            GetString(event.kind == Kind::UnitAdded ? kUnitAddedText : kUnitRemovedText,
                      kCountGroup),
            {CountedText(TruncateToInt32(event.a), CountedNoun::Unit)});
    case Kind::Opened:
    case Kind::Saved:
        return FormatText(GetString(id, kRecorderGroup), {event.text});
    case Kind::FileTap:
        return fill(GetString(kFileTapText, kCountGroup), {event.a, event.b});
    case Kind::EndPosition:
        return fill(
            GetString(event.b > 0.0 ? kRaiseRefusedText : kLowerRefusedText, kEndPositionGroup),
            {event.a});
    }
    return {};
}

std::string DroppedEntriesWords(std::size_t count) {
    return FormatText(GetString(kDroppedText, kWordsGroup),
                      {CountedText(static_cast<long>(count), CountedNoun::Entry)});
}

int EventFaceImage(const RecorderEvent& event) {
    if (event.kind != RecorderEvent::Kind::Supervisor) {
        return 0;
    }
    // As the supervisor window paints its states: sad for a violated rule, smiling otherwise
    // (the laughing face of a return to rest lasts one second and is not an entry of its own).
    return TruncateToInt32(event.a) == clSuperVisor::Violated ? kSadFace : kSmilingFace;
}

} // namespace kelvra
