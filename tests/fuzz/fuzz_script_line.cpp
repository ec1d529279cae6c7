// SPDX-License-Identifier: MIT
// Install-script lines: the tokenizer and the whole-number reader on every line, then the
// interpreter running the lines as a script until it stands still.
//
// The input is the script, one line per newline-separated piece. The interpreter copies files
// and writes menu entries, so everything it may touch is kept inside a scratch folder: the
// harness starts the script with a source and a destination there, points HOME, the XDG folders
// and "programfiles" there, answers the path dialog with the folder offered, puts the scratch
// folder in front of the path of every SetDestPath and SetSourcePath line, and refuses inputs
// with ".." (which could climb out of it).
//
// What must hold: the tokens of a line are its non-empty pieces between delimiters, in order;
// the number reader agrees with strtoll; the interpreter runs its bounded number of ticks
// without a crash and leaves every file of the medium as it was.

#include "setup/script_interpreter.h"
#include "setup/setup_texts.h"
#include "setup/string_tokenizer.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace kelvra::fuzz;

constexpr std::size_t kLineBuffer = 256; // the interpreter's line buffer
constexpr int kTickLimit = 400;

// The frame of the installer: the path dialog takes what it offers, the rest only records.
class Frame final : public setup::InstallerFrame {
public:
    bool askDestPath(std::string&) override { return true; }
    void showCopyProgress() override { m_progress = true; }
    void hideCopyProgress() override { m_progress = false; }
    bool isCopyProgressShown() const override { return m_progress; }
    void setCopyProgress(int) override {}
    void quitApplication() override {}

private:
    bool m_progress = false;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

// Removes every spelling of a variable that the installer looks up without regard to case.
void unsetIgnoringCase(const char* name) {
    std::vector<std::string> found;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const std::size_t equals = variable.find('=');
        if (equals != std::string_view::npos &&
            equalsIgnoringCase(variable.substr(0, equals), name)) {
            found.emplace_back(variable.substr(0, equals));
        }
    }
    for (const std::string& variable : found) {
        unsetenv(variable.c_str());
    }
}

struct Fixture {
    Fixture() {
        installQuietSink();
        setup::setTextProduct(3);
        // A script line holds at most 255 characters: the scratch folder's path leaves room for
        // the fuzzed part of a path.
        require(root.string().size() < 120, "the scratch folder's path is too long");
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "xdg-config").c_str(), 1);
        unsetIgnoringCase("programfiles");
        setenv("programfiles", (root.string() + "/programs/").c_str(), 1);
    }

    // The medium, laid anew for every input.
    void reset() const {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
            fs::remove_all(entry.path(), ignored);
        }
        for (const auto& [name, content] : medium) {
            fs::create_directories((root / name).parent_path());
            writeFile(root / name, content);
        }
    }

    // An installer only reads its medium, whatever else the script says.
    void checkMedium() const {
        for (const auto& [name, content] : medium) {
            require(readFile(root / name) == content, "the script changed the medium's " + name);
        }
    }

    const fs::path root = scratchDir();
    const std::vector<std::pair<std::string, std::string>> medium = {
        {"medium/KELVRA.INI", "[Internals]\r\nLanguage=1\r\n"},
        {"medium/kelvra", std::string(5000, 'k')},
        {"medium/HTMLHelp/de/index.htm", "<html>de</html>\n"},
        {"medium/HTMLHelp/uk/index.htm", "<html>uk</html>\n"},
    };
};

// Checks the tokenizer on one line against the pieces between delimiters.
void checkTokens(const std::string& line, const char* delimiters) {
    char buffer[kLineBuffer] = {};
    setup::StringTokenizer tokenizer;
    tokenizer.setBuffer(buffer, sizeof buffer);
    if (!tokenizer.start(line.c_str(), delimiters)) {
        require(line.empty() || line[0] == '\0', "the tokenizer refused a line");
        return;
    }
    const std::string text = line.substr(0, std::min(std::strlen(line.c_str()), kLineBuffer - 1));
    std::vector<std::string> expected;
    std::string piece;
    for (char c : text) {
        if (std::strchr(delimiters, c) != nullptr) {
            if (!piece.empty()) {
                expected.push_back(piece);
            }
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) {
        expected.push_back(piece);
    }
    std::size_t n = 0;
    for (const char* token = tokenizer.next(); token != nullptr; token = tokenizer.next()) {
        require(token >= buffer && token < buffer + sizeof buffer, "a token outside the buffer");
        require(n < expected.size() && expected[n] == token,
                "token " + std::to_string(n) + " of '" + text + "' is '" + token + "'");
        ++n;
    }
    require(n == expected.size(), "the tokenizer lost a token of '" + text + "'");
}

void checkWholeNumber(const std::string& text) {
    std::int32_t value = 12345;
    const int status = setup::readWholeNumber(text.c_str(), value);
    const std::size_t length = std::strlen(text.c_str());
    if (length == 0 || length >= 50) {
        require(status == -1 && value == 12345, "an empty or long text was read");
        return;
    }
    const std::string cut = text.substr(0, length);
    const std::size_t begin = cut.find_first_not_of(' ');
    const std::size_t end = cut.find(' ', begin);
    const std::string word =
        begin == std::string::npos ? std::string() : cut.substr(begin, end - begin);
    errno = 0;
    char* stop = nullptr;
    const long long expected = std::strtoll(word.c_str(), &stop, 10);
    const bool whole = !word.empty() && *stop == '\0' && errno != ERANGE && expected >= INT32_MIN &&
                       expected <= INT32_MAX;
    require(status == (whole ? 1 : -2),
            "readWholeNumber('" + text + "') gave " + std::to_string(status));
    require(value == (whole ? expected : 0), "readWholeNumber's value is off");
}

// The line with the scratch folder put in front of the path of SetSourcePath, and its dest/
// folder in front of the path of SetDestPath; false when that does not fit into the
// interpreter's buffer. A destination never reaches the medium: what a script copies into its
// destination under other names is the copy it asked for, so a script naming the medium as its
// destination could rewrite it on purpose. A file copied onto itself is still met here (a source
// inside dest/), and the copy jobs' own tests show it is left alone.
bool confine(std::string& line, const std::string& root) {
    char buffer[kLineBuffer] = {};
    setup::StringTokenizer tokenizer;
    tokenizer.setBuffer(buffer, sizeof buffer);
    if (line.empty() || !tokenizer.start(line.c_str(), "|")) {
        return true;
    }
    const char* command = tokenizer.next();
    if (command == nullptr || (!equalsIgnoringCase(command, "SetDestPath") &&
                               !equalsIgnoringCase(command, "SetSourcePath"))) {
        return true;
    }
    const std::size_t commandEnd =
        static_cast<std::size_t>(command - buffer) + std::strlen(command);
    std::string rest = line.substr(std::min(commandEnd, line.size()));
    rest.erase(0, rest.find_first_not_of('|'));
    if (rest.empty() || rest[0] == '\0') {
        return true; // no path: the interpreter reports the missing argument
    }
    const bool destination = equalsIgnoringCase(command, "SetDestPath");
    line = line.substr(0, commandEnd) + "|" + root + (destination ? "/dest/" : "/") + rest;
    return line.size() < kLineBuffer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Fixture fixture;
    const std::string_view input = asText(data, size);

    std::vector<std::string> lines = splitAt(input, "\n");
    for (const std::string& line : lines) {
        checkTokens(line, "|");
        checkTokens(line, " |\t");
        checkWholeNumber(line);
    }

    if (input.find("..") != std::string_view::npos) {
        return -1;
    }
    const std::string root = fixture.root.string();
    std::vector<std::string> script = {"SetSourcePath|" + root + "/medium",
                                       "SetDestPath|" + root + "/dest"};
    for (std::string& line : lines) {
        if (!confine(line, root)) {
            return -1;
        }
        script.push_back(std::move(line));
    }

    fixture.reset();
    Frame frame;
    setup::ScriptInterpreter interpreter(
        frame,
        [&script](std::size_t n) -> const char* {
            return n < script.size() ? script[n].c_str() : nullptr;
        },
        root + "/medium");
    interpreter.setCopyBudget(std::chrono::nanoseconds(0));
    interpreter.begin();
    for (int tick = 0; tick < kTickLimit && interpreter.state() != setup::InterpreterState::Idle;
         ++tick) {
        interpreter.tick();
    }
    fixture.checkMedium();
    return 0;
}
