// SPDX-License-Identifier: MIT
#include "kelvra/scenario/load_profile.h"

#include "kelvra/engine/realtime_driver.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/format_text.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/exercise.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace kelvra::scenario {

namespace {

// Every text id in this file, the reasons below and the frames in ProfileErrorText and
// ProfileStatusText, is looked up in this group.
constexpr std::uint32_t kGroup = 26;

// The reasons of a refusal: text ids of group 26.
enum Reason : std::uint32_t {
    kCannotRead = 8002,
    kNoHeader = 8004,
    kUnknownColumn = 8005,
    kColumnTwice = 8006,
    kLineHalf = 8007,
    kFieldCount = 8008,
    kBadTime = 8009,
    kTimeNotAfter = 8010,
    kNotANumber = 8011,
    kNegative = 8012,
    kNominalNotPositive = 8013,
    kBadStep = 8014,
    kNoRows = 8015,
    kTooLarge = 8016,
    kUnknownOption = 8017,
};

// The enumerators double as indices into kColumnNames and into the columns array of
// ParseLoadProfile; kColumnCount stays last so both arrays are sized to the number of columns.
enum Column : std::size_t { kTime, kIw, kIb, kR, kX, kU, kStep, kColumnCount };
constexpr std::array<const char*, kColumnCount> kColumnNames{"time", "Iw", "Ib",  "R",
                                                             "X",    "U",  "step"};

// Strips blanks and tabs from both ends, and a carriage return from the end only, so the lines of
// a file with CRLF endings lose their trailing \r.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Splits at every comma, with no quoting, and trims each field; an empty line gives one empty
// field, and "1,2," gives three fields, the last one empty.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = line.find(',');
        fields.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(comma + 1);
    }
}

// A field counts as a number only if it is non-empty, has no inner blank, ParseNumber returns 0
// for it, and the result is finite.
bool parseNumber(std::string_view text, double& value) {
    return !text.empty() && text.find(' ') == std::string_view::npos &&
           ParseNumber(text, value) == 0 && std::isfinite(value);
}

// Matched without regard to case; on an unknown word the step is left as it was and false is
// returned, which each caller turns into kBadStep.
bool parseStep(std::string_view text, ProfileStep& step) {
    if (EqualsIgnoringCase(text, "hold")) {
        step = ProfileStep::Hold;
        return true;
    }
    if (EqualsIgnoringCase(text, "linear")) {
        step = ProfileStep::Linear;
        return true;
    }
    return false;
}

// from_chars must consume the whole text; a value too large for int sets an error code and fails.
bool parseDigits(std::string_view text, int& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Seconds (any finite number from 0 on) or hh:mm[:ss] with minutes and seconds below 60; whole
// milliseconds, rounded half up.
bool parseTime(std::string_view text, std::int64_t& ms) {
    // Without a colon the text is seconds: "1.2345" gives floor(1234.5 + 0.5) = 1235 ms. The 1e12
    // cap keeps the product well inside int64.
    if (text.find(':') == std::string_view::npos) {
        double seconds = 0.0;
        if (!parseNumber(text, seconds) || seconds < 0 || seconds > 1e12) {
            return false;
        }
        ms = static_cast<std::int64_t>(std::floor(seconds * 1000.0 + 0.5));
        return true;
    }
    // With colons there are at most three parts (hours, minutes, seconds); missing seconds stay 0.
    std::array<int, 3> parts{0, 0, 0};
    std::size_t count = 0;
    for (std::string_view rest = text;; ++count) {
        const auto colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        // A fourth part, an empty part, one longer than six characters or any non-digit refuses
        // the whole time, so "1:2:3:4", "1:" and "1:-5" all fail. The digit check comes first, so
        // from_chars never sees a sign.
        if (count == parts.size() || part.size() > 6 ||
            std::any_of(part.begin(), part.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) == 0; }) ||
            !parseDigits(part, parts[count])) {
            return false;
        }
        // The last part has just been stored; counting it makes count the number of parts.
        if (colon == std::string_view::npos) {
            ++count;
            break;
        }
        rest.remove_prefix(colon + 1);
    }
    // Hours have no bound beyond their six digits, so "25:00" is 25 hours; minutes or seconds of
    // 60 or more, as in "0:60", are refused.
    if (count < 2 || parts[1] > 59 || parts[2] > 59 || (count == 2 && parts[1] > 59)) {
        return false;
    }
    // "1:30" gives 5,400,000 ms and "2:03:04" gives 7384 s, that is 7,384,000 ms.
    ms = (static_cast<std::int64_t>(parts[0]) * 3600 + parts[1] * 60 + parts[2]) * 1000;
    return true;
}

ProfileError refusal(int line, std::uint32_t reason, std::string first = {},
                     std::string second = {}) {
    return {line, reason, std::move(first), std::move(second)};
}

} // namespace

// Parses into a local LoadProfile and assigns it to profile only on success, so a refused text
// leaves the caller's rows untouched. The name is carried over because ReadLoadProfile sets it
// before parsing.
bool ParseLoadProfile(std::string_view text, LoadProfile& profile, ProfileError& error) {
    LoadProfile parsed;
    parsed.name = profile.name;
    // Hold unless a step= option before the header says otherwise; each row starts with this step,
    // and its step column may override it.
    ProfileStep defaultStep = ProfileStep::Hold;
    std::array<std::optional<std::size_t>, kColumnCount> columns{};
    std::size_t fieldCount = 0;
    bool header = false;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3); // a byte-order mark of an editor that writes one
    }
    // Counts every line, blank and comment lines included, so fileLine and the lines of refusals
    // match an editor's numbering.
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto end = text.find('\n');
        const std::string_view line = trim(text.substr(0, end));
        // Consumes the line and its newline; a last line without a newline empties text and ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // A line with '=' is an option only before the header; after the header it is read as a
        // data row.
        if (!header && line.find('=') != std::string_view::npos) {
            // An option before the header: step=hold or step=linear.
            const auto equals = line.find('=');
            const std::string_view key = trim(line.substr(0, equals));
            const std::string_view value = trim(line.substr(equals + 1));
            if (!EqualsIgnoringCase(key, "step")) {
                error = refusal(lineNumber, kUnknownOption, std::string(key));
                return false;
            }
            if (!parseStep(value, defaultStep)) {
                error = refusal(lineNumber, kBadStep, std::string(value));
                return false;
            }
            continue;
        }
        const std::vector<std::string_view> fields = splitFields(line);
        // The first line that is not blank, a comment or an option is the header. Each field must
        // name a known column exactly once, in any order and any case; columns records the field
        // position of each name.
        if (!header) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const auto known =
                    std::find_if(kColumnNames.begin(), kColumnNames.end(), [&](const char* name) {
                        return EqualsIgnoringCase(fields[i], name);
                    });
                if (known == kColumnNames.end()) {
                    error = refusal(lineNumber, kUnknownColumn, std::string(fields[i]));
                    return false;
                }
                auto& column = columns[static_cast<std::size_t>(known - kColumnNames.begin())];
                if (column) {
                    error = refusal(lineNumber, kColumnTwice, std::string(fields[i]));
                    return false;
                }
                column = i;
            }
            // time, Iw and Ib are required, R and X come together or not at all, and U and step
            // are optional.
            if (!columns[kTime] || !columns[kIw] || !columns[kIb]) {
                error = refusal(lineNumber, kNoHeader);
                return false;
            }
            if (columns[kR].has_value() != columns[kX].has_value()) {
                error = refusal(lineNumber, kLineHalf);
                return false;
            }
            // hasLine and hasNominal tell the player which inputs besides the load the profile
            // drives.
            parsed.hasLine = columns[kR].has_value();
            parsed.hasNominal = columns[kU].has_value();
            fieldCount = fields.size();
            header = true;
            continue;
        }
        // Every data row needs exactly as many fields as the header: a header of three columns
        // refuses a row of four, with 4 and 3 as the words of the message.
        if (fields.size() != fieldCount) {
            error = refusal(lineNumber, kFieldCount, std::to_string(fields.size()),
                            std::to_string(fieldCount));
            return false;
        }
        // Checked before the row is parsed, so row 100001 is refused; the message names both
        // limits, as a file too large in bytes does.
        if (parsed.rows.size() == kMaxProfileRows) {
            error = refusal(lineNumber, kTooLarge, std::to_string(kMaxProfileBytes),
                            std::to_string(kMaxProfileRows));
            return false;
        }
        ProfileRow row;
        row.fileLine = lineNumber;
        row.step = defaultStep;
        const std::string_view time = fields[*columns[kTime]];
        if (!parseTime(time, row.timeMs)) {
            error = refusal(lineNumber, kBadTime, std::string(time));
            return false;
        }
        // Times must rise strictly; an equal time would give ProfileValuesAt a zero divisor when
        // it interpolates between two rows.
        if (!parsed.rows.empty() && row.timeMs <= parsed.rows.back().timeMs) {
            error = refusal(lineNumber, kTimeNotAfter, std::string(time));
            return false;
        }
        // Pairs each numeric column with the row field it fills; columns the header lacks are
        // skipped, and their fields stay 0.
        const std::array<std::pair<Column, double*>, 5> numbers{
            {{kIw, &row.iw}, {kIb, &row.ib}, {kR, &row.r}, {kX, &row.x}, {kU, &row.nominal}}};
        for (const auto& [column, value] : numbers) {
            if (!columns[column]) {
                continue;
            }
            const std::string_view field = fields[*columns[column]];
            if (!parseNumber(field, *value)) {
                error = refusal(lineNumber, kNotANumber, std::string(field), kColumnNames[column]);
                return false;
            }
            // Iw, R and X may not be negative; Ib may be, and U must be strictly positive.
            if (column != kIb && column != kU && *value < 0) {
                error = refusal(lineNumber, kNegative, kColumnNames[column]);
                return false;
            }
            if (column == kU && *value <= 0) {
                error = refusal(lineNumber, kNominalNotPositive);
                return false;
            }
        }
        // An empty step field keeps the default step instead of failing.
        if (columns[kStep] && !fields[*columns[kStep]].empty() &&
            !parseStep(fields[*columns[kStep]], row.step)) {
            error = refusal(lineNumber, kBadStep, std::string(fields[*columns[kStep]]));
            return false;
        }
        parsed.rows.push_back(row);
    }
    // A text with no header held only blanks, comments or options; a header without rows is
    // refused too. Both are refusals of the file as a whole.
    if (!header) {
        error = refusal(0, kNoHeader);
        return false;
    }
    if (parsed.rows.empty()) {
        error = refusal(0, kNoRows);
        return false;
    }
    profile = std::move(parsed);
    return true;
}

// Checks the file's type and size before opening it, so a directory, a missing file or one larger
// than kMaxProfileBytes is refused without being read.
bool ReadLoadProfile(const std::string& path, LoadProfile& profile, ProfileError& error) {
    std::error_code failure;
    const auto status = std::filesystem::status(path, failure);
    if (failure || !std::filesystem::is_regular_file(status)) {
        error = refusal(0, kCannotRead);
        return false;
    }
    const auto size = std::filesystem::file_size(path, failure);
    if (failure) {
        error = refusal(0, kCannotRead);
        return false;
    }
    if (size > kMaxProfileBytes) {
        error = refusal(0, kTooLarge, std::to_string(kMaxProfileBytes),
                        std::to_string(kMaxProfileRows));
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file at once in binary mode, so the byte count matches file_size and \r
    // bytes reach trim; a short read fails the stream and counts as unreadable.
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!file || !file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        error = refusal(0, kCannotRead);
        return false;
    }
    // Set before parsing because ParseLoadProfile copies the name into the profile it builds.
    profile.name = std::filesystem::path(path).filename().string();
    return ParseLoadProfile(text, profile, error);
}

// Fills %1 and %2 of the reason first, then puts the reason into one of two frames: text 8001 with
// the path, the line and the reason when a line is known, otherwise 8003 with the path and the
// reason.
std::string ProfileErrorText(const std::string& path, const ProfileError& error) {
    const std::string reason =
        FormatText(GetString(error.reason, kGroup), {error.first, error.second});
    return error.line > 0
               ? FormatText(GetString(8001, kGroup), {path, std::to_string(error.line), reason})
               : FormatText(GetString(8003, kGroup), {path, reason});
}

bool LoadLoadProfile(const std::string& path, LoadProfile& profile, MessageOwner owner) {
    ProfileError error;
    if (ReadLoadProfile(path, profile, error)) {
        return true;
    }
    ShowStop(owner, ProfileErrorText(path, error));
    return false;
}

// upper_bound finds the first row strictly after the time, and the row before it is in force. With
// rows at 0 and 10000 ms, 10000 gives the second row exactly, and a time before the first row
// gives none.
std::optional<ProfileValues> ProfileValuesAt(const LoadProfile& profile,
                                             std::int64_t sinceStartMs) {
    const auto after =
        std::upper_bound(profile.rows.begin(), profile.rows.end(), sinceStartMs,
                         [](std::int64_t at, const ProfileRow& row) { return at < row.timeMs; });
    if (after == profile.rows.begin()) {
        return std::nullopt;
    }
    const ProfileRow& row = *(after - 1);
    ProfileValues values{row.iw, row.ib, row.r, row.x, row.nominal};
    // Only a linear row that has a following row interpolates: at 2500 ms between Iw 100 at 0 and
    // Iw 200 at 10000, f = 0.25 and Iw = 125. The last row holds its values whatever its step.
    if (row.step == ProfileStep::Linear && after != profile.rows.end()) {
        const ProfileRow& next = *after;
        const double f = static_cast<double>(sinceStartMs - row.timeMs) /
                         static_cast<double>(next.timeMs - row.timeMs);
        const auto between = [f](double a, double b) { return a + (b - a) * f; };
        values = {between(row.iw, next.iw), between(row.ib, next.ib), between(row.r, next.r),
                  between(row.x, next.x), between(row.nominal, next.nominal)};
    }
    return values;
}

// --- ProfilePlayer -----------------------------------------------------------------------

ProfilePlayer::ProfilePlayer(Simulation& simulation, Perform perform)
    : m_simulation(simulation), m_perform(std::move(perform)) {}

// Asks the kernel to forget every timer aimed at this target before the player goes away.
ProfilePlayer::~ProfilePlayer() {
    m_simulation.kernel().forgetTimers(*this);
}

// Times count from the kernel's present instant; overrides and typed instants are cleared, and arm
// schedules the first row.
void ProfilePlayer::start(LoadProfile profile) {
    m_profile = std::move(profile);
    m_active = true;
    m_next = 0;
    m_start = m_simulation.kernel().now();
    m_overridden = {};
    m_typedAt = {};
    arm();
}

// m_written is reset neither here nor in start: reachRow sets the entry of each driven input
// before any glide compares against it.
void ProfilePlayer::stop() {
    m_simulation.kernel().killTimer(*this, kTimerId);
    m_active = false;
    m_profile = {};
    m_next = 0;
    m_overridden = {};
    m_typedAt = {};
}

const ProfileRow* ProfilePlayer::nextRow() const {
    return m_active && m_next < m_profile.rows.size() ? &m_profile.rows[m_next] : nullptr;
}

// Ignored while no profile plays. The override keeps glide away from the input, and the instant
// lets reachRow recognise a hand at the row's own time.
void ProfilePlayer::typed(ProfileInput input) {
    if (!m_active) {
        return;
    }
    m_overridden[index(input)] = true;
    m_typedAt[index(input)] = m_simulation.kernel().now();
}

// Load and Line read values 1 and 2 of their panel's model; Nominal has one value, paired with 0
// so that all three inputs compare as pairs with m_written.
std::pair<double, double> ProfilePlayer::current(ProfileInput input) const {
    switch (input) {
    case ProfileInput::Load:
        return {m_simulation.loadPanel().model().value(1),
                m_simulation.loadPanel().model().value(2)};
    case ProfileInput::Line:
        return {m_simulation.linePanel().model().value(1),
                m_simulation.linePanel().model().value(2)};
    case ProfileInput::Nominal:
        break;
    }
    return {Globals().nominalVoltage(), 0.0};
}

// Builds a timeline action timed from the profile's start: load and line as shortest-number texts,
// as if typed into the panel, and nominal as a number.
void ProfilePlayer::write(ProfileInput input, const ProfileValues& values, bool glide) {
    Action action;
    action.timeMs = m_simulation.kernel().now() - m_start;
    switch (input) {
    case ProfileInput::Load:
        action.kind = Action::Kind::Load;
        action.first = ShortestNumberText(values.iw);
        action.second = ShortestNumberText(values.ib);
        break;
    case ProfileInput::Line:
        action.kind = Action::Kind::Line;
        action.first = ShortestNumberText(values.r);
        action.second = ShortestNumberText(values.x);
        break;
    case ProfileInput::Nominal:
        action.kind = Action::Kind::Nominal;
        action.number = values.nominal;
        break;
    }
    m_perform(action, glide);
    // As the panel took it (clamped to its scale, say): what a hand changes differs from this.
    m_written[index(input)] = current(input);
}

// Writes the row's exact values to each driven input, nominal first, and clears any override, so a
// value typed by hand lasts only until the next row.
void ProfilePlayer::reachRow(const ProfileRow& row) {
    const ProfileValues values{row.iw, row.ib, row.r, row.x, row.nominal};
    const EventKernel::Ms now = m_simulation.kernel().now();
    for (ProfileInput input : {ProfileInput::Nominal, ProfileInput::Load, ProfileInput::Line}) {
        const std::size_t i = index(input);
        if ((input == ProfileInput::Line && !m_profile.hasLine) ||
            (input == ProfileInput::Nominal && !m_profile.hasNominal)) {
            continue;
        }
        // Typed at the row's own instant: the hand came after the row, and holds until the next.
        if (m_typedAt[i] == now) {
            // The override set by typed stays in place, and NaN keeps m_written from matching
            // anything the panel holds.
            m_written[i] = {std::numeric_limits<double>::quiet_NaN(), 0.0};
            continue;
        }
        m_overridden[i] = false;
        write(input, values, false);
    }
}

namespace {

// What a glide step writes: the interpolated values to a tenth of an ampere, a thousandth of an
// ohm and a whole volt. Finer steps move the voltage by nothing a display shows, yet each would
// cost the plant a full solve at every tick; a step that leaves the rounded values as they are is
// not carried out. The rows themselves are written exactly as the file gives them.
ProfileValues glideStep(const ProfileValues& values) {
    // Iw 123.456 becomes 123.5, R 0.12345 becomes 0.123, and U 229.6 becomes 230.
    const auto round = [](double value, double per) { return std::round(value * per) / per; };
    return {round(values.iw, 10), round(values.ib, 10), round(values.r, 1000),
            round(values.x, 1000), round(values.nominal, 1)};
}

// Gives the pair an input compares as, in the same shape that current returns.
std::pair<double, double> panelValues(ProfileInput input, const ProfileValues& values) {
    switch (input) {
    case ProfileInput::Load:
        return {values.iw, values.ib};
    case ProfileInput::Line:
        return {values.r, values.x};
    case ProfileInput::Nominal:
        break;
    }
    return {values.nominal, 0.0};
}

} // namespace

// Runs between the rows of a linear step: computes the exact values at the present instant, rounds
// them, and writes only to inputs that are driven, not overridden, unchanged by a hand since the
// last write, and actually moved by the rounding.
void ProfilePlayer::glide() {
    const EventKernel::Ms now = m_simulation.kernel().now();
    // Before the first row there is nothing to write.
    const std::optional<ProfileValues> exact = ProfileValuesAt(m_profile, now - m_start);
    if (!exact) {
        return;
    }
    const std::optional<ProfileValues> values = glideStep(*exact);
    for (ProfileInput input : {ProfileInput::Nominal, ProfileInput::Load, ProfileInput::Line}) {
        const std::size_t i = index(input);
        if ((input == ProfileInput::Line && !m_profile.hasLine) ||
            (input == ProfileInput::Nominal && !m_profile.hasNominal) || m_overridden[i]) {
            continue;
        }
        // A hand's change shows as a difference between what the panel holds and what the last
        // write left there, clamping included: the profile wrote (100, -20), and the panel now
        // shows (90, -20).
        if (current(input) != m_written[i]) {
            m_overridden[i] = true; // typed into the panel since the profile's last step
            continue;
        }
        // Compared after rounding: when Iw moves 0.03 A per step, most steps round to the same
        // tenth and write nothing.
        if (panelValues(input, *values) == m_written[i]) {
            continue; // the step is smaller than what the panels resolve
        }
        // The next row's values are the row's to write: reached early by the rounding, the row
        // would find nothing to change, and the log would miss it.
        if (m_next < m_profile.rows.size()) {
            const ProfileRow& row = m_profile.rows[m_next];
            const ProfileValues target{row.iw, row.ib, row.r, row.x, row.nominal};
            if (panelValues(input, *values) == panelValues(input, target)) {
                continue;
            }
        }
        write(input, *values, true);
    }
}

// Moves m_next past every row whose time has come, and there may be several when the clock jumped;
// a call that reaches no row is a glide step.
void ProfilePlayer::timer(int id) {
    if (id != kTimerId || !m_active) {
        return;
    }
    const EventKernel::Ms elapsed = m_simulation.kernel().now() - m_start;
    bool reached = false;
    while (m_next < m_profile.rows.size() && m_profile.rows[m_next].timeMs <= elapsed) {
        ++m_next;
        reached = true;
    }
    if (reached) {
        // Only the latest row reached is written: rows at 1000 and 2000 ms, both due at 2500,
        // write only the second.
        reachRow(m_profile.rows[m_next - 1]);
    } else {
        glide();
    }
    arm();
}

// Keeps one one-shot timer: at the next row's time, or sooner at the next multiple of kGlideStepMs
// after the start while the row in force is linear; none once every row is reached.
void ProfilePlayer::arm() {
    EventKernel& kernel = m_simulation.kernel();
    if (!m_active || m_next >= m_profile.rows.size()) {
        kernel.killTimer(*this, kTimerId);
        return;
    }
    // With the next row at 10000 ms, 2500 ms elapsed and a linear row in force, the delay is 800 -
    // 2500 % 800 = 700, so the timer falls due at 3200, on the grid. At exactly 3200 the delay is
    // a full 800.
    const EventKernel::Ms elapsed = kernel.now() - m_start;
    EventKernel::Ms delay = m_profile.rows[m_next].timeMs - elapsed;
    if (m_next > 0 && m_profile.rows[m_next - 1].step == ProfileStep::Linear) {
        // On the grid of the start, which is the ticks' when the profile starts on a tick.
        delay = std::min(delay, kGlideStepMs - elapsed % kGlideStepMs);
    }
    // An overdue row gives a negative delay, which becomes 0; the other duration passed to
    // setTimer is kept at 1 or more.
    delay = std::max<EventKernel::Ms>(0, delay);
    kernel.setTimer(*this, kTimerId, std::max<EventKernel::Ms>(1, delay), false, kTimerPriority,
                    delay);
}

// Empty while no profile is active. With a next row, text 8022 names the profile, the row's
// simulated time (start plus the row's time) and its Iw and Ib; after the last row, 8023 names
// only the profile. Note 8024 is added only while a next row exists and the load is overridden.
std::string ProfileStatusText(const ProfilePlayer& player) {
    if (!player.active()) {
        return {};
    }
    const std::string& name = player.profile().name;
    const ProfileRow* next = player.nextRow();
    std::string text =
        next == nullptr ? FormatText(GetString(8023, kGroup), {name})
                        : FormatText(GetString(8022, kGroup),
                                     {name, SimulatedTimeText(player.startedAt() + next->timeMs),
                                      ShortestNumberText(next->iw), ShortestNumberText(next->ib)});
    if (next != nullptr && player.overridden(ProfileInput::Load)) {
        text += std::string(" (") + GetString(8024, kGroup) + ")";
    }
    return text;
}

} // namespace kelvra::scenario
