// SPDX-License-Identifier: MIT
#include "platform/core/atomic_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kelvra::AtomicFile;
using kelvra::AtomicFileOptions;
using kelvra::isTemporaryName;
using kelvra::LinkPolicy;
using kelvra::removeLeftoverTemporaries;
using kelvra::writeFileAtomically;
using kelvra::test::readBytes;
using kelvra::test::TempDir;
using kelvra::test::writeBytes;

// Everything in a folder: file contents by name, anything else as a marker. Equal listings
// mean a failed write neither touched a file nor left a temporary one behind.
std::map<std::string, std::string> listing(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            entries[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
        } else if (entry.is_regular_file()) {
            entries[name] = readBytes(entry.path().string());
        } else {
            entries[name] = entry.is_directory() ? "<folder>" : "<other>";
        }
    }
    return entries;
}

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        found.insert(entry.path().filename().string());
    }
    return found;
}

// The two ways to write a whole file: at once, and piece by piece through the streaming form.
enum class Form { Whole, Streaming };

bool writeIn(Form form, const std::string& path, std::string_view content,
             const AtomicFileOptions& options = {}) {
    if (form == Form::Whole) {
        return writeFileAtomically(path, content, options);
    }
    AtomicFile file;
    if (!file.open(path, options)) {
        return false;
    }
    constexpr std::size_t kPiece = 4096;
    for (std::size_t at = 0; at < content.size(); at += kPiece) {
        if (!file.write(content.substr(at, kPiece))) {
            return false;
        }
    }
    return file.commit();
}

const char* formName(Form form) {
    return form == Form::Whole ? "whole" : "streaming";
}

// Runs body in a forked child and returns its exit status (or 128 + the signal that ended it).
int inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ---------------------------------------------------------------------------------------------
// Refusals: what stands at the name or on the way to it

struct Refusal {
    const char* name;
    // Prepares the folder and returns the path to write, relative to it.
    std::function<std::string(const fs::path&)> prepare;
    int error;
    LinkPolicy links = LinkPolicy::Replace;
};

class AtomicFileRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(AtomicFileRefusal, FailsWithTheReasonAndChangesNothing) {
    const Refusal& c = GetParam();
    for (const Form form : {Form::Whole, Form::Streaming}) {
        SCOPED_TRACE(formName(form));
        TempDir dir;
        writeBytes(dir.file("other.txt"), "untouched");
        const std::string path = dir.file(c.prepare(dir.path()));
        const auto before = listing(dir.path());
        AtomicFileOptions options;
        options.links = c.links;
        errno = 0;
        EXPECT_FALSE(writeIn(form, path, "new contents", options));
        EXPECT_EQ(errno, c.error) << std::strerror(errno);
        EXPECT_EQ(listing(dir.path()), before);
    }
}

const Refusal kRefusals[] = {
    {"MissingFolder", [](const fs::path&) { return "missing/file.txt"; }, ENOENT},
    {"FileOnTheWay",
     [](const fs::path& dir) {
         writeBytes((dir / "plain").string(), "a file");
         return "plain/file.txt";
     },
     ENOTDIR},
    {"TargetIsAFolder",
     [](const fs::path& dir) {
         fs::create_directory(dir / "folder");
         writeBytes((dir / "folder" / "inside").string(), "kept");
         return "folder";
     },
     EISDIR},
    {"PathEndsInASlash",
     [](const fs::path& dir) {
         fs::create_directory(dir / "folder");
         return "folder/";
     },
     EISDIR},
    // A pipe would block a writer that opened it, a device would be written into.
    {"TargetIsAPipe",
     [](const fs::path& dir) {
         ::mkfifo((dir / "pipe").c_str(), 0600);
         return "pipe";
     },
     ENODEV},
    {"LinkToAFolderWrittenThrough",
     [](const fs::path& dir) {
         fs::create_directory(dir / "folder");
         fs::create_directory_symlink("folder", dir / "link");
         return "link";
     },
     EISDIR, LinkPolicy::WriteThrough},
    {"LoopOfLinksWrittenThrough",
     [](const fs::path& dir) {
         fs::create_symlink("b", dir / "a");
         fs::create_symlink("a", dir / "b");
         return "a";
     },
     ELOOP, LinkPolicy::WriteThrough},
};

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder that appears at the name while the file is written makes the rename fail: the
// temporary file goes, the folder stays.
TEST(AtomicFileCommit, AFolderThatAppearsMeanwhileStays) {
    TempDir dir;
    AtomicFile file;
    ASSERT_TRUE(file.open(dir.file("late")));
    ASSERT_TRUE(file.write("contents"));
    fs::create_directory(dir.path() / "late");
    writeBytes(dir.file("late/inside"), "kept");
    errno = 0;
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"late"});
    EXPECT_EQ(readBytes(dir.file("late/inside")), "kept");
}

// Permission bits stop a user but not root; a read-only mount stops both. Either way the file
// and the folder stay as they were.
class ReadOnly {
public:
    explicit ReadOnly(const fs::path& folder) : m_folder(folder) {
        if (::geteuid() != 0) {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
            m_how = How::Permissions;
        } else if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            m_how = How::Mount;
            if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                        nullptr) != 0) {
                undo();
            }
        }
    }
    ~ReadOnly() { undo(); }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

    bool active() const { return m_how != How::None; }
    void undo() {
        if (m_how == How::Permissions) {
            fs::permissions(m_folder, fs::perms::owner_all);
        } else if (m_how == How::Mount) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
        m_how = How::None;
    }

private:
    enum class How { None, Permissions, Mount };
    fs::path m_folder;
    How m_how = How::None;
};

TEST(AtomicFileReadOnly, FolderAndFileStayAsTheyWere) {
    for (const Form form : {Form::Whole, Form::Streaming}) {
        for (const bool exists : {false, true}) {
            SCOPED_TRACE(std::string(formName(form)) + (exists ? ", replacing" : ", creating"));
            TempDir dir;
            fs::create_directory(dir.path() / "ro");
            if (exists) {
                writeBytes(dir.file("ro/file"), "old");
            }
            const auto before = listing(dir.path() / "ro");
            ReadOnly readOnly(dir.path() / "ro");
            if (!readOnly.active()) {
                GTEST_SKIP() << "no read-only folder can be had here";
            }
            errno = 0;
            EXPECT_FALSE(writeIn(form, dir.file("ro/file"), "new"));
            EXPECT_TRUE(errno == EACCES || errno == EROFS) << std::strerror(errno);
            readOnly.undo();
            EXPECT_EQ(listing(dir.path() / "ro"), before);
        }
    }
}

// A write-protected file stays as it is although its folder would allow the rename. Root, whom
// permission bits do not stop, tries as an ordinary user in a child process.
TEST(AtomicFileReadOnly, AWriteProtectedFileIsNotReplaced) {
    constexpr uid_t kNobody = 65534;
    TempDir dir;
    writeBytes(dir.file("file"), "old");
    fs::permissions(dir.file("file"), fs::perms::owner_read);
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(dir.file("file").c_str(), kNobody, kNobody), 0);
    }
    for (const Form form : {Form::Whole, Form::Streaming}) {
        SCOPED_TRACE(formName(form));
        const int status = inChild([&] {
            if (asRoot && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
                return 3;
            }
            errno = 0;
            const bool written = writeIn(form, dir.file("file"), "new");
            return written ? 0 : errno == EACCES ? 1 : 2;
        });
        EXPECT_EQ(status, 1) << "0: replaced, 2: another error, 3: no ordinary user";
        EXPECT_EQ(listing(dir.path()), (std::map<std::string, std::string>{{"file", "old"}}));
    }
}

// ---------------------------------------------------------------------------------------------
// A full disk

// The limit on a file's size stands in for a full disk anywhere: the write fails with EFBIG
// in the middle of the file, as it would with ENOSPC.
TEST(AtomicFileFullDisk, AFileSizeLimitLeavesTheOldFile) {
    for (const Form form : {Form::Whole, Form::Streaming}) {
        SCOPED_TRACE(formName(form));
        TempDir dir;
        writeBytes(dir.file("file"), "old");
        const int status = inChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit small{65536, 65536};
            ::setrlimit(RLIMIT_FSIZE, &small);
            errno = 0;
            const bool written = writeIn(form, dir.file("file"), std::string(1 << 20, 'x'));
            return written ? 0 : errno == EFBIG ? 1 : 2;
        });
        EXPECT_EQ(status, 1) << "0: written, 2: another error";
        EXPECT_EQ(listing(dir.path()), (std::map<std::string, std::string>{{"file", "old"}}));
    }
}

// A real full disk, where one can be mounted: ENOSPC, and the folder as it was.
TEST(AtomicFileFullDisk, ASmallFileSystemLeavesTheOldFile) {
    TempDir dir;
    const fs::path small = dir.path() / "small";
    fs::create_directory(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no file system can be mounted here: " << std::strerror(errno);
    }
    writeBytes((small / "file").string(), "old");
    for (const Form form : {Form::Whole, Form::Streaming}) {
        SCOPED_TRACE(formName(form));
        errno = 0;
        EXPECT_FALSE(writeIn(form, (small / "file").string(), std::string(1 << 20, 'x')));
        EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
        EXPECT_EQ(listing(small), (std::map<std::string, std::string>{{"file", "old"}}));
    }
    ::umount2(small.c_str(), MNT_DETACH);
}

// ---------------------------------------------------------------------------------------------
// Links at the name

struct LinkCase {
    const char* name;
    bool dangling;
    LinkPolicy links;
    bool linkStays;           // the link is still a link afterwards
    std::string pointedAfter; // what the file the link pointed at holds ("" for none)
};

class AtomicFileLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AtomicFileLinks, ReplacedOrWrittenThroughAsAsked) {
    const LinkCase& c = GetParam();
    for (const Form form : {Form::Whole, Form::Streaming}) {
        SCOPED_TRACE(formName(form));
        TempDir dir;
        fs::create_directory(dir.path() / "elsewhere");
        if (!c.dangling) {
            writeBytes(dir.file("elsewhere/pointed"), "pointed");
        }
        fs::create_symlink("elsewhere/pointed", dir.path() / "link");
        AtomicFileOptions options;
        options.links = c.links;
        ASSERT_TRUE(writeIn(form, dir.file("link"), "new", options));
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(dir.path() / "link")), c.linkStays);
        EXPECT_EQ(readBytes(dir.file("link")), "new");
        const bool pointedExists = fs::exists(dir.path() / "elsewhere/pointed");
        EXPECT_EQ(pointedExists ? readBytes(dir.file("elsewhere/pointed")) : "", c.pointedAfter);
        EXPECT_EQ(names(dir.path()), (std::set<std::string>{"elsewhere", "link"}));
        EXPECT_EQ(names(dir.path() / "elsewhere").size(), c.pointedAfter.empty() ? 0u : 1u);
    }
}

const LinkCase kLinkCases[] = {
    // Nothing is ever written where a replaced link points, least of all a dangling one, which
    // would create a file wherever whoever made the link wanted one.
    {"DanglingReplaced", true, LinkPolicy::Replace, false, ""},
    {"LinkToAFileReplaced", false, LinkPolicy::Replace, false, "pointed"},
    {"DanglingWrittenThrough", true, LinkPolicy::WriteThrough, true, "new"},
    {"LinkToAFileWrittenThrough", false, LinkPolicy::WriteThrough, true, "new"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileLinks, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The mode of the result

TEST(AtomicFileMode, NewKeptOrChosen) {
    const struct {
        const char* name;
        int existing; // -1: no file before
        mode_t umask;
        int chosen; // -1: none
        unsigned expected;
    } cases[] = {
        {"NewFileFollowsTheUmask", -1, 022, -1, 0644},
        {"NewFileFollowsAStrictUmask", -1, 077, -1, 0600},
        {"ReplacedFileKeepsItsMode", 0640, 022, -1, 0640},
        {"ReplacedPrivateFileStaysPrivate", 0600, 000, -1, 0600},
        {"ChosenModeForANewFile", -1, 077, 0755, 0755},
        {"ChosenModeOverTheOldOne", 0600, 022, 0644, 0644},
    };
    for (const auto& c : cases) {
        for (const Form form : {Form::Whole, Form::Streaming}) {
            SCOPED_TRACE(std::string(c.name) + ", " + formName(form));
            TempDir dir;
            if (c.existing >= 0) {
                writeBytes(dir.file("file"), "old");
                ::chmod(dir.file("file").c_str(), static_cast<mode_t>(c.existing));
            }
            AtomicFileOptions options;
            if (c.chosen >= 0) {
                options.mode = static_cast<unsigned>(c.chosen);
            }
            const mode_t saved = ::umask(c.umask);
            const bool written = writeIn(form, dir.file("file"), "new", options);
            ::umask(saved);
            ASSERT_TRUE(written);
            struct stat info {};
            ASSERT_EQ(::stat(dir.file("file").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, c.expected);
            EXPECT_EQ(readBytes(dir.file("file")), "new");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The streaming form

TEST(AtomicFileStreaming, TheTargetChangesOnlyAtCommit) {
    TempDir dir;
    writeBytes(dir.file("file"), "old");
    AtomicFile file;
    ASSERT_TRUE(file.open(dir.file("file")));
    ASSERT_TRUE(file.write("new "));
    std::FILE* stream = file.stream();
    ASSERT_NE(stream, nullptr);
    std::fputs("and more", stream);
    EXPECT_EQ(readBytes(dir.file("file")), "old");
    EXPECT_EQ(names(dir.path()).size(), 2u) << "the temporary file beside it";
    EXPECT_TRUE(isTemporaryName(file.temporaryName(), "file"));
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(listing(dir.path()), (std::map<std::string, std::string>{{"file", "new and more"}}));
}

TEST(AtomicFileStreaming, AbandonedOrDroppedLeavesTheTarget) {
    for (const bool explicitly : {true, false}) {
        SCOPED_TRACE(explicitly ? "abandoned" : "dropped");
        TempDir dir;
        writeBytes(dir.file("file"), "old");
        {
            AtomicFile file;
            ASSERT_TRUE(file.open(dir.file("file")));
            ASSERT_TRUE(file.write("half a"));
            if (explicitly) {
                file.abandon();
                EXPECT_FALSE(file.isOpen());
                EXPECT_FALSE(file.commit());
            }
        }
        EXPECT_EQ(listing(dir.path()), (std::map<std::string, std::string>{{"file", "old"}}));
    }
}

// Working inside an opened folder looks nothing up by path again: the file lands in that folder
// even after it was renamed, and a link the folder's old name was turned into is not followed.
TEST(AtomicFileStreaming, InsideAnOpenFolderStaysThere) {
    TempDir dir;
    fs::create_directory(dir.path() / "dest");
    fs::create_directory(dir.path() / "decoy");
    const int folder = ::open(dir.file("dest").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    AtomicFile file;
    ASSERT_TRUE(file.openIn(folder, "file"));
    ::close(folder);
    fs::rename(dir.path() / "dest", dir.path() / "moved");
    fs::create_directory_symlink("decoy", dir.path() / "dest");
    ASSERT_TRUE(file.write("contents"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(listing(dir.path() / "moved"),
              (std::map<std::string, std::string>{{"file", "contents"}}));
    EXPECT_TRUE(fs::is_empty(dir.path() / "decoy"));
}

TEST(AtomicFileStreaming, ProcessNumberedAndLockedTemporary) {
    TempDir dir;
    AtomicFileOptions options;
    options.infix = ".rec";
    options.numberedByProcess = true;
    options.locked = true;
    AtomicFile file;
    ASSERT_TRUE(file.open(dir.file("run.csv"), options));
    const std::string expected = "run.csv.rec" + std::to_string(::getpid()) + "-0";
    EXPECT_EQ(file.temporaryName(), expected);
    // A second writer of the same name from this process takes the next number.
    AtomicFile second;
    ASSERT_TRUE(second.open(dir.file("run.csv"), options));
    EXPECT_EQ(second.temporaryName(), "run.csv.rec" + std::to_string(::getpid()) + "-1");
    // Another open file description cannot take the lock the writer holds.
    const int other = ::open(dir.file(expected).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(other);
}

// ---------------------------------------------------------------------------------------------
// Killed writers and concurrent readers

// A writer killed in the middle leaves the old file and a temporary file of a recognisable
// name, which the next cleaning removes.
TEST(AtomicFileKilled, TheOldFileStaysAndTheLeftoverIsRecognised) {
    TempDir dir;
    writeBytes(dir.file("file"), "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        AtomicFile file;
        if (!file.open(dir.file("file"))) {
            ::_exit(1);
        }
        // Bounded, so that a test that fails before the kill still ends.
        for (int piece = 0; piece < 20000; ++piece) {
            file.write(std::string(4096, 'n'));
            if (piece == 3) {
                const char byte = 1;
                (void)!::write(ready[1], &byte, 1);
            }
            ::usleep(1000);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer did not start";
    ::close(ready[0]);
    EXPECT_EQ(readBytes(dir.file("file")), "old");
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(readBytes(dir.file("file")), "old");
    const std::set<std::string> left = names(dir.path());
    ASSERT_EQ(left.size(), 2u);
    const std::string leftover = *std::next(left.begin());
    EXPECT_TRUE(isTemporaryName(leftover, "file")) << leftover;
    EXPECT_GE(fs::file_size(dir.path() / leftover), 4u * 4096u);

    removeLeftoverTemporaries(dir.file("file"));
    EXPECT_EQ(listing(dir.path()), (std::map<std::string, std::string>{{"file", "old"}}));
}

// While a writer replaces the file again and again, a reader finds one whole version every
// time, never a mixture or a part.
TEST(AtomicFileKilled, ReadersSeeOnlyWholeVersions) {
    TempDir dir;
    const std::string path = dir.file("file");
    constexpr std::size_t kSize = 256 * 1024;
    const std::string versions[] = {std::string(kSize, 'a'), std::string(kSize, 'b')};
    writeBytes(path, versions[0]);
    const pid_t child = ::fork();
    if (child == 0) {
        for (int round = 0; round < 100; ++round) {
            if (!writeIn(round % 2 == 0 ? Form::Streaming : Form::Whole, path,
                         versions[(round + 1) % 2])) {
                ::_exit(1);
            }
        }
        ::_exit(0);
    }
    int reads = 0;
    int bad = 0;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        const std::string seen = readBytes(path);
        ++reads;
        if (seen != versions[0] && seen != versions[1]) {
            ++bad;
        }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_EQ(names(dir.path()), std::set<std::string>{"file"});
}

// ---------------------------------------------------------------------------------------------
// Temporary names

TEST(AtomicFileNames, TemporaryNamesOfAFile) {
    const struct {
        const char* name;
        const char* infix;
        bool isTemporary;
    } cases[] = {
        {"file.ini.tmpAb12Cd", ".tmp", true},   {"file.ini.tmp000000", ".tmp", true},
        {"file.ini.recAb12Cd", ".rec", true},   {"file.ini.tmpAb12C", ".tmp", false},
        {"file.ini.tmpAb12Cde", ".tmp", false}, {"file.ini.tmp-b12Cd", ".tmp", false},
        {"file.ini.bakAb12Cd", ".tmp", false},  {"other.ini.tmpAb12Cd", ".tmp", false},
        {"xfile.ini.tmpAb12Cd", ".tmp", false}, {"file.ini.recAb12Cd", ".tmp", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isTemporaryName(c.name, "file.ini", c.infix), c.isTemporary)
            << c.name << " with " << c.infix;
    }
}

} // namespace
