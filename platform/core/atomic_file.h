// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// Files replaced whole: the new contents go into a temporary file beside the target, which is
// flushed to the disk, renamed over the target and made durable by a sync of the folder. Until
// the rename the target holds what it held before, and a reader sees either the old file or the
// new one, never a part; neither a failed write, a full disk nor a killed program changes it.
//
// What stands at the target's name:
// - nothing: the file is created;
// - a regular file the user may write: it is replaced, keeping its permission bits unless the
//   options set them;
// - a regular file the user may not write: refused (EACCES), although the folder would allow
//   the rename: a write-protected file stays as it is;
// - a folder (EISDIR) or anything else that is not a regular file, a pipe or a device (ENODEV):
//   refused;
// - a symbolic link, dangling or not: with LinkPolicy::Replace the link itself is replaced by the
//   new file and nothing is ever written where it points (whoever put it there chose where it
//   points, not the writer); with LinkPolicy::WriteThrough the chain of links is followed, a
//   dangling one to where its file is to be created, and that file is what the cases above
//   look at.
//
// The temporary file is "<target's name><infix><suffix>", created with O_EXCL and O_NOFOLLOW
// (nobody can have put a link under it), the suffix six random letters or digits, or, for a
// writer whose leftovers are traced back to it, "<process id>-<n>". A program killed while it
// writes leaves its temporary file behind under that recognisable name and the target intact.
// On every failure the temporary file is removed and errno tells why.

enum class LinkPolicy { Replace, WriteThrough };

struct AtomicFileOptions {
    LinkPolicy links = LinkPolicy::Replace;
    // Permission bits of the new file; without them those of the regular file it replaces, or
    // for a new file 0666 less the umask, as for any file the user creates.
    std::optional<unsigned> mode;
    std::string_view infix = ".tmp";
    bool numberedByProcess = false;
    // Holds an exclusive flock on the temporary file while it is open, so that a finder of
    // leftovers can tell a live writer's file from an abandoned one. A file system without
    // locks only loses that check.
    bool locked = false;
};

// A file written piece by piece and put in place at commit(): the streaming form, for output
// too large to be held in memory (recordings, copies). Dropping it unfinished abandons it.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { abandon(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file beside the file at path. False, with errno set, when the
    // target is refused or no temporary file can be made in its folder. An open file is
    // abandoned first.
    bool open(const std::string& path, const AtomicFileOptions& options = {});
    // The same for the file name inside the open folder (a descriptor, which may be an O_PATH
    // one; the object keeps its own duplicate): nothing of the path to the folder is looked up
    // again, so a caller that opened the folder safely keeps that safety.
    bool openIn(int folder, const std::string& name, const AtomicFileOptions& options = {});

    bool isOpen() const { return m_fd >= 0; }
    // The temporary file, open for reading and writing, for a caller that writes by itself
    // (copy_file_range, pwrite, ftruncate).
    int fd() const { return m_fd; }
    // A stdio stream on the temporary file, made on the first call; commit flushes it.
    std::FILE* stream();
    // Appends all of bytes, through interruptions and short writes. False, with errno kept (a
    // full disk is ENOSPC), on failure; the file stays open for abandon().
    bool write(std::string_view bytes);

    // Flushes the temporary file to the disk, renames it over the target and syncs the folder.
    // False, with the target as it was, the temporary file removed and errno set, if any step
    // fails. The object is closed afterwards either way.
    bool commit();
    // Closes and removes the temporary file: the target stays as it was.
    void abandon();

    // The target's path (links followed as the options asked) and the temporary file's name
    // inside its folder, while open.
    const std::string& target() const { return m_target; }
    const std::string& temporaryName() const { return m_temporaryName; }

private:
    bool create(const std::string& name, const AtomicFileOptions& options);
    void closeAll();

    int m_folder = -1;
    int m_fd = -1;
    std::FILE* m_stream = nullptr;
    std::string m_target;
    std::string m_name;
    std::string m_temporaryName;
};

// Replaces the file at path with content (or the concatenated parts) as AtomicFile does. False,
// with errno set, on any failure, leaving the file as it was and no temporary file behind.
bool writeFileAtomically(const std::string& path, std::string_view content,
                         const AtomicFileOptions& options = {});
bool writeFileAtomically(const std::string& path, const std::vector<std::string_view>& parts,
                         const AtomicFileOptions& options = {});

// The file a chain of symbolic links at path leads to, a dangling link's included (where that
// file is to be created); path itself when it is no link. Empty for a loop of links or a link
// that cannot be read. Links are followed one by one, a relative one from its own folder, since
// a canonical form cannot be had for a path that does not exist.
std::string followLinks(const std::string& path);

// True when name is that of a temporary file of targetName with the random suffix and infix.
bool isTemporaryName(std::string_view name, std::string_view targetName,
                     std::string_view infix = ".tmp");

// Removes the temporary files with random suffixes that interrupted writes of the file at path
// left in its folder. Only regular files are removed, never what a link of such a name points
// to. For files that only one writer at a time replaces: a concurrent writer would lose its
// temporary file and fail.
void removeLeftoverTemporaries(const std::string& path, std::string_view infix = ".tmp");

} // namespace kelvra
