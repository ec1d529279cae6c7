// SPDX-License-Identifier: MIT
#pragma once

#include "setup/execute.h"

#include <cstddef>
#include <memory>
#include <sys/types.h>

namespace setup {

// Copies one file a block per step. The bytes go into a temporary file beside the target, which
// replaces the target only once it is complete: a cancelled or failed copy removes the temporary
// file and leaves a file that was there before as it was, and a program that is running can be
// replaced. The target's folder must exist.
class CCopyExe final : public CExecute {
public:
    // A step moves at most this much: few system calls per megabyte, and still a small share of
    // a tick on a slow disk.
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

    enum class Status { NotStarted = 0, Done = 1, Copying = 2, Failed = 3 };

    CCopyExe() = default;
    ~CCopyExe() override;
    CCopyExe(const CCopyExe&) = delete;
    CCopyExe& operator=(const CCopyExe&) = delete;

    int start(const std::string& source, const std::string& target) override;
    void step() override;
    std::int64_t copiedBytes() const override { return m_copied; }
    bool isDone() const override { return m_status == Status::Done; }
    bool hasFailed() const override { return m_status == Status::Failed; }
    void cancel() override;
    CopyFailure failure() const override { return m_failure; }

    Status status() const { return m_status; }
    void setFileModes(FileModes modes) { m_modes = modes; }

private:
    // Owns a file descriptor; -1 for none.
    class Descriptor {
    public:
        Descriptor() = default;
        ~Descriptor() { close(); }
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;
        void reset(int fd) {
            close();
            m_fd = fd;
        }
        int get() const { return m_fd; }
        explicit operator bool() const { return m_fd >= 0; }
        // False when closing reports an error (data that did not reach the disk).
        bool close();

    private:
        int m_fd = -1;
    };

    enum class Side { Source, Target };

    // Moves one block with the kernel's file-to-file copy; false when that is not available for
    // this pair of files or meets the end, and the plain read and write must take over.
    bool stepInKernel();
    void stepThroughBuffer();
    void finish();
    // Closes both files, removes the temporary file and, unless reason is empty, shows text 7006
    // or 7007 for the side that failed.
    void fail(Side side, const std::string& reason);
    void removeTemporary();

    Descriptor m_source;
    Descriptor m_temporary;
    std::unique_ptr<char[]> m_block;
    std::string m_sourcePath;
    std::string m_targetPath;
    // The file the rename replaces: the target, or the file a link at the target points to.
    std::string m_replacedPath;
    std::string m_temporaryPath;
    bool m_inKernel = true;
    std::int64_t m_copied = 0;
    Status m_status = Status::NotStarted;
    CopyFailure m_failure;
    FileModes m_modes = FileModes::User;
};

} // namespace setup
