// SPDX-License-Identifier: MIT
#include "setup/copyexe.h"

#include "setup/messages.h"
#include "setup/setup_texts.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace setup {

namespace fs = std::filesystem;

namespace {

// Settings files larger than this are no settings file of ours; they are replaced as they are.
constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

bool isSettingsFile(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return end == ".ini";
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// One line of a settings file, its line end included.
struct SettingsLine {
    std::string text;
    // Lower-case section name of a header line, or key of a key line; empty otherwise.
    std::string section;
    std::string key;
};

std::vector<SettingsLine> settingsLines(const std::string& text) {
    std::vector<SettingsLine> lines;
    for (std::size_t begin = 0; begin < text.size();) {
        const std::size_t end = std::min(text.find('\n', begin), text.size() - 1) + 1;
        SettingsLine line{text.substr(begin, end - begin), {}, {}};
        const std::string_view content = trimmed(line.text);
        if (content.size() >= 2 && content.front() == '[') {
            const auto close = content.find(']');
            if (close != std::string_view::npos) {
                line.section = lowered(trimmed(content.substr(1, close - 1)));
                if (line.section.empty()) {
                    line.section = " "; // an empty name is still a header
                }
            }
        } else if (!content.empty() && content.front() != ';' && content.front() != '#') {
            const auto equals = content.find('=');
            if (equals != std::string_view::npos && equals > 0) {
                line.key = lowered(trimmed(content.substr(0, equals)));
            }
        }
        lines.push_back(std::move(line));
        begin = end;
    }
    return lines;
}

int openFolderOf(const std::string& target, const std::string& root, FolderFailure& failure) {
    const fs::path path(target);
    const std::string parent = path.has_parent_path() ? path.parent_path().string() : ".";
    FolderHandle folder = openFolderBelow(root, parent, false, FileModes::User, failure);
    if (!folder) {
        return -1;
    }
    // The handle is a path handle when it is the root's; the job needs one it may write through.
    const int fd = ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
    return fd;
}

} // namespace

std::string keepSettings(const std::string& fresh, const std::string& previous) {
    std::vector<SettingsLine> out = settingsLines(fresh);
    const std::string lineEnd =
        fresh.find("\r\n") != std::string::npos || fresh.empty() ? "\r\n" : "\n";
    std::string section;
    std::string header;
    std::vector<std::pair<std::string, std::string>> seen;
    for (const SettingsLine& old : settingsLines(previous)) {
        if (!old.section.empty()) {
            section = old.section;
            header = trimmed(old.text);
            continue;
        }
        if (old.key.empty() || section.empty()) {
            continue;
        }
        const auto entry = std::make_pair(section, old.key);
        if (std::find(seen.begin(), seen.end(), entry) != seen.end()) {
            continue; // the first of a name is the one every reader sees
        }
        seen.push_back(entry);
        std::string setting(trimmed(old.text));
        setting += lineEnd;

        std::size_t found = out.size();
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i].section == section) {
                found = i;
                break;
            }
        }
        if (found == out.size()) {
            if (!out.empty() && !out.back().text.ends_with('\n')) {
                out.back().text += lineEnd;
            }
            out.push_back({header + lineEnd, section, {}});
            out.push_back({setting, {}, old.key});
            continue;
        }
        std::size_t last = found;
        bool replaced = false;
        for (std::size_t i = found + 1; i < out.size() && out[i].section.empty(); ++i) {
            if (out[i].key == old.key) {
                const std::string& text = out[i].text;
                const std::string end = text.ends_with("\r\n") ? "\r\n"
                                        : text.ends_with('\n') ? "\n"
                                                               : "";
                out[i].text = std::string(trimmed(old.text)) + end;
                replaced = true;
                break;
            }
            if (!trimmed(out[i].text).empty()) {
                last = i;
            }
        }
        if (!replaced) {
            if (!out[last].text.ends_with('\n')) {
                out[last].text += lineEnd;
            }
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                       SettingsLine{setting, {}, old.key});
        }
    }
    std::string text;
    for (const SettingsLine& line : out) {
        text += line.text;
    }
    return text;
}

namespace {

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The installed program must stay executable: the copy gets the source's permission bits as a
// new file of this user would, or, for all users, the modes of a program or a data file.
mode_t installedMode(mode_t source, FileModes modes) {
    if (modes == FileModes::AllUsers) {
        return (source & 0111) != 0 ? 0755 : 0644;
    }
    return source & 0777 & ~currentUmask();
}

} // namespace

bool CCopyExe::Descriptor::close() {
    if (m_fd < 0) {
        return true;
    }
    const int result = ::close(m_fd);
    m_fd = -1;
    // After EINTR the descriptor is gone on Linux, and whether the data arrived is unknown.
    return result == 0;
}

// A job that ends with the window must not leave its half-written file behind: m_output
// abandons it.
CCopyExe::~CCopyExe() = default;

int CCopyExe::start(const std::string& source, const std::string& target) {
    FolderFailure failure;
    Descriptor folder;
    folder.reset(openFolderOf(target, m_root, failure));
    // Without a folder the start still looks at the source first, and then says why the
    // folder could not be used.
    m_folderRefusal = folder ? std::string() : failure.reason();
    return startIn(source, folder.get(), fs::path(target).filename().string(), target);
}

int CCopyExe::startIn(const std::string& source, int folder, const std::string& name,
                      const std::string& shownTarget) {
    m_source.close();
    m_output.abandon();
    m_folder.reset(folder >= 0 ? ::fcntl(folder, F_DUPFD_CLOEXEC, 0) : -1);
    const int folderError = errno;
    m_sourcePath = source;
    m_targetPath = shownTarget;
    m_name = name;
    m_copied = 0;
    m_inKernel = true;
    m_status = Status::NotStarted;
    m_failure = {};

    // A folder opens for reading on Linux and fails only at the first read; refuse it here.
    std::error_code error;
    if (fs::is_directory(source, error)) {
        fail(Side::Source, reasonText(EISDIR));
        m_status = Status::NotStarted;
        return 0;
    }
    m_source.reset(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat sourceInfo {};
    if (!m_source || ::fstat(m_source.get(), &sourceInfo) != 0) {
        fail(Side::Source, reasonText(errno));
        m_status = Status::NotStarted;
        return 0;
    }

    std::string refusal;
    struct stat targetInfo {};
    if (!m_folder) {
        refusal =
            folder < 0 && !m_folderRefusal.empty() ? m_folderRefusal : reasonText(folderError);
    } else if (::fstatat(m_folder.get(), name.c_str(), &targetInfo, AT_SYMLINK_NOFOLLOW) == 0) {
        struct stat pointed {};
        const bool isLink = S_ISLNK(targetInfo.st_mode);
        // A link is replaced, not followed; only where it points to the source itself is the
        // copy pointless, and that is what a link to the medium would mean.
        const struct stat& compared =
            isLink && ::fstatat(m_folder.get(), name.c_str(), &pointed, 0) == 0 ? pointed
                                                                                : targetInfo;
        if (compared.st_dev == sourceInfo.st_dev && compared.st_ino == sourceInfo.st_ino) {
            // The medium chosen as destination: replacing a file by itself gains nothing, and
            // the installation would be reported complete without having installed anything.
            refusal = GetString(8000, 11);
        } else if (isLink) {
            // replaced by the rename
        } else if (S_ISDIR(targetInfo.st_mode)) {
            refusal = reasonText(EISDIR);
        } else if (!S_ISREG(targetInfo.st_mode)) {
            refusal = GetString(8002, 11);
        } else if (::faccessat(m_folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0) {
            // The rename would replace a file the user may not write (the folder decides), but
            // a write-protected file stays as it is.
            refusal = reasonText(errno);
        }
    } else if (errno != ENOENT) {
        refusal = reasonText(errno);
    }
    if (refusal.empty()) {
        kelvra::AtomicFileOptions options;
        options.mode = installedMode(sourceInfo.st_mode, m_modes);
        if (!m_output.openIn(m_folder.get(), name, options)) {
            refusal = reasonText(errno);
        }
    }
    if (!refusal.empty()) {
        fail(Side::Target, refusal);
        m_status = Status::NotStarted;
        return 0;
    }
    m_status = Status::Copying;
    return 1;
}

void CCopyExe::step() {
    if (m_status != Status::Copying) {
        return;
    }
    if (m_inKernel && stepInKernel()) {
        return;
    }
    stepThroughBuffer();
}

bool CCopyExe::stepInKernel() {
    const ssize_t copied =
        ::copy_file_range(m_source.get(), nullptr, m_output.fd(), nullptr, kBlockSize, 0);
    if (copied > 0) {
        m_copied += copied;
        return true;
    }
    if (copied < 0 && errno == EINTR) {
        return true; // the next step tries again
    }
    // Unsupported between these file systems, an error, or the end: the plain calls take over
    // for the rest of the file. They name the side that failed, and they make sure that the end
    // is the end (some file systems report nothing to copy where there is).
    m_inKernel = false;
    return false;
}

void CCopyExe::stepThroughBuffer() {
    if (!m_block) {
        m_block = std::make_unique<char[]>(kBlockSize);
    }
    ssize_t read = 0;
    do {
        read = ::read(m_source.get(), m_block.get(), kBlockSize);
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
        // A partial copy must not pass for a complete one.
        fail(Side::Source, reasonText(errno));
        return;
    }
    if (read == 0) {
        finish();
        return;
    }
    if (!m_output.write(std::string_view(m_block.get(), static_cast<std::size_t>(read)))) {
        fail(Side::Target, reasonText(errno));
        return;
    }
    m_copied += read;
}

void CCopyExe::finish() {
    m_source.close();
    if (isSettingsFile(m_name) && !keepOldSettings()) {
        fail(Side::Target, reasonText(errno));
        return;
    }
    // On the disk, then in place: the rename replaces whatever has the name, a link included,
    // and follows nothing.
    if (!m_output.commit()) {
        fail(Side::Target, reasonText(errno));
        return;
    }
    m_folder.close();
    m_status = Status::Done;
}

bool CCopyExe::keepOldSettings() {
    // Only a file of the user's own is read: through a link, another user's file would end up
    // readable by all in the installation.
    Descriptor old;
    old.reset(::openat(m_folder.get(), m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!old || ::fstat(old.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > kMaxSettingsBytes) {
        return true; // nothing to keep
    }
    const auto readAll = [](int fd, std::string& text) {
        char block[8192];
        for (;;) {
            const ssize_t got = ::pread(fd, block, sizeof block, static_cast<off_t>(text.size()));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return got == 0;
            }
            text.append(block, static_cast<std::size_t>(got));
            if (text.size() > kMaxSettingsBytes) {
                return true;
            }
        }
    };
    std::string previous;
    std::string fresh;
    if (!readAll(old.get(), previous) || previous.size() > kMaxSettingsBytes) {
        return true;
    }
    if (!readAll(m_output.fd(), fresh)) {
        return false;
    }
    if (fresh.size() > kMaxSettingsBytes) {
        return true;
    }
    const std::string merged = keepSettings(fresh, previous);
    if (::ftruncate(m_output.fd(), 0) != 0) {
        return false;
    }
    for (std::size_t written = 0; written < merged.size();) {
        const ssize_t put = ::pwrite(m_output.fd(), merged.data() + written,
                                     merged.size() - written, static_cast<off_t>(written));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<std::size_t>(put);
    }
    return true;
}

void CCopyExe::cancel() {
    if (m_status == Status::Copying) {
        fail(Side::Target, {});
    }
}

void CCopyExe::fail(Side side, const std::string& reason) {
    m_source.close();
    m_output.abandon();
    m_status = Status::Failed;
    if (reason.empty()) {
        return; // cancelled: nothing to report
    }
    const std::string& path = side == Side::Source ? m_sourcePath : m_targetPath;
    m_failure = {path, reason};
    if (side == Side::Source) {
        showInfo(formatText(GetString(7006, 10), path));
    } else {
        showInfo(formatText(GetString(7007, 10), path) + "\n" + reason);
    }
}

} // namespace setup
