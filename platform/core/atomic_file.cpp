// SPDX-License-Identifier: MIT
#include "platform/core/atomic_file.h"

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra {

namespace {

// isTemporaryName accepts exactly these characters in a suffix, so the clean-up of leftovers
// matches the names randomSuffix can make.
constexpr std::string_view kTemporaryAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kTemporarySuffixChars = 6;
// This caps the retries when a temporary name already exists (EEXIST).
constexpr int kNameAttempts = 100;

// Keeps errno across the clean-up of a failure, so that the caller learns the first cause.
class ErrnoKeeper {
public:
    // errno is captured at construction and restored by the destructor, so the closes and unlinks
    // of a clean-up cannot overwrite it.
    ErrnoKeeper() : m_error(errno) {}
    ~ErrnoKeeper() { errno = m_error; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
    int m_error;
};

std::string randomSuffix() {
    // Each thread gets its own generator, seeded once from random_device, so threads share no
    // state here.
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kTemporaryAlphabet.size() - 1);
    std::string suffix;
    for (std::size_t i = 0; i < kTemporarySuffixChars; ++i) {
        suffix += kTemporaryAlphabet[pick(random)];
    }
    return suffix;
}

// The rename is durable only once the folder's entry is on the disk too. A folder handle may be
// an O_PATH one, on which fsync fails, so the folder is opened anew for reading; a file system
// (or a folder the user may not read) that cannot sync it still has the file.
void syncFolder(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A bare "data.cfg" has an empty parent, so "." is used; "a/b.cfg" gives "a".
std::filesystem::path folderOf(const std::filesystem::path& file) {
    const std::filesystem::path parent = file.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

} // namespace

bool AtomicFile::open(const std::string& path, const AtomicFileOptions& options) {
    // Abandoning first drops the temporary of an earlier unfinished write.
    abandon();
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // With WriteThrough the rename replaces the file a link points to and leaves the link in
    // place. Otherwise a link at the path is itself replaced. An empty result from followLinks
    // means a loop or an error.
    const std::string target = options.links == LinkPolicy::WriteThrough ? followLinks(path) : path;
    if (target.empty()) {
        errno = ELOOP;
        return false;
    }
    const std::filesystem::path targetPath(target);
    const std::string name = targetPath.filename().string();
    // A path such as "dir/" has an empty file name and is refused with EISDIR.
    if (name.empty() || name == "." || name == "..") {
        errno = EISDIR;
        return false;
    }
    // All later openat, renameat and unlinkat calls are relative to this handle, so they stay in
    // the same folder even if the path changes meanwhile.
    m_folder = ::open(folderOf(targetPath).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        return false;
    }
    m_target = target;
    return create(name, options);
}

bool AtomicFile::openIn(int folder, const std::string& name, const AtomicFileOptions& options) {
    abandon();
    if (name.empty() || name.find('/') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    // The descriptor is duplicated so that the caller keeps its own; closeAll closes only the
    // copy.
    m_folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (m_folder < 0) {
        return false;
    }
    m_target = name;
    return create(name, options);
}

bool AtomicFile::create(const std::string& name, const AtomicFileOptions& options) {
    std::optional<unsigned> mode = options.mode;
    int refusal = 0;
    struct stat info {};
    // AT_SYMLINK_NOFOLLOW inspects the entry itself, not what a link points to.
    if (::fstatat(m_folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(info.st_mode)) {
            refusal = EISDIR;
        } else if (S_ISLNK(info.st_mode)) {
            // Only open() follows links, and only when asked: a link still standing here is
            // replaced by the rename.
        } else if (!S_ISREG(info.st_mode)) {
            refusal = ENODEV;
        } else if (::faccessat(m_folder, name.c_str(), W_OK, AT_EACCESS) != 0) {
            refusal = errno;
        } else if (!mode) {
            // Without a requested mode, the existing file's permission bits (all of 07777) are
            // kept. A new file without a mode is created 0666, less the umask.
            mode = static_cast<unsigned>(info.st_mode & 07777);
        }
    } else if (errno != ENOENT) {
        refusal = errno;
    }
    if (refusal != 0) {
        closeAll();
        errno = refusal;
        return false;
    }
    // A file whose mode is set afterwards starts private, so that nobody opens it in between.
    const mode_t created = mode ? 0600 : 0666;
    // The loop goes on only while the creation fails with EEXIST; any other error ends it.
    // Numbered names run like "name"+infix+"4711-0", then "-1", and so on.
    for (int attempt = 0; attempt < kNameAttempts && m_fd < 0; ++attempt) {
        m_temporaryName = name;
        m_temporaryName += options.infix;
        m_temporaryName += options.numberedByProcess
                               ? std::to_string(::getpid()) + "-" + std::to_string(attempt)
                               : randomSuffix();
        m_fd = ::openat(m_folder, m_temporaryName.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, created);
        if (m_fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (m_fd < 0) {
        m_temporaryName.clear();
        closeAll();
        return false;
    }
    // fchmod sets the exact mode, whatever the umask is.
    if (mode && ::fchmod(m_fd, static_cast<mode_t>(*mode)) != 0) {
        abandon();
        return false;
    }
    if (options.locked) {
        ::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    m_name = name;
    return true;
}

std::FILE* AtomicFile::stream() {
    if (m_stream == nullptr && m_fd >= 0) {
        // The stream shares the descriptor. From then on, write goes through the stream, and
        // commit closes both with fclose.
        m_stream = ::fdopen(m_fd, "wb");
    }
    return m_stream;
}

bool AtomicFile::write(std::string_view bytes) {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    if (m_stream != nullptr) {
        return std::fwrite(bytes.data(), 1, bytes.size(), m_stream) == bytes.size();
    }
    while (!bytes.empty()) {
        // A partial write is continued from where it stopped, and EINTR is retried.
        const ssize_t put = ::write(m_fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

bool AtomicFile::commit() {
    if (m_fd < 0) {
        errno = EBADF;
        return false;
    }
    int error = 0;
    // The buffer is flushed, the stream's error flag is checked and the file is synced before the
    // rename, so the target holds either the old content or all of the new.
    if (m_stream != nullptr && std::fflush(m_stream) != 0) {
        error = errno;
    } else if (m_stream != nullptr && std::ferror(m_stream) != 0) {
        error = EIO;
    } else if (::fsync(m_fd) != 0) {
        error = errno;
    }
    // Some file systems report a full disk or a lost write only when the file is closed.
    const int closed = m_stream != nullptr ? std::fclose(m_stream) : ::close(m_fd);
    // Only the first error is kept.
    if (closed != 0 && error == 0) {
        error = errno;
    }
    m_stream = nullptr;
    m_fd = -1;
    // The rename replaces the target in one step, and only when nothing failed before.
    if (error == 0 &&
        ::renameat(m_folder, m_temporaryName.c_str(), m_folder, m_name.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        // On failure the temporary is unlinked and the target is left untouched.
        abandon();
        errno = error;
        return false;
    }
    // Clearing the name means a later abandon does not unlink the name the file had before its
    // rename.
    m_temporaryName.clear();
    syncFolder(m_folder);
    closeAll();
    return true;
}

void AtomicFile::abandon() {
    const ErrnoKeeper keep;
    if (m_stream != nullptr) {
        std::fclose(m_stream);
    } else if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_stream = nullptr;
    m_fd = -1;
    // The temporary is unlinked only while the folder handle is still open.
    if (!m_temporaryName.empty() && m_folder >= 0) {
        ::unlinkat(m_folder, m_temporaryName.c_str(), 0);
    }
    m_temporaryName.clear();
    closeAll();
}

void AtomicFile::closeAll() {
    const ErrnoKeeper keep;
    if (m_folder >= 0) {
        ::close(m_folder);
    }
    m_folder = -1;
    m_target.clear();
    m_name.clear();
}

bool writeFileAtomically(const std::string& path, std::string_view content,
                         const AtomicFileOptions& options) {
    return writeFileAtomically(path, std::vector<std::string_view>{content}, options);
}

bool writeFileAtomically(const std::string& path, const std::vector<std::string_view>& parts,
                         const AtomicFileOptions& options) {
    AtomicFile file;
    if (!file.open(path, options)) {
        return false;
    }
    // Many small parts are gathered into one buffer so that they cost few system calls.
    std::string pending;
    constexpr std::size_t kBuffer = 1 << 16;
    pending.reserve(kBuffer);
    for (const std::string_view part : parts) {
        // With a 65536-byte buffer, 60000 pending bytes plus a 10000-byte part write the pending
        // bytes first, and the part is then buffered.
        if (pending.size() + part.size() > kBuffer) {
            if (!file.write(pending)) {
                return false;
            }
            pending.clear();
        }
        // A part larger than the buffer is written directly, after the pending bytes.
        if (part.size() > kBuffer) {
            if (!file.write(part)) {
                return false;
            }
        } else {
            pending.append(part);
        }
    }
    // The remaining bytes are written, even if none are left, and commit follows only if that
    // succeeds.
    return file.write(pending) && file.commit();
}

std::string followLinks(const std::string& path) {
    namespace fs = std::filesystem;
    constexpr int kMaxLinks = 40; // as the kernel allows before ELOOP
    fs::path current(path);
    // This allows up to 41 lookups.
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(current, ec);
        // A missing entry is checked before ec, because symlink_status reports it through ec too.
        // A missing file is a valid result, since the file is then created.
        if (status.type() == fs::file_type::not_found) {
            return current.string();
        }
        if (ec) {
            return {};
        }
        if (!fs::is_symlink(status)) {
            return current.string();
        }
        fs::path next = fs::read_symlink(current, ec);
        if (ec || next.empty()) {
            return {};
        }
        if (next.is_relative()) {
            // A relative link target is taken from the link's folder: for "/etc/a" pointing to
            // "b", the result is "/etc/b".
            next = current.parent_path() / next;
        }
        current = std::move(next);
    }
    return {}; // a loop of links
}

bool isTemporaryName(std::string_view name, std::string_view targetName, std::string_view infix) {
    // The length is checked first so that the substrings below always exist. For example, "x.cfg"
    // with the infix ".tmp" needs 15 characters.
    if (name.size() != targetName.size() + infix.size() + kTemporarySuffixChars ||
        name.substr(0, targetName.size()) != targetName ||
        name.substr(targetName.size(), infix.size()) != infix) {
        return false;
    }
    const std::string_view suffix = name.substr(targetName.size() + infix.size());
    return suffix.find_first_not_of(kTemporaryAlphabet) == std::string_view::npos;
}

void removeLeftoverTemporaries(const std::string& path, std::string_view infix) {
    namespace fs = std::filesystem;
    const fs::path targetPath(path);
    const std::string targetName = targetPath.filename().string();
    std::error_code ec;
    // Any error while reading the folder ends the loop without a report.
    for (fs::directory_iterator it(folderOf(targetPath), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // is_regular_file follows links, so is_symlink is checked too, to leave links alone.
        if (isTemporaryName(name, targetName, infix) && it->is_regular_file(typeError) &&
            !it->is_symlink(typeError)) {
            ::unlink(it->path().c_str());
        }
    }
}

} // namespace kelvra
