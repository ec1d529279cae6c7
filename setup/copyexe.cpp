#include "setup/copyexe.h"

#include "setup/messages.h"
#include "setup/setup_texts.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace setup {

int CCopyExe::start(const std::string& source, const std::string& target) {
    m_source.reset();
    m_target.reset();
    m_sourcePath = source;
    m_targetPath = target;
    m_copied = 0;
    m_status = Status::NotStarted;

    // A folder opens for reading on Linux and fails only at the first read; refuse it here.
    std::error_code error;
    if (!std::filesystem::is_directory(source, error)) {
        m_source.reset(std::fopen(source.c_str(), "rb"));
    }
    if (!m_source) {
        showInfo(formatText(GetString(7006, 10), source));
        return 0;
    }
    // Opening the target for writing would empty a source that is the same file before a block
    // of it was read. That file is already in place: the copy is complete, its bytes counted.
    if (std::filesystem::equivalent(source, target, error) && !error) {
        struct stat info {};
        m_copied = fstat(fileno(m_source.get()), &info) == 0 ? info.st_size : 0;
        m_source.reset();
        m_status = Status::Done;
        return 1;
    }
    m_target.reset(std::fopen(target.c_str(), "wb"));
    if (!m_target || !takeSourceMode()) {
        m_source.reset();
        m_target.reset();
        showInfo(formatText(GetString(7007, 10), target));
        return 0;
    }
    m_status = Status::Copying;
    return 1;
}

bool CCopyExe::takeSourceMode() {
    // The installed program must stay executable: the target gets the source's permission bits
    // as a new file of this user would (the umask applies), also when it replaces an older file.
    struct stat source {};
    if (fstat(fileno(m_source.get()), &source) != 0) {
        return false;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(fileno(m_target.get()), source.st_mode & 0777 & ~mask) == 0;
}

void CCopyExe::step() {
    if (m_status != Status::Copying) {
        return;
    }
    const std::size_t read = std::fread(m_block, 1, kBlockSize, m_source.get());
    if (read == 0) {
        if (std::ferror(m_source.get()) != 0) {
            // A partial copy must not pass for a complete one.
            fail(GetString(7006, 10), m_sourcePath);
            return;
        }
        m_source.reset();
        // Buffered data reaches the disk at close; a full disk shows only here.
        std::FILE* target = m_target.release();
        if (std::fclose(target) != 0) {
            fail(GetString(7007, 10), m_targetPath);
            return;
        }
        m_status = Status::Done;
        return;
    }
    if (std::fwrite(m_block, 1, read, m_target.get()) != read) {
        fail(GetString(7007, 10), m_targetPath);
        return;
    }
    m_copied += static_cast<std::int64_t>(read);
}

void CCopyExe::cancel() {
    if (m_status == Status::Copying) {
        fail(nullptr, m_targetPath);
    }
}

void CCopyExe::fail(const char* text, const std::string& path) {
    m_source.reset();
    m_target.reset();
    // Only a file this job created or truncated goes; a device or a link target stays.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(m_targetPath, ignored))) {
        std::filesystem::remove(m_targetPath, ignored);
    }
    m_status = Status::Failed;
    if (text != nullptr) {
        showInfo(formatText(text, path));
    }
}

} // namespace setup
