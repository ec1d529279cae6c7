// SPDX-License-Identifier: MIT
#include "kelvra/regulator/regulatordlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/strings.h"
#include "platform/qt/focus_line_edit_view.h"
#include "platform/qt/message_sink_view.h"
#include "platform/qt/window_modal_view.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>

namespace kelvra {

namespace {
// Holds the program-wide runner in a function-local static; it stays empty until
// SetRegulatorModalRunner fills it, and while it is empty RunRegulatorModal falls back to exec().
RegulatorModalRunner& programRunner() {
    static RegulatorModalRunner runner;
    return runner;
}

// Every label, frame and field is placed in dialog units and converted to pixels only here, so the
// layouts can be read straight from the dialog templates.
QRect pixels(const QRect& dlu) {
    return dluRect(dlu.x(), dlu.y(), dlu.width(), dlu.height());
}
} // namespace

void SetRegulatorModalRunner(RegulatorModalRunner runner) {
    programRunner() = std::move(runner);
}

int RunRegulatorModal(QDialog& dialog, const RegulatorModalRunner& runner) {
    // Modal to the windows that opened it only: the help window stays usable beside it.
    MakeWindowModal(dialog);
    // The dialog's own runner comes first, then the program-wide one, then exec(); whatever the
    // chosen one returns is the dialog's result.
    if (runner) {
        return runner(dialog);
    }
    if (programRunner()) {
        return programRunner()(dialog);
    }
    return dialog.exec();
}

// A click on a button must not take the focus: leaving the field first would reformat the typed
// value silently, and OK would no longer report it as out of range.
RegulatorDlg::RegulatorDlg(int dialogId, std::uint16_t parameter, QWidget* owner,
                           RegulatorModalRunner runner)
    : BitButtonDlg(owner, Qt::TabFocus), m_model(dialogId, parameter), m_runner(std::move(runner)) {
    // Messages from accept() name &m_model as their owner; this mapping lets them appear over this
    // widget. The destructor removes it again.
    RegisterMessageOwner(&m_model, this);
}

RegulatorDlg::~RegulatorDlg() {
    UnregisterMessageOwner(&m_model);
}

void RegulatorDlg::setUp(int widthDlu, int heightDlu) {
    setFixedSize(dluX(widthDlu), dluY(heightDlu));
    setWindowTitle(QString::fromStdString(m_model.caption()));
}

QLabel* RegulatorDlg::addLabel(int id, const QRect& dlu) {
    QLabel* l = addText(QString::fromUtf8(GetString(static_cast<std::uint32_t>(id), 6)), dlu);
    // Recorded so that label(id) can find the label later, for example for a subclass to change
    // its text.
    m_labels[id] = l;
    return l;
}

QLabel* RegulatorDlg::addText(const QString& text, const QRect& dlu) {
    auto* l = new QLabel(text, this);
    l->setGeometry(pixels(dlu));
    return l;
}

void RegulatorDlg::addFrame(const QRect& dlu) {
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(pixels(dlu));
    // Drops the frame to the bottom of the stacking order, so the label, field and combo it groups
    // stay visible on top of it.
    frame->lower();
}

FocusLineEdit* RegulatorDlg::addField(std::uint32_t id, const QRect& dlu, bool editable) {
    auto* edit = new FocusLineEdit(this);
    edit->setGeometry(pixels(dlu));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setText(QString::fromStdString(m_model.initialText(id)));
    // Display-only fields, such as 1002 of page 704 or the steepness 2000, are disabled and get
    // neither the Enter filter nor the reformat on leaving.
    edit->setEnabled(editable);
    if (editable) {
        // Enter is OK and must see the text as typed, as the dialog manager hands it over.
        edit->installEventFilter(this);
        // On focus loss the model turns the typed text into the text to show without storing it.
        // The fieldLeft hook runs afterwards, so a subclass sees the reformatted text.
        connect(edit, &FocusLineEdit::left, this, [this, edit, id] {
            const std::string shown = m_model.fieldLeft(id, edit->text().toStdString());
            edit->setText(QString::fromStdString(shown));
            fieldLeft(id);
        });
    }
    m_fields[id] = edit;
    return edit;
}

void RegulatorDlg::setInitialFocus(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    // Only edit fields get their text selected, so the first key typed replaces the initial value.
    if (auto* edit = qobject_cast<FocusLineEdit*>(widget)) {
        edit->selectAll();
    }
}

FocusLineEdit* RegulatorDlg::field(std::uint32_t id) const {
    const auto it = m_fields.find(id);
    // Returns nullptr for an id that was never added. button(1) dereferences field(f) for every id
    // in storeOrder(), so each of those ids must be added through addField.
    return it == m_fields.end() ? nullptr : it->second;
}

QLabel* RegulatorDlg::label(int id) const {
    const auto it = m_labels.find(id);
    return it == m_labels.end() ? nullptr : it->second;
}

void RegulatorDlg::button(int id) {
    if (id == 1) {
        // OK collects the texts in storing order. accept() may rewrite them, for example with a
        // clamped value, and they are written back. The dialog closes only when accept() returns
        // true, so a clamped value stays on screen.
        FieldTexts texts;
        for (std::uint32_t f : m_model.storeOrder()) {
            texts[f] = field(f)->text().toStdString();
        }
        const bool close = m_model.accept(texts, choices(), &m_model);
        for (std::uint32_t f : m_model.storeOrder()) {
            field(f)->setText(QString::fromStdString(texts[f]));
        }
        if (close) {
            done(kDialogOk);
        }
    } else if (id == 2) {
        // Frees the kind at once; done() calls finish() again.
        m_model.finish();
        done(kDialogCancel);
    } else if (id == 3) {
        ShowHelp(this, m_model.helpTopic());
    }
}

void RegulatorDlg::accept() {
    // Enter, Escape and the title bar's close take the same path as the buttons, so the model
    // always sees OK or Cancel.
    button(1);
}

void RegulatorDlg::reject() {
    button(2);
}

bool RegulatorDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            button(1);
            // Consuming the key keeps it from the edit and from any default button, so OK runs
            // exactly once with the text as typed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RegulatorDlg::done(int result) {
    // Each way of ending frees the kind variable, including done(kDialogOk) after a successful
    // accept, so another dialog of this kind can open.
    m_model.finish();
    QDialog::done(result);
}

} // namespace kelvra
