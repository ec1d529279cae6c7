#pragma once

#include "setup/execute.h"

#include <cstdio>
#include <memory>

namespace setup {

// Copies one file in blocks of 2000 bytes, one block per step. The target's folder must exist.
class CCopyExe final : public CExecute {
public:
    static constexpr std::size_t kBlockSize = 2000;

    enum class Status { NotStarted = 0, Done = 1, Copying = 2, Failed = 3 };

    int start(const std::string& source, const std::string& target) override;
    void step() override;
    std::int64_t copiedBytes() const override { return m_copied; }
    bool isDone() const override { return m_status == Status::Done; }
    bool hasFailed() const override { return m_status == Status::Failed; }
    void cancel() override;

    Status status() const { return m_status; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    // Gives the open target the permission bits of the open source; false when it cannot.
    bool takeSourceMode();
    // Closes both files, removes the unfinished target and shows text for it when not empty.
    void fail(const char* text, const std::string& path);

    File m_source;
    File m_target;
    char m_block[kBlockSize] = {};
    std::string m_sourcePath;
    std::string m_targetPath;
    std::int64_t m_copied = 0;
    Status m_status = Status::NotStarted;
};

} // namespace setup
