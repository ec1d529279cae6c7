// SPDX-License-Identifier: MIT
// The lesson and exercise pages of the help state numbers a trainee will see. Each page names
// the kelvra-sim run it was written from, and marks each number it states; this test makes the
// run and compares every marked number of both help languages with it, so a change to the engine
// or to a lesson file that moves a number shows up here rather than in front of a class.
//
// In a page:
//   <!-- kelvra-check: ARGUMENTS -->   kelvra-sim's arguments (paths from the source tree's root)
//   <span class="num" data-check="WHAT">NUMBER</span>
// WHAT is one of
//   tap:U@T  unetz@T  unetzV@T  uv@T  uvV@T  iv@T  i:U@T  sv@T  prog:U@T
//       the value in the last CSV row at or before T seconds: a tap position, the busbar or load
//       voltage in % of the nominal voltage (…V: in volts), the load current or unit U's current
//       in A, the supervisor's verdict code, unit U's parallel program code;
//   t:EVENT[:U][>B][#N][-OFF][@FROM]
//       the time in seconds, less OFF, of the N-th (default 1st) event EVENT of the events file
//       for unit U whose second number is B (written &gt; or >) (a tap event's new position, a
//       program's new code);
//   n:EVENT[:U][>B][@FROM]  (@FROM also narrows t: to events from FROM seconds on)
//       how many such events there were (from FROM seconds on).
// A number may differ from the run by half a unit of its last written digit; a time also by the
// 0.8 s tick. A trailing ~TOL in WHAT sets a wider tolerance.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kelvra {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == separator) {
        fields.emplace_back();
    }
    return fields;
}

// Units are labelled A to G, I, J, K: there is no H.
int unitOf(const std::string& letter) {
    static const std::string kLetters = "ABCDEFGIJK";
    const auto at = kLetters.find(letter);
    return letter.size() == 1 && at != std::string::npos ? static_cast<int>(at) : -1;
}

struct Event {
    double seconds = 0;
    std::string kind;
    int unit = -1;
    double a = 0;
    double b = 0;
};

struct SimRun {
    bool ok = false;
    std::string failure;
    std::vector<std::vector<double>> rows;
    std::vector<Event> events;
    double nominal = 20000.0;
};

SimRun runSim(const std::string& arguments) {
    SimRun run;
    test::TempDir dir;
    const std::string csv = dir.file("run.csv");
    const std::string events = dir.file("events.csv");
    const std::string command = "cd " KELVRA_SOURCE_DIR " && " KELVRA_SIM_PATH " " + arguments +
                                " --csv " + csv + " --events " + events + " 2>" +
                                dir.file("err.txt");
    const int raw = std::system(command.c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
        run.failure = "kelvra-sim " + arguments + " failed: " + slurp(dir.file("err.txt"));
        return run;
    }
    std::istringstream table(slurp(csv));
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::vector<double> row;
        for (const std::string& field : split(line, ',')) {
            row.push_back(field.empty() ? NAN : std::stod(field));
        }
        run.rows.push_back(row);
    }
    // The events file: counters, an empty line, then the log with its own header.
    std::istringstream log(slurp(events));
    bool inLog = false;
    while (std::getline(log, line)) {
        if (line.rfind("t_ms,event", 0) == 0) {
            inLog = true;
            continue;
        }
        if (!inLog || line.empty()) {
            continue;
        }
        const std::vector<std::string> f = split(line, ',');
        Event event;
        event.seconds = std::stod(f.at(0)) / 1000.0;
        event.kind = f.at(1);
        event.unit = f.at(2).empty() ? -1 : std::stoi(f.at(2));
        event.a = std::stod(f.at(3));
        event.b = std::stod(f.at(4));
        if (event.kind == "nominal") {
            run.nominal = event.b;
        }
        run.events.push_back(event);
    }
    run.ok = !run.rows.empty();
    if (!run.ok) {
        run.failure = "kelvra-sim " + arguments + " wrote no rows";
    }
    return run;
}

// A number as a page writes it: German decimal comma, Unicode minus, no thousands separators.
std::optional<double> pageNumber(std::string text, int* decimals) {
    const std::string minus = "\xE2\x88\x92";
    for (auto at = text.find(minus); at != std::string::npos; at = text.find(minus)) {
        text.replace(at, minus.size(), "-");
    }
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    static const std::regex kNumber(R"(^\s*([+-]?\d+(?:\.(\d+))?)\s*$)");
    std::smatch match;
    if (!std::regex_match(text, match, kNumber)) {
        return std::nullopt;
    }
    *decimals = static_cast<int>(match[2].length());
    return std::stod(match[1]);
}

struct Mark {
    std::string what;
    std::string text;
    int line = 0;
};

struct Page {
    std::string arguments;
    std::vector<Mark> marks;
};

Page readPage(const fs::path& path) {
    const std::string html = slurp(path);
    Page page;
    static const std::regex kCheck(R"(<!--\s*kelvra-check:\s*([\s\S]*?)\s*-->)");
    std::smatch match;
    if (std::regex_search(html, match, kCheck)) {
        page.arguments = match[1];
        std::replace(page.arguments.begin(), page.arguments.end(), '\n', ' ');
    }
    static const std::regex kMark(R"re(<span class="num" data-check="([^"]*)">([^<]*)</span>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kMark);
         it != std::sregex_iterator(); ++it) {
        const auto before = html.begin() + (*it).position(0);
        const int line = 1 + static_cast<int>(std::count(html.begin(), before, '\n'));
        std::string what = (*it)[1];
        for (auto at = what.find("&gt;"); at != std::string::npos; at = what.find("&gt;")) {
            what.replace(at, 4, ">");
        }
        page.marks.push_back({what, (*it)[2], line});
    }
    return page;
}

// What a mark asks of the run: the value, and whether it is a time (which may also be off by
// the tick), or a failure text.
struct Value {
    std::optional<double> value;
    bool isTime = false;
    std::string failure;
};

constexpr std::size_t kUnetz = 2, kUv = 3, kIv = 4, kSvCode = 6;
std::size_t unitColumn(int unit, std::size_t offset) {
    return 7 + 7 * static_cast<std::size_t>(unit) + offset;
}

Value evaluate(const SimRun& run, const std::string& what) {
    Value out;
    static const std::regex kAt(
        R"(^(tap|unetz|unetzV|uv|uvV|iv|i|sv|prog)(?::([A-K]))?@([\d.]+)$)");
    static const std::regex kEvent(
        R"(^(t|n):([a-z_]+)(?::([A-K]))?(?:>(-?[\d.]+))?(?:#(\d+))?(?:-([\d.]+))?(?:@([\d.]+))?$)");
    std::smatch m;
    if (std::regex_match(what, m, kAt)) {
        const std::string kind = m[1];
        const int unit = m[2].matched ? unitOf(m[2]) : -1;
        const double seconds = std::stod(m[3]);
        const std::vector<double>* row = nullptr;
        for (const auto& r : run.rows) {
            if (r[0] <= seconds * 1000.0 + 0.5) {
                row = &r;
            }
        }
        if (row == nullptr) {
            out.failure = "no row at or before " + std::string(m[3]) + " s";
            return out;
        }
        const bool needsUnit = kind == "tap" || kind == "i" || kind == "prog";
        if (needsUnit != (unit >= 0)) {
            out.failure = "a unit is named where none belongs, or missing";
            return out;
        }
        const double percent = 100.0 / run.nominal;
        if (kind == "tap") {
            out.value = (*row)[unitColumn(unit, 0)];
        } else if (kind == "i") {
            out.value = (*row)[unitColumn(unit, 3)] * 1000.0;
        } else if (kind == "prog") {
            out.value = (*row)[unitColumn(unit, 6)];
        } else if (kind == "unetz") {
            out.value = (*row)[kUnetz] * percent;
        } else if (kind == "unetzV") {
            out.value = (*row)[kUnetz];
        } else if (kind == "uv") {
            out.value = (*row)[kUv] * percent;
        } else if (kind == "uvV") {
            out.value = (*row)[kUv];
        } else if (kind == "iv") {
            out.value = (*row)[kIv];
        } else {
            out.value = (*row)[kSvCode];
        }
        return out;
    }
    if (std::regex_match(what, m, kEvent)) {
        const bool time = m[1] == "t";
        const std::string kind = m[2];
        const int unit = m[3].matched ? unitOf(m[3]) : -1;
        const bool withB = m[4].matched;
        const double b = withB ? std::stod(m[4]) : 0.0;
        const int nth = m[5].matched ? std::stoi(m[5]) : 1;
        const double offset = m[6].matched ? std::stod(m[6]) : 0.0;
        const double from = m[7].matched ? std::stod(m[7]) : 0.0;
        int seen = 0;
        for (const Event& e : run.events) {
            if (e.kind != kind || (unit >= 0 && e.unit != unit) ||
                (withB && std::abs(e.b - b) > 1e-9) || e.seconds < from) {
                continue;
            }
            ++seen;
            if (time && seen == nth) {
                out.value = e.seconds - offset;
                out.isTime = true;
                return out;
            }
        }
        if (time) {
            out.failure = "the run has no such event";
        } else {
            out.value = seen;
        }
        return out;
    }
    out.failure = "not a check this test knows";
    return out;
}

// The pages that carry checks: every lesson and every step-by-step exercise, in both languages.
std::vector<std::string> checkedPages() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(KELVRA_HELP_DIR) / "uk")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("LESSON_", 0) == 0 || name.rfind("STEPS_", 0) == 0) {
            names.insert(name);
        }
    }
    return {names.begin(), names.end()};
}

const char* const kLanguages[] = {"de", "uk"};

class LessonPage : public ::testing::TestWithParam<std::string> {};

// Every number a page marks is what kelvra-sim shows for the page's run.
TEST_P(LessonPage, EveryMarkedNumberIsWhatTheRunShows) {
    std::map<std::string, SimRun> runs;
    for (const char* language : kLanguages) {
        const fs::path path = fs::path(KELVRA_HELP_DIR) / language / GetParam();
        SCOPED_TRACE(path.string());
        const Page page = readPage(path);
        ASSERT_FALSE(page.arguments.empty()) << "the page names no kelvra-check run";
        ASSERT_FALSE(page.marks.empty()) << "the page marks no number";
        auto found = runs.find(page.arguments);
        if (found == runs.end()) {
            found = runs.emplace(page.arguments, runSim(page.arguments)).first;
        }
        const SimRun& run = found->second;
        ASSERT_TRUE(run.ok) << run.failure;
        for (const Mark& mark : page.marks) {
            SCOPED_TRACE("line " + std::to_string(mark.line) + ": " + mark.what + " = " +
                         mark.text);
            std::string what = mark.what;
            std::optional<double> tolerance;
            if (const auto tilde = what.find('~'); tilde != std::string::npos) {
                tolerance = std::stod(what.substr(tilde + 1));
                what.erase(tilde);
            }
            int decimals = 0;
            const std::optional<double> stated = pageNumber(mark.text, &decimals);
            ASSERT_TRUE(stated.has_value()) << "the marked text is not a number";
            const Value actual = evaluate(run, what);
            ASSERT_TRUE(actual.value.has_value()) << actual.failure;
            double allowed = 0.5 * std::pow(10.0, -decimals) + 1e-9;
            if (actual.isTime) {
                allowed = std::max(allowed, 0.8);
            }
            if (tolerance) {
                allowed = std::max(allowed, *tolerance);
            }
            EXPECT_NEAR(*stated, *actual.value, allowed);
        }
    }
}

// The two languages tell the same story: the same run, the same numbers checked.
TEST_P(LessonPage, BothLanguagesCheckTheSameNumbers) {
    std::vector<Page> pages;
    for (const char* language : kLanguages) {
        pages.push_back(readPage(fs::path(KELVRA_HELP_DIR) / language / GetParam()));
    }
    EXPECT_EQ(pages[0].arguments, pages[1].arguments);
    std::multiset<std::string> de, uk;
    for (const Mark& mark : pages[0].marks) {
        de.insert(mark.what);
    }
    for (const Mark& mark : pages[1].marks) {
        uk.insert(mark.what);
    }
    EXPECT_EQ(de, uk);
}

INSTANTIATE_TEST_SUITE_P(Help, LessonPage, ::testing::ValuesIn(checkedPages()),
                         [](const auto& info) {
                             std::string name = info.param.substr(0, info.param.find('.'));
                             return name;
                         });

// The checker itself: what it reads from a page and from a run, and what it refuses.
TEST(LessonPageChecker, ReadsNumbersAsThePagesWriteThem) {
    struct Case {
        const char* text;
        std::optional<double> value;
        int decimals;
    };
    const Case cases[] = {
        {"99,5", 99.5, 1},
        {"99.5", 99.5, 1},
        {"\xE2\x88\x92"
         "150",
         -150.0, 0},
        {" 24 ", 24.0, 0},
        {"19867", 19867, 0},
        {"about 5", std::nullopt, 0},
        {"1,2,3", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int decimals = -1;
        const std::optional<double> value = pageNumber(c.text, &decimals);
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value);
            EXPECT_EQ(decimals, c.decimals);
        }
    }
}

TEST(LessonPageChecker, EvaluatesRowsAndEvents) {
    SimRun run;
    run.ok = true;
    std::vector<double> row(77, NAN);
    row[0] = 800;
    row[kUnetz] = 18620;
    row[kUv] = 18000;
    row[kSvCode] = 2;
    row[unitColumn(1, 0)] = 3;
    row[unitColumn(1, 3)] = 0.1218;
    run.rows.push_back(row);
    row[0] = 1600;
    row[unitColumn(1, 0)] = 4;
    run.rows.push_back(row);
    run.events = {{11.0, "raise", 0, 17, 0},
                  {11.2, "tap", 0, 0, 1},
                  {13.6, "tap", 0, 1, 2},
                  {14.0, "tap", 1, 0, 1}};
    struct Case {
        const char* what;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"tap:B@1.5", 3.0},
        {"tap:B@1.6", 4.0},
        {"tap:B@99", 4.0},
        {"unetz@1", 93.1},
        {"unetzV@1", 18620.0},
        {"uv@1", 90.0},
        {"i:B@1", 121.8},
        {"sv@1", 2.0},
        {"t:tap:A", 11.2},
        {"t:tap:A#2", 13.6},
        {"t:tap:A>2-10", 3.6},
        {"t:tap:B", 14.0},
        {"n:tap", 3.0},
        {"n:tap:A", 2.0},
        {"n:tap:A@12", 1.0},
        {"tap:B@0.5", std::nullopt},
        {"tap@1", std::nullopt},
        {"unetz:A@1", std::nullopt},
        {"t:tap:C", std::nullopt},
        {"volts@1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Value value = evaluate(run, c.what);
        ASSERT_EQ(value.value.has_value(), c.value.has_value()) << value.failure;
        if (value.value) {
            EXPECT_NEAR(*value.value, *c.value, 1e-9);
        }
    }
}

} // namespace
} // namespace kelvra
