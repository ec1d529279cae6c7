// SPDX-License-Identifier: MIT
#include "kelvra/shell/trafodlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/strings.h"
#include "platform/qt/focus_line_edit_view.h"
#include "platform/qt/message_sink_view.h"

#include <QLabel>

namespace kelvra {

namespace {
// A function-local static shared by every TrafoDlg, handed to GlobalDlg together with the
// parameter.
DialogKind& trafoDialogKind() {
    static DialogKind kind;
    return kind;
}
constexpr int kTrafoHelpTopic = 1006;
} // namespace

TrafoDlg::TrafoDlg(std::uint16_t parameter, QWidget* owner)
    : GlobalDlg(trafoDialogKind(), parameter, kTrafoHelpTopic, owner), m_model(parameter) {
    // 128 units high leaves room for the two end-position rows at 95 and 110 below the four
    // fields.
    setUp(155, 128, QString::fromStdString(m_model.caption()));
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
    // The y of each field, in the order of kFields.
    const std::array<int, 4> rows{10, 25, 60, 75};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::uint32_t id = TrafoDialogModel::kFields[i];
        auto* edit = new FocusLineEdit(this);
        edit->setGeometry(dluRect(62, rows[i], 37, 11));
        edit->setText(QString::fromStdString(m_model.initialText(id)));
        // On leaving a field, the model returns the text to show in its place.
        connect(edit, &FocusLineEdit::left, this, [this, edit, id] {
            const std::string shown = m_model.fieldLeft(id, edit->text().toStdString());
            edit->setText(QString::fromStdString(shown));
        });
        m_fields[i] = edit;
    }
    // The end positions below the impedance: an empty field is no limit, and says so in grey.
    // The names serve the range messages too, where they stand without the colon.
    label(QString::fromUtf8(GetString(8000, 28)) + QLatin1Char(':'), 8, 96, 54);
    label(QString::fromUtf8(GetString(8001, 28)) + QLatin1Char(':'), 8, 111, 54);
    // The end-position fields have no handler for leaving them: their texts are judged only in
    // store().
    const std::array<int, 2> limitRows{95, 110};
    for (std::size_t i = 0; i < m_limitFields.size(); ++i) {
        const std::uint32_t id = TrafoDialogModel::kLimitFields[i];
        auto* edit = new FocusLineEdit(this);
        edit->setGeometry(dluRect(62, limitRows[i], 37, 11));
        edit->setText(QString::fromStdString(m_model.initialLimitText(id)));
        // The placeholder appears only while a field is empty, in grey.
        edit->setPlaceholderText(QString::fromUtf8(GetString(8002, 28)));
        m_limitFields[i] = edit;
    }
    addStandardButtons(125, 5, 18, 80);
    RegisterMessageOwner(&m_model, this);
}

TrafoDlg::~TrafoDlg() {
    UnregisterMessageOwner(&m_model);
}

// Searches the four parameter fields first, then the two end positions; an unknown id gives
// nullptr.
FocusLineEdit* TrafoDlg::field(std::uint32_t id) {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (TrafoDialogModel::kFields[i] == id) {
            return m_fields[i];
        }
    }
    for (std::size_t i = 0; i < m_limitFields.size(); ++i) {
        if (TrafoDialogModel::kLimitFields[i] == id) {
            return m_limitFields[i];
        }
    }
    return nullptr;
}

bool TrafoDlg::store() {
    // The end positions are looked at first, so that a refused pair stores nothing at all.
    std::array<std::string, 2> limits;
    // checkLimits receives this array, and whatever the model leaves in it is written back to the
    // fields at the end.
    for (std::size_t i = 0; i < limits.size(); ++i) {
        limits[i] = m_limitFields[i]->text().toStdString();
    }
    if (!m_model.checkLimits(limits, &m_model)) {
        return false;
    }
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = m_fields[i]->text().toStdString();
    }
    // accept may rewrite the texts. They are put back into the fields even when refused.
    const bool close = m_model.accept(texts, &m_model);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        m_fields[i]->setText(QString::fromStdString(texts[i]));
    }
    if (close) {
        // The end positions are stored only when accept returns true, so refused parameters leave
        // them unstored too.
        m_model.storeLimits(limits);
    }
    // Runs after either outcome, so the fields show the texts as the model left them.
    for (std::size_t i = 0; i < limits.size(); ++i) {
        m_limitFields[i]->setText(QString::fromStdString(limits[i]));
    }
    // true only when checkLimits passed and accept returned true.
    return close;
}

} // namespace kelvra
