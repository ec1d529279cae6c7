// SPDX-License-Identifier: MIT
#include "setup/dest_folder.h"

#include "setup/messages.h"
#include "setup/setup_texts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace setup {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// Splits on '/' and drops the empty parts that leading, doubled or trailing slashes leave; "." and
// ".." are kept for the walk to apply. The loop runs while begin <= size so the last part is
// taken: find gives npos there, clamped to size. Example: "/a//b/" gives {"a", "b"}.
std::deque<std::string> componentsOf(const std::string& path) {
    std::deque<std::string> parts;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const std::size_t end = std::min(path.find('/', begin), path.size());
        if (end > begin) {
            parts.push_back(path.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return parts;
}

// A slash is added only when folder lacks one, so "/" and "x" give "/x", not "//x".
std::string joined(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// Text before the last slash, with "/" for "/a", "/" or a name without a slash: "/a/b" gives "/a".
// It only keeps the shown path in step with a ".." taken on the descriptor.
std::string parentOf(const std::string& folder) {
    const auto slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// Fills failure and returns an empty handle, so each refusal is a single return.
FolderHandle fail(FolderFailure& failure, const std::string& path, int error,
                  std::string refusal = {}) {
    failure = {path, error, std::move(refusal)};
    return {};
}

// Makes the folder name in parent and opens it: new folders only, so nothing of anyone else's
// is touched. EEXIST when something appeared there meanwhile.
int makeAndOpen(int parent, const std::string& name, FileModes modes) {
    // mkdirat fails with EEXIST when anything stands at the name, so only a folder made by this
    // call is opened; its 0777 is lowered by the umask.
    if (::mkdirat(parent, name.c_str(), 0777) != 0) {
        return -1;
    }
    // O_NOFOLLOW makes the open fail if the new folder was swapped for a link between mkdirat and
    // openat.
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // mkdir applies the umask; a folder for all users must be open to them whatever it is.
    if (modes == FileModes::AllUsers && ::fchmod(fd, 0755) != 0) {
        // errno is kept across close so the caller sees the error of fchmod.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

// reset closes the descriptor held before; other is left at -1 so its destructor does not close
// the moved one. Moving into itself changes nothing.
FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        reset(other.m_fd);
        other.m_fd = -1;
    }
    return *this;
}

void FolderHandle::reset(int fd) {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

// A refusal text, when set, takes the place of the errno text.
std::string FolderFailure::reason() const {
    return refusal.empty() ? reasonText(error) : refusal;
}

bool checksFolderOwners() {
    return ::geteuid() == 0;
}

// getpwuid_r with a 16 KiB buffer; on an error or a uid without an entry the number itself is the
// name.
std::string userName(uid_t uid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

// Empty means accepted. Only when owners are checked does it refuse an entry owned by another user
// (text 8100) or a folder that others may write into without the sticky bit (text 8101); each text
// gets the path, then the owner's name.
std::string ownerRefusal(const std::string& path, const struct stat& info) {
    if (!checksFolderOwners()) {
        return {};
    }
    if (info.st_uid != ::geteuid()) {
        return formatText(formatText(GetString(8100, 12), path), userName(info.st_uid));
    }
    // A link's own mode bits mean nothing; only folders can be written into.
    if (S_ISDIR(info.st_mode) && (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0) {
        return formatText(formatText(GetString(8101, 12), path), userName(info.st_uid));
    }
    return {};
}

// Walks the absolute path from "/" one name at a time on descriptors and resolves links itself, so
// the owner of each folder and link met can be checked before it is used. failure is cleared first
// and is set on every empty result.
FolderHandle openDestinationFolder(const std::string& path, bool create, FileModes modes,
                                   FolderFailure& failure) {
    failure = {};
    std::error_code error;
    // A relative path is taken from the current folder; an empty one fails with ENOENT.
    const std::string absolute = path.empty() ? path : fs::absolute(path, error).string();
    if (absolute.empty() || error) {
        return fail(failure, path, error ? error.value() : ENOENT);
    }
    std::deque<std::string> rest = componentsOf(absolute);
    std::string current = "/";
    FolderHandle folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!folder || ::fstat(folder.get(), &info) != 0) {
        return fail(failure, current, errno);
    }
    if (std::string refusal = ownerRefusal(current, info); !refusal.empty()) {
        return fail(failure, current, EPERM, refusal);
    }
    // Counts every link followed in the whole walk, not per name; the 41st gives ELOOP.
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.front();
        rest.pop_front();
        if (name == ".") {
            continue;
        }
        // ".." is taken on the folder the walk reached, so with b a link to /x/y, "/a/b/.." ends
        // in /x, not /a.
        if (name == "..") {
            // The physical parent of where the walk stands, as the kernel would take it.
            folder.reset(::openat(folder.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!folder) {
                return fail(failure, current, errno);
            }
            current = parentOf(current);
            continue;
        }
        const std::string here = joined(current, name);
        if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only a missing name is made, and only with create; any other error ends the walk.
            if (errno != ENOENT || !create) {
                return fail(failure, here, errno);
            }
            const int made = makeAndOpen(folder.get(), name, modes);
            if (made < 0) {
                // EEXIST here means something appeared at the name after fstatat and is reported
                // as not a folder.
                return fail(failure, here, errno == EEXIST ? ENOTDIR : errno);
            }
            // A folder just made is empty, so every later name is missing and made in turn.
            folder.reset(made);
            current = here;
            continue;
        }
        // The link's own owner is checked, then its target's names go in front of what is left:
        // rest {"c"} with b pointing at "../d" becomes {"..", "d", "c"}. An absolute target
        // restarts the walk at "/".
        if (S_ISLNK(info.st_mode)) {
            if (std::string refusal = ownerRefusal(here, info); !refusal.empty()) {
                return fail(failure, here, EPERM, refusal);
            }
            if (++links > kMaxLinks) {
                return fail(failure, here, ELOOP);
            }
            std::vector<char> target(PATH_MAX + 1);
            const ssize_t length =
                ::readlinkat(folder.get(), name.c_str(), target.data(), target.size() - 1);
            if (length < 0) {
                return fail(failure, here, errno);
            }
            const std::string pointed(target.data(), static_cast<std::size_t>(length));
            std::deque<std::string> parts = componentsOf(pointed);
            rest.insert(rest.begin(), parts.begin(), parts.end());
            if (!pointed.empty() && pointed.front() == '/') {
                folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                current.assign(1, '/');
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            return fail(failure, here, ENOTDIR);
        }
        // The owner check uses fstat of the descriptor opened with O_NOFOLLOW, so it applies to
        // what was opened rather than to what fstatat saw.
        FolderHandle next(
            ::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // What was looked at must be what is opened: a folder swapped for a link meanwhile fails.
        if (!next || ::fstat(next.get(), &info) != 0) {
            return fail(failure, here, errno);
        }
        if (std::string refusal = ownerRefusal(here, info); !refusal.empty()) {
            return fail(failure, here, EPERM, refusal);
        }
        folder = std::move(next);
        current = here;
    }
    return folder;
}

// One level below an open parent. Unlike the walk, a link at name is removed and replaced by a new
// folder when create is set, and refused with ELOOP otherwise; shownPath names the entry in every
// failure.
FolderHandle openSubfolder(int parent, const std::string& name, bool create, FileModes modes,
                           const std::string& shownPath, FolderFailure& failure) {
    failure = {};
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode)) {
            if (!create) {
                return fail(failure, shownPath, ELOOP);
            }
            // Somebody else's link, or an old one: the installation gets a folder of its own
            // and whatever the link points to stays as it was.
            if (::unlinkat(parent, name.c_str(), 0) != 0) {
                return fail(failure, shownPath, errno);
            }
        } else if (!S_ISDIR(info.st_mode)) {
            return fail(failure, shownPath, ENOTDIR);
        } else {
            FolderHandle folder(
                ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!folder || ::fstat(folder.get(), &info) != 0) {
                // ELOOP from O_NOFOLLOW means the folder became a link after fstatat, reported as
                // not a folder.
                return fail(failure, shownPath, errno == ELOOP ? ENOTDIR : errno);
            }
            if (std::string refusal = ownerRefusal(shownPath, info); !refusal.empty()) {
                return fail(failure, shownPath, EPERM, refusal);
            }
            return folder;
        }
    } else if (errno != ENOENT || !create) {
        return fail(failure, shownPath, errno);
    }
    const int made = makeAndOpen(parent, name, modes);
    if (made < 0) {
        return fail(failure, shownPath, errno == EEXIST ? ENOTDIR : errno);
    }
    return FolderHandle(made);
}

// For a target lexically below root, root is walked as a destination and each level beneath it
// goes through openSubfolder. Example: root "/opt/app", target "/opt/app/bin/x" gives relative
// "bin/x". A target equal to root gives ".", which counts as below; "/opt" gives "..", and an
// empty root falls back to walking the whole target.
FolderHandle openFolderBelow(const std::string& root, const std::string& target, bool create,
                             FileModes modes, FolderFailure& failure) {
    const fs::path rootPath = fs::path(root).lexically_normal();
    const fs::path targetPath = fs::path(target).lexically_normal();
    const fs::path relative = targetPath.lexically_relative(rootPath);
    const bool below = !root.empty() && !relative.empty() && *relative.begin() != "..";
    if (!below) {
        return openDestinationFolder(target, create, modes, failure);
    }
    FolderHandle folder = openDestinationFolder(root, create, modes, failure);
    std::string shown = rootPath.string();
    if (shown.size() > 1 && shown.back() == '/') {
        shown.pop_back();
    }
    for (const fs::path& part : relative) {
        // A failure at any level stops the loop, and failure keeps what that level recorded.
        if (!folder) {
            break;
        }
        const std::string name = part.string();
        // A trailing slash on target leaves an empty last part.
        if (name.empty() || name == ".") {
            continue;
        }
        shown = joined(shown, name);
        folder = openSubfolder(folder.get(), name, create, modes, shown, failure);
    }
    return folder;
}

// False for ill-formed UTF-8 and for U+FFFD. Lead bytes C0, C1 and F5 to FF are refused by the
// ranges, which also rules out overlong two-byte forms.
bool isCleanUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text.
        if (i + length > size) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        // Example: E0 80 80 decodes to 0 and is overlong; F4 90 80 80 decodes to 0x110000, beyond
        // 0x10FFFF; ED A0 80 decodes to 0xD800, a surrogate.
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFD) {
            return false;
        }
        i += length;
    }
    return true;
}

// True when path, or its nearest existing ancestor resolved through links, is the medium folder or
// below it. Folders are compared by device and inode, so another spelling or link to the medium
// still matches.
bool liesInside(const std::string& path, const std::string& medium) {
    struct stat mediumInfo {};
    if (medium.empty() || path.empty() || ::stat(medium.c_str(), &mediumInfo) != 0) {
        return false;
    }
    std::error_code error;
    // The part that exists decides: what is still to be made would be made inside it.
    fs::path existing = fs::absolute(path, error).lexically_normal();
    // Climbs to the nearest existing ancestor; a root that does not exist ends the climb. When
    // fs::absolute fails the path is empty and canonical below fails too.
    while (!existing.empty() && !fs::exists(existing, error)) {
        if (existing == existing.parent_path()) {
            return false;
        }
        existing = existing.parent_path();
    }
    fs::path folder = fs::canonical(existing, error);
    if (error) {
        return false;
    }
    // Compares each folder from the resolved path up to "/" with the medium.
    for (;;) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0 && info.st_dev == mediumInfo.st_dev &&
            info.st_ino == mediumInfo.st_ino) {
            return true;
        }
        if (folder == folder.parent_path()) {
            return false;
        }
        folder = folder.parent_path();
    }
}

} // namespace setup
