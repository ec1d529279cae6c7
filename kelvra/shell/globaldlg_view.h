// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/controls/bitbuttondlg_view.h"

#include <cstdint>

namespace kelvra {

class DialogKind;

// One of the main window's dialogs: only one of its kind is open at a time, OK stores and
// closes with 1, Cancel closes with 2, Help shows the dialog's topic.
class GlobalDlg : public BitButtonDlg {
    Q_OBJECT
public:
    GlobalDlg(DialogKind& kind, std::uint16_t parameter, int helpTopic, QWidget* owner);
    ~GlobalDlg() override;

    // False when a dialog of this kind is already open: this one then closes at once.
    bool available() const { return m_available; }
    void button(int id) override;

protected:
    // The dialog's size in dialog units and its caption.
    void setUp(int widthDlu, int heightDlu, const QString& caption);
    // OK: stores what the dialog shows; false keeps it open (a message has told why).
    virtual bool store() = 0;
    void done(int result) override;

private:
    DialogKind& m_kind;
    int m_helpTopic;
    bool m_available;
};

} // namespace kelvra
