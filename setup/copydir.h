// SPDX-License-Identifier: MIT
#pragma once

#include "setup/copyexe.h"
#include "setup/execute.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <vector>

namespace setup {

// Copies every entry of a folder that matches a pattern into a target folder, creating the
// target folder, copying subfolders recursively and overwriting without asking. Below the
// destination root no link is followed: one standing in place of a folder or a file is
// replaced by the folder or file. The work is
// done in small steps (one entry, or one block of a file) so that the interpreter can spread a
// large folder over its ticks and the user can cancel it. A link to a file is copied as the
// file it points to; a link to a folder is not followed, so a loop of links on the medium
// cannot run the copy in circles. Directory copies count no bytes toward the progress.
class CCopyDir final : public CExecute {
public:
    // Finds the first matching entry and creates the target folder; the copying happens in the
    // steps. 0, with no message of its own, when the source folder cannot be read, nothing
    // matches or the target folder cannot be created.
    int start(const std::string& sourcePattern, const std::string& targetFolder) override;
    void step() override;
    std::int64_t copiedBytes() const override { return 0; }
    bool isDone() const override { return m_status == Status::Done; }
    bool hasFailed() const override { return m_status == Status::Failed; }
    void cancel() override;
    CopyFailure failure() const override { return m_failure; }

    void setDestinationRoot(const std::string& root) override { m_root = root; }

    void setFileModes(FileModes modes) {
        m_modes = modes;
        m_file.setFileModes(modes);
    }

private:
    enum class Status { Done, Copying, Failed };

    // One folder being walked and the folder its entries go to, held open so that no link
    // put in its place meanwhile can redirect them.
    struct Level {
        std::filesystem::directory_iterator entries;
        std::filesystem::path target;
        FolderHandle folder;
    };

    // Takes the next entry of the innermost folder that is being walked.
    void nextEntry();
    // Skips the entries of the pattern's folder that the pattern does not match; false, with
    // the failure recorded, when the folder cannot be read on.
    bool skipUnmatched();
    void enterFolder(const std::filesystem::path& source, const std::filesystem::path& target);
    void fail(const std::filesystem::path& path, int error);
    void fail(const FolderFailure& failure);

    std::string m_root;
    std::string m_wildcard;
    std::vector<Level> m_levels;
    CCopyExe m_file;
    bool m_fileRunning = false;
    // The target folder itself, never walked as a source when it lies inside the source.
    dev_t m_targetDevice = 0;
    ino_t m_targetInode = 0;
    Status m_status = Status::Done;
    CopyFailure m_failure;
    FileModes m_modes = FileModes::User;
};

// Matches name against a pattern of '*' and '?' wildcards; "*.*" matches every name, also one
// without a dot.
bool matchesWildcard(const std::string& pattern, const std::string& name);

// True when path names an existing folder (links followed). The process's current folder stays.
bool folderExists(const std::string& path);

// Creates every missing folder of path from the root down: 0 when the whole path exists
// afterwards, 1 when a folder cannot be created. Folders that exist keep their modes.
int createFolderPath(const std::string& path, FileModes modes = FileModes::User);
// The same, with the reason and the folder that could not be created.
int createFolderPath(const std::string& path, std::error_code& error, std::string& failedFolder,
                     FileModes modes = FileModes::User);

// Creates one folder with the modes of the installation; EEXIST when something is there.
int makeFolder(const std::string& path, FileModes modes);

} // namespace setup
