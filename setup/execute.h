// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace setup {

// How copied files and created folders get their permission bits: as any file of the user who
// runs setup (the umask applies), or, for an installation for all users, set explicitly
// whatever the umask: folders and programs 0755, data 0644.
enum class FileModes { User, AllUsers };

// The file or folder a copy failed on and why, in words for the user.
struct CopyFailure {
    std::string path;
    std::string reason;
};

// A copy job that the interpreter steps from its timer until it is done.
class CExecute {
public:
    virtual ~CExecute() = default;

    // 1 when the copy has started (or, for a job done in one go, has been done), 0 otherwise.
    virtual int start(const std::string& source, const std::string& target) = 0;
    // One unit of work.
    virtual void step() = 0;
    // Bytes copied since start.
    virtual std::int64_t copiedBytes() const = 0;
    virtual bool isDone() const = 0;
    // True when the job stopped on an error after it had started; it has reported it already.
    virtual bool hasFailed() const { return false; }
    // Stops a running job and removes what it has not finished writing.
    virtual void cancel() {}
    // What the last failed start or step failed on; empty while nothing failed.
    virtual CopyFailure failure() const { return {}; }
    // The installation's folder: below it the job follows no link, since it did not make them
    // (the links the folder's own path names are the user's choice). Empty: only the last
    // part of a target is taken as it stands.
    virtual void setDestinationRoot(const std::string& root) { (void)root; }
};

} // namespace setup
