// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/message_sink.h"
#include "platform/core/profile_file.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kelvra {

class ParameterSet;

// Which file a set lives in decides its messages: the configuration file (texts 1002-1004)
// or the settings file KELVRA.INI (texts 1005-1007).
enum class ParameterFile { Configuration, Settings };

// No configuration or settings file comes anywhere near this size (a configuration of ten units
// has about 5 kB); a larger file is something else and is not read.
inline constexpr std::size_t kMaxParameterFileBytes = 1024 * 1024;

// One reading or one writing of a whole configuration or settings file, shared by any number of
// parameter sets. While one exists, ReadVar and ReadAll of every set on the same path read its
// copy of the file, and while a ParameterFileWriter exists, WriteVar and WriteAll change that
// copy instead of the file: the file is read once and written once, with the semantics of the
// key-by-key operations. The sets reach it by the path alone, so that the windows that own them
// need nothing but the path. Sessions live on the stack of the one user-interface thread.
class ParameterFileSession {
public:
    ParameterFileSession(const ParameterFileSession&) = delete;
    ParameterFileSession& operator=(const ParameterFileSession&) = delete;
    virtual ~ParameterFileSession();

    const std::string& path() const { return m_path; }

    // The innermost session on path, or nullptr.
    static ParameterFileSession* find(const std::string& path);

protected:
    // maxBytes 0: nothing is read, the copy starts empty (a snapshot that no file backs).
    ParameterFileSession(const std::string& path, ParameterFile file, bool writing,
                         std::size_t maxBytes);

    ParameterFile file() const { return m_file; }
    ProfileDocument& document() { return m_document; }
    const ProfileDocument& document() const { return m_document; }
    bool refused() const { return m_refused; }
    void refuse() { m_refused = true; }

private:
    friend class ParameterSet;

    std::string m_path;
    ParameterFile m_file;
    bool m_writing;
    bool m_refused = false; // a write that the file format cannot hold was asked for
    ProfileDocument m_document;
};

class ParameterFileReader final : public ParameterFileSession {
public:
    // Reads the file once, unless it is larger than kMaxParameterFileBytes.
    ParameterFileReader(const std::string& path, ParameterFile file);

    // False, after saying so once (owned by owner), when the file is too large to be one of the
    // program's files: then nothing must be read from it.
    bool readable(MessageOwner owner) const;
    // Whether the file was there and could be read whole (an absent or unreadable file reads
    // as one without any key).
    bool loaded() const { return document().status() == ProfileDocument::LoadStatus::Loaded; }
    // False, after one message (owned by owner) with the path and the system's reason in the
    // current language, when the file is not there or cannot be read whole: then nothing must
    // be taken from it. A file that is too large says so as readable() does.
    bool readableWhole(MessageOwner owner) const;
    // The copy read, for a caller that reads keys no parameter set owns.
    const ProfileDocument& contents() const { return document(); }
};

// Why a file could not be read, for a system error number as ProfileDocument::error() gives it,
// in the current language (the words of the C library for the rare ones).
std::string UnreadableReason(int error);

class ParameterFileWriter final : public ParameterFileSession {
public:
    // Reads the file once (there is nothing to refuse: the writes merge into whatever it holds).
    ParameterFileWriter(const std::string& path, ParameterFile file);

    // Replaces the file once with every write made meanwhile, or leaves it exactly as it was
    // when any write was refused or the file cannot be replaced: then one message (text 1002 or
    // 1005, owned by owner) says so and the result is 1. A writer that is never committed
    // writes nothing.
    int commit(MessageOwner owner);

    // Writes a key of a section that no parameter set owns into the same copy, so that it is
    // replaced together with the sets' keys; a write the file format cannot hold makes the
    // commit fail.
    void writeString(const std::string& section, const std::string& key, const std::string& value);
    // Makes the commit fail, for a caller that found what it was to write unfit for the file.
    using ParameterFileSession::refuse;
};

// The keys the parameter sets write, kept in memory under a name that is no file's: the sets
// write into it as into a ParameterFileWriter, and nothing is read from or written to disk.
// It keeps a configuration as it stood at one moment, to be written later.
class ParameterSnapshot final : public ParameterFileSession {
public:
    explicit ParameterSnapshot(const std::string& name);

    struct Entry {
        std::string section;
        std::string key;
        std::string value;
    };
    // Every key written, in the order of the file a Save would write.
    std::vector<Entry> entries() const;
};

} // namespace kelvra
