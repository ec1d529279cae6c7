// SPDX-License-Identifier: MIT
#include "kelvra/params/parameter_file.h"

#include "kelvra/params/format_text.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/strings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace kelvra {

namespace {

// Live sessions in construction order; a function-local static, so it exists before the first
// session registers.
std::vector<ParameterFileSession*>& openSessions() {
    static std::vector<ParameterFileSession*> sessions;
    return sessions;
}

} // namespace

ParameterFileSession::ParameterFileSession(const std::string& path, ParameterFile file,
                                           bool writing, std::size_t maxBytes)
    : m_path(path), m_file(file), m_writing(writing) {
    // A snapshot passes 0 and starts with an empty document; a reader passes
    // kMaxParameterFileBytes, a writer the largest size_t.
    if (maxBytes > 0) {
        m_document.load(path, maxBytes);
    }
    // The session is registered only after the load, so find() never returns one whose copy is
    // still being filled.
    openSessions().push_back(this);
}

ParameterFileSession::~ParameterFileSession() {
    auto& sessions = openSessions();
    // Removes this session wherever it sits, so sessions do not have to end in reverse order of
    // creation.
    sessions.erase(std::remove(sessions.begin(), sessions.end(), this), sessions.end());
}

ParameterFileSession* ParameterFileSession::find(const std::string& path) {
    const auto& sessions = openSessions();
    // The search runs from the newest entry, so with nested sessions on one path the innermost one
    // is returned.
    for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
        if ((*it)->m_path == path) {
            return *it;
        }
    }
    return nullptr;
}

ParameterFileReader::ParameterFileReader(const std::string& path, ParameterFile file)
    : ParameterFileSession(path, file, false, kMaxParameterFileBytes) {}

bool ParameterFileReader::readable(MessageOwner owner) const {
    // Every status except TooLarge counts as readable, including an absent file, which reads as
    // one without keys.
    if (document().status() != ProfileDocument::LoadStatus::TooLarge) {
        return true;
    }
    // Uses text 8001 for the settings file and 8000 otherwise, with the path filling its
    // placeholder.
    ShowWarning(owner, FormatText(GetString(file() == ParameterFile::Settings ? 8001 : 8000, 13),
                                  {path()}));
    return false;
}

bool ParameterFileReader::readableWhole(MessageOwner owner) const {
    if (!readable(owner)) {
        return false;
    }
    // The size check runs first, so a file that is too large gets only its own message and never
    // the unreadable one.
    if (loaded()) {
        return true;
    }
    ShowWarning(owner,
                FormatText(GetString(8000, 19), {path(), UnreadableReason(document().error())}));
    return false;
}

ParameterSnapshot::ParameterSnapshot(const std::string& name)
    : ParameterFileSession(name, ParameterFile::Configuration, true, 0) {}

std::vector<ParameterSnapshot::Entry> ParameterSnapshot::entries() const {
    std::vector<Entry> result;
    // getString reads the value while section and key are still intact; only afterwards are they
    // moved into the entry.
    for (auto& [section, key] : document().keys()) {
        std::string value = document().getString(section, key, {}, kMaxParameterFileBytes);
        result.push_back({std::move(section), std::move(key), std::move(value)});
    }
    return result;
}

std::string UnreadableReason(int error) {
    switch (error) {
    // Common errno values map to the program's texts 8001 to 8007; any other falls back to
    // strerror's wording.
    case ENOENT:
        return GetString(8001, 19);
    case EACCES:
    case EPERM:
        return GetString(8002, 19);
    case EISDIR:
        return GetString(8003, 19);
    case ENODEV:
    case ENXIO:
        return GetString(8004, 19);
    case ENOTDIR:
        return GetString(8005, 19);
    case EIO:
        return GetString(8006, 19);
    case ELOOP:
        return GetString(8007, 19);
    default:
        return std::strerror(error);
    }
}

ParameterFileWriter::ParameterFileWriter(const std::string& path, ParameterFile file)
    : ParameterFileSession(path, file, true, std::numeric_limits<std::size_t>::max()) {}

void ParameterFileWriter::writeString(const std::string& section, const std::string& key,
                                      const std::string& value) {
    // A refused write is only recorded here, so commit later shows a single message and leaves the
    // file as it was.
    if (!document().writeString(section, key, value)) {
        refuse();
    }
}

int ParameterFileWriter::commit(MessageOwner owner) {
    // refused() is tested first, so after a refused write document().commit() never runs and the
    // file is not replaced.
    if (refused() || !document().commit()) {
        ShowWarning(owner, GetString(file() == ParameterFile::Settings ? 1005 : 1002, 2));
        return 1;
    }
    return 0;
}

} // namespace kelvra
