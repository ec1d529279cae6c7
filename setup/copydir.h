#pragma once

#include "setup/execute.h"

namespace setup {

// Copies every entry of a folder that matches a pattern into a target folder in one go, creating
// the target folder, copying subfolders recursively and overwriting without asking. Directory
// copies count no bytes toward the progress.
class CCopyDir final : public CExecute {
public:
    int start(const std::string& sourcePattern, const std::string& targetFolder) override;
    void step() override {}
    std::int64_t copiedBytes() const override { return 0; }
    bool isDone() const override { return m_done; }

private:
    bool m_done = false;
};

// Matches name against a pattern of '*' and '?' wildcards; "*.*" matches every name, also one
// without a dot.
bool matchesWildcard(const std::string& pattern, const std::string& name);

// True when path names an existing folder (links followed). The process's current folder stays.
bool folderExists(const std::string& path);

// Creates every missing folder of path from the root down: 0 when the whole path exists
// afterwards, 1 when a folder cannot be created.
int createFolderPath(const std::string& path);

} // namespace setup
