// SPDX-License-Identifier: MIT
#include "setup/script_interpreter.h"

#include "copy_helpers.h"
#include "fake_frame.h"
#include "scoped_env.h"
#include "setup/setup_texts.h"
#include "tests/support/recording_sink.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace setup {
namespace {

namespace fs = std::filesystem;
using kelvra::test::readBytes;
using kelvra::test::RecordingSink;
using kelvra::test::TempDir;
using kelvra::test::writeBytes;
using test::FakeFrame;
using test::lines;
using test::runToIdle;
using test::ScopedEnv;

// The last text of every aborted run in this suite.
constexpr const char* kCancelled = "Installation wurde abgebrochen!";

class Interpreter : public ::testing::Test {
protected:
    // Sets the text product for each test here; the destructor resets it to 0, so later suites do
    // not inherit it.
    Interpreter() { setTextProduct(3); }
    ~Interpreter() override { setTextProduct(0); }

    // Replaces any earlier interpreter, which destroys it, so a reference from an earlier make
    // must not be used after another make. The source folder is always dir/medium. Clearing the
    // sink after begin means the assertions see only texts from the ticks a test runs.
    ScriptInterpreter& make(std::vector<std::string> script) {
        m_interpreter = std::make_unique<ScriptInterpreter>(frame, lines(std::move(script)),
                                                            dir.file("medium"));
        m_interpreter->begin();
        sink.clear(); // the menu's own folders are the test's, see below
        return *m_interpreter;
    }

    TempDir dir;
    ScopedEnv data{"XDG_DATA_HOME", dir.file("xdg-data")};
    ScopedEnv config{"XDG_CONFIG_HOME", dir.file("xdg-config")};
    RecordingSink sink;
    FakeFrame frame;
    // Owns the current interpreter, so the reference make returns stays valid until the next make
    // or the end of the test.
    std::unique_ptr<ScriptInterpreter> m_interpreter;
};

// A rem with or without an argument is accepted, and command names match in any letter case.
TEST_F(Interpreter, OneLinePerTickAndCommandsInAnyCase) {
    auto& in =
        make({"rem|a remark", "REM", "SetDestPath|/opt/x", "sEtSoUrCePaTh|/media/cd", "end"});
    EXPECT_EQ(in.state(), InterpreterState::NextLine);
    in.tick();
    EXPECT_EQ(in.lineIndex(), 1U);
    EXPECT_EQ(in.state(), InterpreterState::NextLine);
    in.tick();
    EXPECT_EQ(in.lineIndex(), 2U);
    in.tick();
    EXPECT_EQ(in.destPath(), "/opt/x");
    in.tick();
    EXPECT_EQ(in.sourcePath(), "/media/cd");
    in.tick();
    // end reaches Idle without asking to quit.
    EXPECT_EQ(in.state(), InterpreterState::Idle);
    EXPECT_EQ(frame.quitCount, 0) << "end leaves the window open";
    // A tick in Idle does nothing; the index stays at 5, one past the last line.
    in.tick();
    EXPECT_EQ(in.lineIndex(), 5U) << "Idle is final";
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(Interpreter, ExitAsksTheApplicationToQuit) {
    auto& in = make({"ShowInfoMessage|Done\nnow", "exit"});
    // Two lines take two ticks; exit is the one that quits.
    EXPECT_EQ(runToIdle(in), 2);
    EXPECT_EQ(frame.quitCount, 1);
    ASSERT_EQ(sink.messages.size(), 1U);
    // The newline in the argument reaches the message unchanged.
    EXPECT_EQ(sink.messages[0].text, "Done\nnow");
    EXPECT_EQ(sink.messages[0].icon, kelvra::MessageIcon::Information);
    EXPECT_EQ(sink.messages[0].caption, "Setup");
}

// A bad line aborts in the same tick that reads it: a warning, then the cancel text. It is named
// by its command, or by its 1-based line number when it has no command text; running off the end
// of a script without exit names the line after the last one.
TEST_F(Interpreter, BadLinesAreSyntaxErrorsReportedInTheSameTick) {
    struct Case {
        const char* name;
        std::vector<std::string> script;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"unknown command", {"rem", "Frobnicate|x"}, "Syntax Error: Frobnicate"},
        {"missing argument", {"SetDestPath"}, "Syntax Error: SetDestPath"},
        {"missing second argument", {"CopyFile|a"}, "Syntax Error: CopyFile"},
        {"group with two fields", {"CreateGroup|Kelvra|kelvra"}, "Syntax Error: CreateGroup"},
        {"empty line", {"rem", ""}, "Syntax Error: line 2"},
        {"only bars", {"|||"}, "Syntax Error: line 1"},
        {"script without exit", {"rem"}, "Syntax Error: line 2"},
        {"format text in the name", {"%s%n"}, "Syntax Error: %s%n"},
    };
    for (const Case& c : cases) {
        // A fresh frame per case, so quitCount counts only this case.
        frame = FakeFrame{};
        auto& in = make(c.script);
        // Capped at 20 ticks so a broken case cannot loop forever.
        runToIdle(in, 20);
        EXPECT_EQ(in.state(), InterpreterState::Idle) << c.name;
        EXPECT_EQ(frame.quitCount, 0) << c.name;
        EXPECT_EQ(sink.texts(), (std::vector<std::string>{c.warning, kCancelled})) << c.name;
        // The icons are checked only when the count is right; the text comparison above already
        // reports a wrong count.
        if (sink.messages.size() == 2u) {
            EXPECT_EQ(sink.messages[0].icon, kelvra::MessageIcon::Exclamation) << c.name;
            EXPECT_EQ(sink.messages[1].icon, kelvra::MessageIcon::Information) << c.name;
        }
    }
}

// Only the first word is parsed. "12x" is rejected whole rather than read as 12, and the run
// aborts in that same tick.
TEST_F(Interpreter, CompleteCopySizeReadsTheFirstWord) {
    auto& in = make({"SetCompleteCopySize|950000 bytes of it", "end"});
    runToIdle(in);
    EXPECT_EQ(in.completeSize(), 950000);
    EXPECT_TRUE(sink.messages.empty());

    auto& bad = make({"SetCompleteCopySize|12x apples", "end"});
    bad.tick();
    EXPECT_EQ(bad.state(), InterpreterState::Idle);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Error in long variable '12x apples'", kCancelled}));
}

// Percent is (finished + current) * 100 / complete, cut toward zero: 999 * 100 / 1000 gives 99. It
// is 0 when complete is zero or negative, and it is not capped, so 2000 of 1000 gives 200. 3e9 *
// 100 exceeds 32 bits, so the sum needs 64 bits.
TEST(ProgressArithmetic, PercentOfTheAnnouncedBytes) {
    struct Case {
        const char* name;
        std::int64_t finished;
        std::int64_t current;
        std::int64_t complete;
        int percent;
    };
    const Case cases[] = {
        {"nothing announced", 500, 0, 0, 0},
        {"negative announced", 500, 0, -5, 0},
        {"start", 0, 0, 1000, 0},
        {"cut toward zero", 0, 999, 1000, 99},
        {"finished and current add", 300, 200, 1000, 50},
        {"exact end", 1000, 0, 1000, 100},
        {"more than announced", 1500, 500, 1000, 200},
        {"large files", 3'000'000'000LL, 0, 6'000'000'000LL, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(progressPercent(c.finished, c.current, c.complete), c.percent) << c.name;
    }
}

TEST_F(Interpreter, DestinationFromProgramFiles) {
    // Upper-case PROGRAMFILES is honoured too; the backslash in the argument becomes a slash.
    ScopedEnv upper("PROGRAMFILES", "/srv/Programs");
    auto& in = make({"SetProgramDestPath|\\Kelvra", "end"});
    runToIdle(in);
    EXPECT_EQ(in.destPath(), "/srv/Programs/Kelvra");
    // SetHarvexDestPath takes no argument and adds a fixed subfolder to the same base.
    auto& harvex = make({"SetHarvexDestPath", "end"});
    runToIdle(harvex);
    EXPECT_EQ(harvex.destPath(), "/srv/Programs/Korvan/Harvex3");
}

// With both spellings unset, root gets /opt and any other user HOME/.local/opt. POSIX variable
// names are case-sensitive, so ProgramFiles is a third variable, and it is honoured as well.
TEST(ProgramFiles, FallsBackToTheUsersOptFolder) {
    ScopedEnv lower("programfiles", std::nullopt);
    ScopedEnv upper("PROGRAMFILES", std::nullopt);
    ScopedEnv home("HOME", "/home/tester");
    EXPECT_EQ(programFilesFolder(), geteuid() == 0 ? "/opt" : "/home/tester/.local/opt");
    ScopedEnv mixed("ProgramFiles", "/x");
    EXPECT_EQ(programFilesFolder(), "/x");
}

// The fresh frame's path answer counts as a cancelled dialog. The second tick only enters Abort,
// with no text yet; the third tick shows the cancel text and reaches Idle.
TEST_F(Interpreter, CancelledPathDialogIsReportedOnTheNextTick) {
    auto& in = make({"SetDestPath|/opt/Kelvra", "AskDestPath", "exit"});
    in.tick();
    in.tick();
    EXPECT_EQ(frame.offeredPaths, std::vector<std::string>{"/opt/Kelvra"});
    EXPECT_EQ(in.state(), InterpreterState::Abort);
    EXPECT_TRUE(sink.messages.empty());
    in.tick();
    EXPECT_EQ(in.state(), InterpreterState::Idle);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kCancelled});
    EXPECT_EQ(frame.quitCount, 0);
}

TEST_F(Interpreter, AskDestPathOutcomes) {
    fs::create_directories(dir.file("exists"));
    writeBytes(dir.file("file"), "x");
    // Longer than the 127 characters of the Windows field, yet a path the system can open.
    const std::string longPath =
        dir.path().string() + "/" + std::string(200, 'n') + "/" + std::string(150, 'o');
    // Longer than the system allows, in folder names that each would be fine.
    std::string tooLong = dir.path().string();
    // Grows in steps of 251 characters until the length exceeds PATH_MAX.
    while (tooLong.size() <= PATH_MAX) {
        tooLong += "/" + std::string(250, 'l');
    }
    // The home folder that "~/Kelvra" expands into.
    ScopedEnv home("HOME", dir.file("home"));
    struct Case {
        const char* name;
        std::string answer;
        kelvra::MessageAnswer reply; // to the question whether to go on
        std::string destination;
        std::vector<std::string> messages;
        // Whether the destination folder exists after the tick.
        bool created;
    };
    const std::string exists = dir.file("exists");
    const std::string blocked = dir.file("file/sub");
    // Trailing slashes are dropped, backslashes become slashes and ~ expands to HOME. An existing
    // folder asks Yes or No; a path below a file, or one longer than PATH_MAX, is refused with the
    // cancel text. The limit shown is PATH_MAX - 1, leaving room for the terminating NUL.
    const std::vector<Case> cases = {
        {"new folder with trailing slash",
         dir.file("new/deep/"),
         kelvra::MessageAnswer::Yes,
         dir.file("new/deep"),
         {},
         true},
        {"backslashes become slashes",
         dir.file("win\\style"),
         kelvra::MessageAnswer::Yes,
         dir.file("win/style"),
         {},
         true},
        {"home folder", "~/Kelvra", kelvra::MessageAnswer::Yes, dir.file("home/Kelvra"), {}, true},
        {"existing folder, go on",
         exists,
         kelvra::MessageAnswer::Yes,
         exists,
         {"Pfad \"" + exists +
          "\" ist bereits vorhanden,\nevtl. werden Dateien "
          "überschrieben\n\nInstallation fortsetzen ?"},
         true},
        {"existing folder, stop",
         exists + "/",
         kelvra::MessageAnswer::No,
         exists,
         {"Pfad \"" + exists +
              "\" ist bereits vorhanden,\nevtl. werden Dateien "
              "überschrieben\n\nInstallation fortsetzen ?",
          kCancelled},
         true},
        {"cannot be created",
         blocked,
         kelvra::MessageAnswer::Yes,
         blocked,
         {"Zielverzeichnis \"" + blocked + "\" kann nicht erstellt werden", kCancelled},
         false},
        {"long path kept whole", longPath, kelvra::MessageAnswer::Yes, longPath, {}, true},
        {"longer than the system allows",
         tooLong,
         kelvra::MessageAnswer::Yes,
         tooLong,
         {"Der Zielpfad ist zu lang: erlaubt sind höchstens " + std::to_string(PATH_MAX - 1) +
              " Bytes",
          kCancelled},
         false},
    };
    for (const Case& c : cases) {
        frame = FakeFrame{};
        frame.pathAnswer = c.answer;
        sink.answer = c.reply;
        // Each case runs the dialog line once, in a single tick.
        auto& in = make({"AskDestPath", "end"});
        in.tick();
        EXPECT_EQ(in.destPath(), c.destination) << c.name;
        EXPECT_EQ(sink.texts(), c.messages) << c.name;
        std::error_code error;
        EXPECT_EQ(fs::is_directory(c.destination, error), c.created) << c.name;
        // A run counts as aborted when its last text is the cancel text; it then ends in Idle
        // instead of waiting for the next line.
        const bool aborted = c.messages.size() > 0 && c.messages.back() == kCancelled;
        EXPECT_EQ(in.state(), aborted ? InterpreterState::Idle : InterpreterState::NextLine)
            << c.name;
        // Only the question case that goes on checks that its box offered Yes and No.
        if (!c.messages.empty() && c.reply == kelvra::MessageAnswer::Yes && !aborted) {
            EXPECT_EQ(sink.messages[0].buttons, kelvra::MessageButtons::YesNo);
        }
    }
    // No part of the over-long path was created.
    EXPECT_FALSE(fs::exists(dir.file(std::string(250, 'l')))) << "nothing of a refused path";
}

TEST_F(Interpreter, CopiesFilesAndCountsProgress) {
    fs::create_directories(dir.file("medium/help"));
    // Sizes 2B + 1 and B - 1, where B is the block size, add up to the announced 3B; the help
    // folder's byte is not counted.
    const std::string a(2 * CCopyExe::kBlockSize + 1, 'a');
    const std::string b(CCopyExe::kBlockSize - 1, 'b');
    writeBytes(dir.file("medium/a.bin"), a);
    writeBytes(dir.file("medium/b.bin"), b);
    writeBytes(dir.file("medium/help/x.htm"), "x");
    fs::create_directories(dir.file("dest/sub"));
    const std::int64_t total = 3 * static_cast<std::int64_t>(CCopyExe::kBlockSize);
    auto& in =
        make({"SetCompleteCopySize|" + std::to_string(total), "SetDestPath|" + dir.file("dest"),
              "ShowCopyProgress", "CopyFile|a.bin|a.bin", "CopyDir|help\\*.*|help",
              "CopyFile|b.bin|sub\\b.bin", "HideCopyProgress", "end"});
    in.setCopyBudget(std::chrono::nanoseconds(0)); // one block per tick
    // Ticks one to three run the first three lines, and tick four starts the first file copy,
    // which copies nothing under a zero budget.
    for (int i = 0; i < 4; ++i) {
        in.tick();
    }
    EXPECT_EQ(in.state(), InterpreterState::Copying);
    EXPECT_TRUE(frame.progressShown);
    in.tick();
    in.tick();
    // Two more ticks copy one block each: 2B bytes, and 2B * 100 / 3B = 66 percent.
    EXPECT_EQ(in.currentBytes(), 2 * static_cast<std::int64_t>(CCopyExe::kBlockSize));
    EXPECT_EQ(in.percentage(), 66);
    runToIdle(in);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(readBytes(dir.file("dest/a.bin")), a);
    EXPECT_EQ(readBytes(dir.file("dest/sub/b.bin")), b);
    EXPECT_EQ(readBytes(dir.file("dest/help/x.htm")), "x");
    // Worked number: (2B + 1) + (B - 1) = 3B, so the announced size is met exactly.
    EXPECT_EQ(in.finishedBytes() + in.currentBytes(), total);
    EXPECT_FALSE(frame.progressShown);
    ASSERT_FALSE(frame.percents.empty());
    // The reported percentages never fall, and the first one is 0.
    EXPECT_TRUE(std::is_sorted(frame.percents.begin(), frame.percents.end()));
    EXPECT_EQ(frame.percents.front(), 0);
}

TEST_F(Interpreter, WithinOneTickACopyRunsForItsBudget) {
    fs::create_directories(dir.file("dest"));
    fs::create_directories(dir.file("medium"));
    const auto size = static_cast<std::int64_t>(5 * CCopyExe::kBlockSize + 7);
    writeBytes(dir.file("medium/big"), std::string(static_cast<std::size_t>(size), 'z'));
    auto& in = make({"SetDestPath|" + dir.file("dest"), "CopyFile|big|big", "end"});
    in.tick();
    // Nothing left of the tick that starts the copy.
    in.setCopyBudget(std::chrono::nanoseconds(0));
    // The tick that starts the copy copies nothing under a zero budget.
    in.tick();
    EXPECT_EQ(in.state(), InterpreterState::Copying);
    EXPECT_EQ(in.currentBytes(), 0);
    in.setCopyBudget(std::chrono::seconds(60));
    // With enough budget, the whole 5B + 7 bytes are copied and the following end line runs in
    // this same tick.
    in.tick();
    EXPECT_EQ(in.currentBytes(), size) << "a generous budget finishes the file in one tick";
    EXPECT_EQ(in.state(), InterpreterState::Idle) << "and the next line runs in the same tick";
}

TEST_F(Interpreter, TheTickThatStartsACopyCopiesForTheRestOfItsBudget) {
    fs::create_directories(dir.file("dest"));
    fs::create_directories(dir.file("medium"));
    const auto size = static_cast<std::int64_t>(5 * CCopyExe::kBlockSize + 7);
    writeBytes(dir.file("medium/big"), std::string(static_cast<std::size_t>(size), 'z'));
    auto& in = make({"SetDestPath|" + dir.file("dest"), "CopyFile|big|big", "end"});
    in.setCopyBudget(std::chrono::seconds(60));
    in.tick();
    // When a copy starts and finishes within one tick, the next line still waits for another tick;
    // contrast the previous test, where the copy had started earlier.
    in.tick();
    EXPECT_EQ(in.currentBytes(), size);
    EXPECT_EQ(in.state(), InterpreterState::NextLine) << "one line per tick still";
    EXPECT_EQ(readBytes(dir.file("dest/big")).size(), static_cast<std::size_t>(size));
    in.tick();
    EXPECT_EQ(in.state(), InterpreterState::Idle);
}

TEST_F(Interpreter, CopyFailuresAbortNamingTheFileAndTheReason) {
    fs::create_directories(dir.file("medium"));
    fs::create_directories(dir.file("dest"));
    const std::string present(5000, 'p');
    writeBytes(dir.file("medium/present"), present);
    const std::string dest = "SetDestPath|" + dir.file("dest");
    const std::string copyError =
        "Fehler beim Datei-Transfer\nKelvra konnte nicht vollständig \ninstalliert werden!\n";
    const std::string notFound = "Datei oder Ordner nicht gefunden";
    const std::string sameFile = "Quelle und Ziel sind dieselbe Datei";
    struct Case {
        const char* name;
        std::string destLine;
        std::string copyLine;
        bool fullDisk;
        std::vector<std::string> messages;
    };
    // Each failure shows the specific reason and then the general transfer error with "path:
    // reason", followed by the cancel text; a failed folder copy shows only the general error.
    // Even though the script ends with exit, no case quits.
    const std::vector<Case> cases = {
        {"source missing",
         dest,
         "CopyFile|absent|absent",
         false,
         {"Quelldatei \"" + dir.file("medium/absent") + "\" kann nicht geöffnet werden",
          copyError + dir.file("medium/absent") + ": " + notFound, kCancelled}},
        {"target folder missing",
         dest,
         "CopyFile|present|nowhere\\present",
         false,
         {"Zieldatei \"" + dir.file("dest/nowhere/present") + "\" kann nicht erstellt werden\n" +
              notFound,
          copyError + dir.file("dest/nowhere/present") + ": " + notFound, kCancelled}},
        {"disk full",
         dest,
         "CopyFile|present|full",
         true,
         {"Zieldatei \"" + dir.file("dest/full") +
              "\" kann nicht erstellt werden\nDie Datei ist zu groß",
          copyError + dir.file("dest/full") + ": Die Datei ist zu groß", kCancelled}},
        {"destination is the medium",
         "SetDestPath|" + dir.file("medium"),
         "CopyFile|present|present",
         false,
         {"Zieldatei \"" + dir.file("medium/present") + "\" kann nicht erstellt werden\n" +
              sameFile,
          copyError + dir.file("medium/present") + ": " + sameFile, kCancelled}},
        {"folder copy fails",
         dest,
         "CopyDir|absent\\*.*|help",
         false,
         {copyError + dir.file("medium/absent") + ": " + notFound, kCancelled}},
    };
    for (const Case& c : cases) {
        sink.clear();
        frame = FakeFrame{};
        auto& in = make({c.destLine, "ShowCopyProgress", c.copyLine, "exit"});
        // The 1000-byte limit holds only while this run copies the 5000-byte file.
        if (c.fullDisk) {
            const test::FileSizeLimit limit(1000);
            runToIdle(in);
        } else {
            runToIdle(in);
        }
        EXPECT_EQ(sink.texts(), c.messages) << c.name;
        EXPECT_FALSE(frame.progressShown) << c.name;
        EXPECT_EQ(frame.quitCount, 0) << c.name << ": the window stays open";
    }
    // A failed copy leaves no partial file; the destination ends empty and the medium's file
    // intact.
    EXPECT_FALSE(fs::exists(dir.file("dest/absent")));
    EXPECT_FALSE(fs::exists(dir.file("dest/full")));
    EXPECT_EQ(test::namesIn(dir.file("dest")), std::set<std::string>{});
    EXPECT_EQ(readBytes(dir.file("medium/present")), present);
}

TEST_F(Interpreter, NestedTicksDoNothingWhileABoxIsOpen) {
    // A sink whose boxes deliver ticks, as a nested event loop would.
    class TickingSink final : public kelvra::MessageSink {
    public:
        kelvra::MessageAnswer show(const kelvra::Message& message) override {
            texts.push_back(message.text);
            if (interpreter != nullptr) {
                const auto line = interpreter->lineIndex();
                for (int i = 0; i < 3; ++i) {
                    interpreter->tick();
                }
                statesSeen.push_back(interpreter->state());
                linesMoved = linesMoved || interpreter->lineIndex() != line;
            }
            return kelvra::MessageAnswer::Ok;
        }
        ScriptInterpreter* interpreter = nullptr;
        std::vector<std::string> texts;
        std::vector<InterpreterState> statesSeen;
        bool linesMoved = false;
    } ticking;
    auto& in = make({"ShowInfoMessage|one", "Bogus", "end"});
    ticking.interpreter = &in;
    // Installs the ticking sink for this run only; the fixture's sink is restored before the
    // checks.
    kelvra::setMessageSink(&ticking);
    runToIdle(in);
    kelvra::setMessageSink(&sink);
    EXPECT_EQ(ticking.texts, (std::vector<std::string>{"one", "Syntax Error: Bogus", kCancelled}));
    // Every nested tick finds the interpreter Waiting and leaves the line index alone.
    EXPECT_FALSE(ticking.linesMoved);
    for (InterpreterState state : ticking.statesSeen) {
        EXPECT_EQ(state, InterpreterState::Waiting);
    }
}

TEST_F(Interpreter, CancelInTheMiddleOfAFileKeepsWhatWasThereAndQuits) {
    fs::create_directories(dir.file("medium"));
    const std::string big(5 * CCopyExe::kBlockSize, 'z');
    writeBytes(dir.file("medium/big"), big);
    for (const bool reinstall : {false, true}) {
        sink.clear();
        frame = FakeFrame{};
        fs::remove_all(dir.file("dest"));
        fs::create_directories(dir.file("dest"));
        if (reinstall) {
            writeBytes(dir.file("dest/big"), "the installed version");
        }
        // After five zero-budget ticks (two setup lines, the copy start and two blocks), the
        // 5B-byte file is still being copied.
        auto& in = make(
            {"SetDestPath|" + dir.file("dest"), "ShowCopyProgress", "CopyFile|big|big", "end"});
        in.setCopyBudget(std::chrono::nanoseconds(0));
        for (int i = 0; i < 5; ++i) {
            in.tick();
        }
        ASSERT_EQ(in.state(), InterpreterState::Copying);
        // The partial copy is a separate entry, beside the old file on a reinstall.
        ASSERT_EQ(test::namesIn(dir.file("dest")).size(), reinstall ? 2U : 1U)
            << "the copy grows in a temporary file";
        // Cancelling removes the partial copy, keeps any file that was there before, hides the
        // progress and, unlike a failure, asks to quit.
        in.cancelInstallation();
        EXPECT_EQ(in.state(), InterpreterState::Idle);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{kCancelled});
        EXPECT_EQ(frame.quitCount, 1);
        EXPECT_FALSE(frame.progressShown);
        if (reinstall) {
            EXPECT_EQ(test::namesIn(dir.file("dest")), std::set<std::string>{"big"});
            EXPECT_EQ(readBytes(dir.file("dest/big")), "the installed version");
        } else {
            EXPECT_TRUE(test::namesIn(dir.file("dest")).empty());
        }
        // The index stays at 3, one past the copy line, so the end line never runs after a cancel.
        in.tick();
        EXPECT_EQ(in.lineIndex(), 3U);
    }
}

TEST_F(Interpreter, FolderCopiesRunOverManyTicksAndCanBeCancelled) {
    constexpr int kFiles = 30;
    fs::create_directories(dir.file("medium/help"));
    for (int i = 0; i < kFiles; ++i) {
        writeBytes(dir.file("medium/help/page" + std::to_string(i) + ".htm"), "page");
    }
    auto& in = make({"SetDestPath|" + dir.file("dest"), "ShowCopyProgress",
                     "CopyDir|help\\*.*|help", "HideCopyProgress", "end"});
    in.setCopyBudget(std::chrono::nanoseconds(0));
    const int ticks = runToIdle(in);
    // Each file takes at least one tick under a zero budget, so the folder copy spans many ticks.
    EXPECT_GE(ticks, kFiles) << "at least a tick per file";
    EXPECT_EQ(test::namesIn(dir.file("dest/help")).size(), static_cast<std::size_t>(kFiles));
    EXPECT_TRUE(sink.messages.empty());

    fs::remove_all(dir.file("dest"));
    auto& cancelled = make({"SetDestPath|" + dir.file("dest"), "ShowCopyProgress",
                            "CopyDir|help\\*.*|help", "HideCopyProgress", "end"});
    cancelled.setCopyBudget(std::chrono::nanoseconds(0));
    // Three ticks reach the folder copy, and the next 30 stop partway through the 30 files.
    for (int i = 0; i < 3 + kFiles; ++i) {
        cancelled.tick();
    }
    ASSERT_EQ(cancelled.state(), InterpreterState::Copying);
    cancelled.cancelInstallation();
    EXPECT_EQ(cancelled.state(), InterpreterState::Idle);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kCancelled});
    EXPECT_EQ(frame.quitCount, 1);
    const auto copied = test::namesIn(dir.file("dest/help"));
    // A cancel leaves some, but not all, of the files, and each one left is whole.
    EXPECT_GT(copied.size(), 0U);
    EXPECT_LT(copied.size(), static_cast<std::size_t>(kFiles));
    for (const std::string& name : copied) {
        EXPECT_EQ(readBytes(dir.file("dest/help/" + name)), "page") << name;
    }
}

TEST_F(Interpreter, GroupFailureDoesNotStopTheScript) {
    // A file where the config folder should be makes the menu group fail.
    writeBytes(dir.file("xdg-config"), "not a folder");
    auto& in = make({"SetDestPath|/opt/Kelvra", "CreateGroup|Kelvra|kelvra|Vantor",
                     "ShowInfoMessage|fine", "exit"});
    runToIdle(in);
    // The failure shows GetString(6001, 9), and the script still goes on to its message and its
    // exit.
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{GetString(6001, 9), "fine"}));
    EXPECT_EQ(frame.quitCount, 1);
}

} // namespace
} // namespace setup
