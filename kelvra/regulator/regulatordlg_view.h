// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/regulator/regulator_dialogs.h"

#include "kelvra/controls/bitbuttondlg_view.h"

#include <functional>
#include <map>

class QLabel;
class QRect;

namespace kelvra {

class FocusLineEdit;

// How a regulator dialog is run modally: exec() unless replaced (tests drive the dialogs
// without entering a modal loop). An empty runner falls back to the program-wide one.
using RegulatorModalRunner = std::function<int(QDialog&)>;
void SetRegulatorModalRunner(RegulatorModalRunner runner);
int RunRegulatorModal(QDialog& dialog, const RegulatorModalRunner& runner);

// What every regulator dialog shares: the model with its target, the edit fields with their
// reformat on leaving; OK/Cancel/Help, Enter, Escape and F1 come with the base.
class RegulatorDlg : public BitButtonDlg {
    Q_OBJECT
public:
    RegulatorDlg(int dialogId, std::uint16_t parameter, QWidget* owner,
                 RegulatorModalRunner runner);
    ~RegulatorDlg() override;

    // False when a dialog of this kind is already open: this one is then not shown.
    bool available() const { return m_model.available(); }
    RegulatorDialogModel& model() { return m_model; }
    FocusLineEdit* field(std::uint32_t id) const;
    QLabel* label(int id) const;

    void button(int id) override;
    // The dialog manager's OK and Cancel (Enter, Escape, the title bar's close).
    void accept() override;
    void reject() override;

protected:
    // The dialog's size in dialog units and its caption.
    void setUp(int widthDlu, int heightDlu);
    // A label with the text of its id from the dialog-label texts.
    QLabel* addLabel(int id, const QRect& dlu);
    // A fixed text beside a field ("%", "A", "kVA", "Ohm").
    QLabel* addText(const QString& text, const QRect& dlu);
    // A sunken frame drawn beneath the controls it groups.
    void addFrame(const QRect& dlu);
    // An edit field filled from the target regulator; editable ones reformat when left.
    FocusLineEdit* addField(std::uint32_t id, const QRect& dlu, bool editable = true);
    // What OK stores besides the fields.
    virtual RegulatorChoices choices() const { return {}; }
    // Focus for the keyboard user when the dialog opens.
    void setInitialFocus(QWidget* widget);
    const RegulatorModalRunner& runner() const { return m_runner; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

    // Called after a field was reformatted on leaving.
    virtual void fieldLeft(std::uint32_t) {}

private:
    RegulatorDialogModel m_model;
    RegulatorModalRunner m_runner;
    std::map<std::uint32_t, FocusLineEdit*> m_fields;
    std::map<int, QLabel*> m_labels;
};

} // namespace kelvra
