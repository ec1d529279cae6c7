// SPDX-License-Identifier: MIT
#include "kelvra/params/parameter_set.h"

#include "kelvra/params/format_text.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/number_text.h"
#include "kelvra/params/strings.h"
#include "platform/core/profile_file.h"

namespace kelvra {

namespace {

// The default text of every key read; readKeyText returns it for a key that is not there, and
// ReadVar and hasKey compare with it, so a key whose value text is exactly this word counts as
// missing.
constexpr const char* kMissingMarker = "Error";
// Passed as the length to both the session's document and getProfileString, so a read cuts a value
// the same way with or without a session.
constexpr std::size_t kValueBufferChars = 119; // a buffer of 120 characters

} // namespace

ParameterSet::ParameterSet(std::span<const VarDef> table, ParameterFile file)
    : m_table(table), m_file(file) {}

// A linear scan in table order; with a repeated id the first row wins.
const VarDef* ParameterSet::find(std::uint32_t id) const {
    for (const VarDef& row : m_table) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// Each public lookup goes through here, so an unknown id shows the derived class's box for that
// operation once and then returns null.
const VarDef* ParameterSet::findOrReport(std::uint32_t id, Operation operation) {
    const VarDef* row = find(id);
    if (row == nullptr) {
        reportUnknownId(operation);
    }
    return row;
}

// The minimum is tested before the maximum. For a row with minimum 0 and maximum 10, a value of 12
// becomes 10 and the result is 3; a value of -1 becomes 0 and the result is 2. Only showMessage
// equal to 1 shows a box.
int ParameterSet::CheckVar(std::uint32_t id, double& value, int showMessage) {
    const VarDef* row = findOrReport(id, Operation::CheckVar);
    if (row == nullptr) {
        return 1;
    }
    if (value < row->minimum) {
        value = row->minimum;
        if (showMessage == 1) {
            // The variable's group 3 name, quotes included, fills the single %s of text 1000.
            ShowWarning(nullptr, FormatText(GetString(1000, 2), {GetString(row->nameTextId, 3)}));
        }
        return 2;
    }
    if (value > row->maximum) {
        value = row->maximum;
        if (showMessage == 1) {
            ShowWarning(nullptr, FormatText(GetString(1001, 2), {GetString(row->nameTextId, 3)}));
        }
        return 3;
    }
    return 0;
}

const char* ParameterSet::GetVarName(std::uint32_t id) {
    const VarDef* row = findOrReport(id, Operation::GetVarName);
    // A row's name comes from group 3, so it follows LanguageIndex at each call.
    return row == nullptr ? nullptr : GetString(row->nameTextId, 3);
}

const char* ParameterSet::GetIniName(std::uint32_t id) {
    const VarDef* row = findOrReport(id, Operation::GetIniName);
    return row == nullptr ? nullptr : row->key;
}

std::uint32_t ParameterSet::GetVarFrac(std::uint32_t id) {
    const VarDef* row = findOrReport(id, Operation::GetVarFrac);
    return row == nullptr ? 0 : row->decimals;
}

// An unknown id is reported once by findOrReport and gives 1; otherwise the result is that of the
// derived class's SetVar.
int ParameterSet::SetDefault(std::uint32_t id) {
    const VarDef* row = findOrReport(id, Operation::SetDefault);
    if (row == nullptr) {
        return 1;
    }
    return SetVar(id, row->defaultValue);
}

std::string ParameterSet::formatValue(std::uint32_t id, double value) {
    // GetVarFrac is unsigned; the rule of some sets yields "minus one", which means six.
    return FormatFixed(value, static_cast<std::int32_t>(GetVarFrac(id)));
}

// An open session on path is read from its document, so a batch of reads does not go back to the
// file for each key.
std::string ParameterSet::readKeyText(const std::string& path, const char* key) const {
    if (const ParameterFileSession* session = ParameterFileSession::find(path)) {
        return session->document().getString(m_section, key, kMissingMarker, kValueBufferChars);
    }
    return getProfileString(path, m_section, key, kMissingMarker, kValueBufferChars);
}

bool ParameterSet::hasKey(const std::string& path, const char* key) const {
    return readKeyText(path, key) != kMissingMarker;
}

// In a writing session a refused key only marks the session and shows no box, leaving one message
// for the commit. Without one, each failed key shows text 1005 for the settings file or 1002
// otherwise.
int ParameterSet::writeKeyText(MessageOwner owner, const std::string& path, const char* key,
                               const std::string& text) {
    ParameterFileSession* session = ParameterFileSession::find(path);
    if (session != nullptr && session->m_writing) {
        if (!session->document().writeString(m_section, key, text)) {
            session->m_refused = true;
            return 1;
        }
        return 0;
    }
    if (!writeProfileString(path, m_section, key, text)) {
        ShowWarning(owner, GetString(m_file == ParameterFile::Settings ? 1005 : 1002, 2));
        return 1;
    }
    return 0;
}

void ParameterSet::showMissingKey(MessageOwner owner, const char* key) const {
    ShowWarning(owner,
                FormatText(GetString(m_file == ParameterFile::Settings ? 1007 : 1004, 2), {key}));
}

void ParameterSet::showBadValue(MessageOwner owner, const char* key,
                                const std::string& text) const {
    ShowWarning(owner, FormatText(GetString(m_file == ParameterFile::Settings ? 1006 : 1003, 2),
                                  {key, text}));
}

// A GetVar failure or an id without a key gives 1 before anything is written.
int ParameterSet::WriteVar(MessageOwner owner, std::uint32_t id, const std::string& path) {
    double value = 0.0;
    if (GetVar(id, value) != 0) {
        return 1;
    }
    const char* key = GetIniName(id);
    if (key == nullptr) {
        return 1;
    }
    return writeKeyText(owner, path, key, formatValue(id, value));
}

// Within a session the rows are read at once; otherwise a reader is made first, and a file it
// cannot read gives 1 without calling readRows.
int ParameterSet::readOnce(MessageOwner owner, const std::string& path,
                           const std::function<int()>& readRows) {
    if (ParameterFileSession::find(path) != nullptr) {
        return readRows();
    }
    const ParameterFileReader file(path, m_file);
    if (!file.readable(owner)) {
        return 1;
    }
    return readRows();
}

// The commit runs whatever writeRows returned; a failed commit gives 1, otherwise the result is
// the rows' result.
int ParameterSet::writeOnce(MessageOwner owner, const std::string& path,
                            const std::function<int()>& writeRows) {
    const ParameterFileSession* session = ParameterFileSession::find(path);
    if (session != nullptr && session->m_writing) {
        return writeRows();
    }
    ParameterFileWriter file(path, m_file);
    const int written = writeRows();
    return file.commit(owner) != 0 ? 1 : written;
}

// The loop stops at the first row that fails, so later rows are not written.
int ParameterSet::WriteAll(MessageOwner owner, const std::string& path) {
    return writeOnce(owner, path, [&] {
        for (const VarDef& row : m_table) {
            if (WriteVar(owner, row.id, path) != 0) {
                return 1;
            }
        }
        return 0;
    });
}

// A missing key leaves the value unchanged. An unparsable one shows the key and text and resets
// the variable to its default. Both give 1.
int ParameterSet::ReadVar(MessageOwner owner, std::uint32_t id, const std::string& path) {
    const char* key = GetIniName(id);
    if (key == nullptr) {
        return 1;
    }
    const std::string text = readKeyText(path, key);
    if (text == kMissingMarker) {
        showMissingKey(owner, key);
        return 1;
    }
    double value = 0.0;
    if (ParseNumber(text, value) != 0) {
        showBadValue(owner, key, text);
        SetDefault(id);
        return 1;
    }
    // Called with 0, so a value from the file that is out of range is clamped without a box before
    // it is stored.
    CheckVar(id, value, 0);
    SetVar(id, value);
    return 0;
}

// Stops at the first failing row; rows after it keep the values they had.
int ParameterSet::ReadAll(MessageOwner owner, const std::string& path) {
    return readOnce(owner, path, [&] {
        for (const VarDef& row : m_table) {
            if (ReadVar(owner, row.id, path) != 0) {
                return 1;
            }
        }
        return 0;
    });
}

} // namespace kelvra
