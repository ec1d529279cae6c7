// SPDX-License-Identifier: MIT
#pragma once

#include "setup/execute.h"

#include <string>
#include <sys/stat.h>

namespace setup {

// Owns a folder's descriptor; -1 for none.
class FolderHandle {
public:
    FolderHandle() = default;
    explicit FolderHandle(int fd) : m_fd(fd) {}
    ~FolderHandle() { reset(); }
    FolderHandle(FolderHandle&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    void reset(int fd = -1);
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Why a folder could not be opened: the path, and either the system's error or a reason of the
// installer's own (an owner refusal) that names path and owner already.
struct FolderFailure {
    std::string path;
    int error = 0;
    std::string refusal;
    // The reason in words for the user.
    std::string reason() const;
};

// Root installing into a folder that another user controls would do that user's bidding: the
// other user can plant links there between our look and our write. True when setup runs as root
// and therefore refuses such folders.
bool checksFolderOwners();

// Empty when root may work in the folder (or link) that info describes; otherwise the reason,
// naming path and owner: it belongs to another user, or others may write it and the sticky bit
// does not stop them from replacing what is ours. Always empty when not run as root.
std::string ownerRefusal(const std::string& path, const struct stat& info);

// The user name of uid, or the number when the system knows none.
std::string userName(uid_t uid);

// Opens the folder at path (made absolute), folder by folder from the root. The links the path
// itself names are the caller's choice and are followed, except, as root, a link that belongs to
// another user; as root every folder on the way must pass ownerRefusal. With create, missing
// folders are made with the modes, and nothing that appears meanwhile is followed. The handle
// is empty on failure, which failure then describes.
FolderHandle openDestinationFolder(const std::string& path, bool create, FileModes modes,
                                   FolderFailure& failure);

// Opens the folder name inside parent without following a link. With create a missing folder is
// made, and a link standing in its place is replaced by a new folder (what it points to stays
// untouched); without create a link fails with ELOOP. As root, an existing folder must pass
// ownerRefusal. shownPath names the folder in failures.
FolderHandle openSubfolder(int parent, const std::string& name, bool create, FileModes modes,
                           const std::string& shownPath, FolderFailure& failure);

// Opens target, a folder below the folder root: root as openDestinationFolder opens it, the
// rest with openSubfolder. A target outside root (or no root) is opened as a whole by
// openDestinationFolder.
FolderHandle openFolderBelow(const std::string& root, const std::string& target, bool create,
                             FileModes modes, FolderFailure& failure);

// True when text is valid UTF-8 and holds no U+FFFD, the character that stands in for bytes a
// dialog could not show.
bool isCleanUtf8(const std::string& text);

// True when path (existing or not) is the folder medium or lies below it; links followed.
bool liesInside(const std::string& path, const std::string& medium);

} // namespace setup
