// SPDX-License-Identifier: MIT
#include "setup/copyexe.h"

#include "setup/messages.h"
#include "setup/setup_texts.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace setup {

namespace fs = std::filesystem;

namespace {

// The file that replacing path must replace: a link at path stands for the file it points to,
// as writing through it always did, so the link stays a link.
std::string replacedFile(const std::string& path) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) {
        return path;
    }
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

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

CCopyExe::~CCopyExe() {
    // A job that ends with the window must not leave its half-written file behind.
    m_temporary.close();
    removeTemporary();
}

int CCopyExe::start(const std::string& source, const std::string& target) {
    m_source.close();
    m_temporary.close();
    removeTemporary();
    m_sourcePath = source;
    m_targetPath = target;
    m_replacedPath.clear();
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

    m_replacedPath = replacedFile(target);
    std::string refusal;
    struct stat targetInfo {};
    if (::stat(m_replacedPath.c_str(), &targetInfo) == 0) {
        if (targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino) {
            // The medium chosen as destination: replacing a file by itself gains nothing, and
            // the installation would be reported complete without having installed anything.
            refusal = GetString(8000, 11);
        } else if (S_ISDIR(targetInfo.st_mode)) {
            refusal = reasonText(EISDIR);
        } else if (!S_ISREG(targetInfo.st_mode)) {
            refusal = GetString(8002, 11);
        } else if (::access(m_replacedPath.c_str(), W_OK) != 0) {
            // The rename would replace a file the user may not write (the folder decides), but
            // a write-protected file stays as it is.
            refusal = reasonText(errno);
        }
    } else if (errno != ENOENT) {
        refusal = reasonText(errno);
    }
    if (refusal.empty()) {
        std::string pattern = m_replacedPath + ".tmpXXXXXX";
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            refusal = reasonText(errno);
        } else {
            m_temporary.reset(fd);
            m_temporaryPath = pattern;
            if (::fchmod(fd, installedMode(sourceInfo.st_mode, m_modes)) != 0) {
                refusal = reasonText(errno);
            }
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
        ::copy_file_range(m_source.get(), nullptr, m_temporary.get(), nullptr, kBlockSize, 0);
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
    for (ssize_t written = 0; written < read;) {
        const ssize_t put = ::write(m_temporary.get(), m_block.get() + written,
                                    static_cast<std::size_t>(read - written));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(Side::Target, reasonText(errno));
            return;
        }
        written += put;
    }
    m_copied += read;
}

void CCopyExe::finish() {
    m_source.close();
    // Some file systems report a full disk only when the file is closed.
    if (!m_temporary.close()) {
        fail(Side::Target, reasonText(errno));
        return;
    }
    if (::rename(m_temporaryPath.c_str(), m_replacedPath.c_str()) != 0) {
        fail(Side::Target, reasonText(errno));
        return;
    }
    m_temporaryPath.clear();
    m_status = Status::Done;
}

void CCopyExe::cancel() {
    if (m_status == Status::Copying) {
        fail(Side::Target, {});
    }
}

void CCopyExe::fail(Side side, const std::string& reason) {
    m_source.close();
    m_temporary.close();
    removeTemporary();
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

void CCopyExe::removeTemporary() {
    if (!m_temporaryPath.empty()) {
        ::unlink(m_temporaryPath.c_str());
        m_temporaryPath.clear();
    }
}

} // namespace setup
