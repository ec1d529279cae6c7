// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <map>

class QRect;

namespace kelvra {

class BitButton;

// What every dialog with bitmap buttons shares: the dialog font, buttons that report their id
// to button(), and the keys of the dialog manager the users know: Enter is OK (1), Escape is
// Cancel (2), F1 is Help (3).
class BitButtonDlg : public QDialog {
    Q_OBJECT
public:
    // buttonFocus: whether a click on a button takes the focus; a dialog whose fields
    // reformat when left wants Qt::TabFocus, so that OK sees the text as typed.
    BitButtonDlg(QWidget* owner, Qt::FocusPolicy buttonFocus);

    // The buttons by id: OK (1), Cancel (2), Help (3); subclasses may add their own.
    virtual void button(int id) = 0;
    BitButton* bitButton(int id) const;

protected:
    BitButton* addButton(int id, const QRect& dlu);
    // OK, Cancel and Help in a column at x, each 26 × 11 dialog units.
    void addStandardButtons(int x, int okY, int cancelY, int helpY);

    void keyPressEvent(QKeyEvent* event) override;

private:
    Qt::FocusPolicy m_buttonFocus;
    std::map<int, BitButton*> m_buttons;
};

} // namespace kelvra
