// SPDX-License-Identifier: MIT
#pragma once

#include "setup/dest_folder.h"
#include "setup/execute.h"

#include "platform/core/atomic_file.h"

#include <cstddef>
#include <memory>
#include <sys/types.h>

namespace setup {

// Copies one file a block per step. The bytes go into a temporary file beside the target, which
// replaces the target only once it is complete: a cancelled or failed copy removes the temporary
// file and leaves a file that was there before as it was, and a program that is running can be
// replaced. The target's folder must exist. A link standing at the target is replaced by the new
// file, never written through: whoever put it there chose where it points, not setup.
//
// A settings file (a name ending in ".ini") that is replaced keeps what the user set: the new
// file is the medium's, with every key of the old one written back (see keepSettings), so a
// re-install brings new keys without losing language, help system or zoom.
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
    // The same for the file name inside the open folder (a descriptor the job duplicates);
    // shownTarget names it in messages.
    int startIn(const std::string& source, int folder, const std::string& name,
                const std::string& shownTarget);
    void setDestinationRoot(const std::string& root) override { m_root = root; }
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
    // Closes the source, abandons the temporary file and, unless reason is empty, shows text 7006
    // or 7007 for the side that failed.
    void fail(Side side, const std::string& reason);
    // Writes the old settings file's keys into the finished copy; false with errno on failure.
    bool keepOldSettings();

    Descriptor m_source;
    Descriptor m_folder;
    kelvra::AtomicFile m_output;
    std::unique_ptr<char[]> m_block;
    std::string m_sourcePath;
    std::string m_targetPath;
    // The target's name inside m_folder.
    std::string m_name;
    std::string m_root;
    // Why start could not open the target's folder, for startIn to report.
    std::string m_folderRefusal;
    bool m_inKernel = true;
    std::int64_t m_copied = 0;
    Status m_status = Status::NotStarted;
    CopyFailure m_failure;
    FileModes m_modes = FileModes::User;
};

// The settings file fresh (the medium's) with every key of previous (the user's old file) set to
// the user's value: a key of a section the fresh file has replaces its line there or is added
// after the section's last line, a section the fresh file lacks is appended. Keys are matched
// without regard to case, the first of a name wins; comments and lines before the first
// section are not carried over. New lines take the fresh file's line ends.
std::string keepSettings(const std::string& fresh, const std::string& previous);

} // namespace setup
