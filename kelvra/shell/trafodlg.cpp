/*
 * Builds the transformer parameters dialog in dialog units: labels, four edit fields and OK,
 * Cancel and Help buttons over a TrafoDialogModel. The model gives each field's text on opening,
 * reformats a field when it is left, and judges all four on OK. One DialogKind shared by the
 * process is taken with tryOpen in the constructor and released once, by done or else by the
 * destructor, with m_available recording whether it is still held. Enter, Escape and F1 go through
 * the same button handler as OK, Cancel and Help.
 */
#include "kelvra/shell/trafodlg.h"

#include "kelvra/controls/bitbutton.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/dialogunits.h"
#include "kelvra/shell/helpwnd.h"
#include "platform/qt/focus_line_edit.h"
#include "platform/qt/qt_message_sink.h"

#include <QKeyEvent>
#include <QLabel>

namespace kelvra {

namespace {
// A function-local static, made on first use and shared by every TrafoDlg.
DialogKind& trafoDialogKind() {
    static DialogKind kind;
    return kind;
}
constexpr int kHelpTopic = 1006;
} // namespace

TrafoDlg::TrafoDlg(std::uint16_t parameter, QWidget* owner)
    : QDialog(owner), m_model(parameter), m_available(trafoDialogKind().tryOpen(parameter)) {
    setFont(DialogFont());
    setFixedSize(dluX(155), dluY(97));
    setWindowTitle(QString::fromStdString(m_model.caption()));
    // Each label is a child of the dialog, so Qt deletes it with the dialog.
    auto label = [this](const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setGeometry(dluRect(x, y, w, 8));
    };
    label(QString::fromUtf8(GetString(3034, 6)), 8, 11, 52);
    label(QString::fromUtf8(GetString(3035, 6)), 8, 26, 52);
    label(QString::fromUtf8(GetString(3036, 6)), 8, 48, 92);
    label(QStringLiteral("%"), 102, 11, 20);
    label(QStringLiteral("kVA"), 102, 26, 20);
    label(QStringLiteral("R:"), 50, 61, 10);
    label(QStringLiteral("Ohm"), 102, 61, 20);
    label(QStringLiteral("X:"), 50, 76, 10);
    label(QStringLiteral("Ohm"), 102, 76, 20);
    // The y of each field, in the order of kFields; each label sits one unit lower than its field.
    const std::array<int, 4> rows{10, 25, 60, 75};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::uint32_t id = TrafoDialogModel::kFields[i];
        auto* edit = new FocusLineEdit(this);
        edit->setGeometry(dluRect(62, rows[i], 37, 11));
        edit->setText(QString::fromStdString(m_model.initialText(id)));
        // On leaving a field, the model returns the text to show in its place. The edit is a child
        // of the dialog and lives as long as this connection.
        connect(edit, &FocusLineEdit::left, this, [this, edit, id] {
            const std::string shown = m_model.fieldLeft(id, edit->text().toStdString());
            edit->setText(QString::fromStdString(shown));
        });
        m_fields[i] = edit;
    }
    // Pairs of button id and y; the ids are the ones that button() tells apart.
    const std::array<std::pair<int, int>, 3> buttons{{{1, 5}, {2, 18}, {3, 80}}};
    for (const auto& [id, y] : buttons) {
        auto* b = new BitButton(id, this);
        b->setGeometry(dluRect(125, y, 26, 11));
        connect(b, &BitButton::clicked, this, &TrafoDlg::button);
    }
    // Undone in the destructor before the model itself goes.
    RegisterMessageOwner(&m_model, this);
}

TrafoDlg::~TrafoDlg() {
    UnregisterMessageOwner(&m_model);
    // The kind is released only when done has not already released it.
    if (m_available) {
        trafoDialogKind().close();
    }
}

// Returns nullptr for an id that is not one of the four in kFields.
FocusLineEdit* TrafoDlg::field(std::uint32_t id) {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (TrafoDialogModel::kFields[i] == id) {
            return m_fields[i];
        }
    }
    return nullptr;
}

// The model may rewrite the texts. They are put back into the fields whether accept takes them or
// not, and the dialog ends only when accept returns true.
void TrafoDlg::button(int id) {
    if (id == 1) {
        std::array<std::string, 4> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = m_fields[i]->text().toStdString();
        }
        const bool close = m_model.accept(texts, &m_model);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            m_fields[i]->setText(QString::fromStdString(texts[i]));
        }
        if (close) {
            done(1);
        }
    } else if (id == 2) {
        done(2);
    } else if (id == 3) {
        ShowHelp(this, kHelpTopic);
    }
}

// m_available is cleared, so the destructor does not release the kind a second time.
void TrafoDlg::done(int result) {
    if (m_available) {
        trafoDialogKind().close();
        m_available = false;
    }
    QDialog::done(result);
}

void TrafoDlg::keyPressEvent(QKeyEvent* event) {
    // Both the main Return key and the keypad's Enter count as OK. Any other key keeps its default
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        button(1);
    } else if (event->key() == Qt::Key_Escape) {
        button(2);
    } else if (event->key() == Qt::Key_F1) {
        button(3);
    } else {
        QDialog::keyPressEvent(event);
    }
}

} // namespace kelvra
