// SPDX-License-Identifier: MIT
#include "kelvra/shell/trafodlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/strings.h"
#include "platform/qt/focus_line_edit_view.h"
#include "platform/qt/message_sink_view.h"

#include <QLabel>

namespace kelvra {

namespace {
DialogKind& trafoDialogKind() {
    static DialogKind kind;
    return kind;
}
constexpr int kHelpTopic = 1006;
} // namespace

TrafoDlg::TrafoDlg(std::uint16_t parameter, QWidget* owner)
    : GlobalDlg(trafoDialogKind(), parameter, kHelpTopic, owner), m_model(parameter) {
    setUp(155, 97, QString::fromStdString(m_model.caption()));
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
    const std::array<int, 4> rows{10, 25, 60, 75};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const std::uint32_t id = TrafoDialogModel::kFields[i];
        auto* edit = new FocusLineEdit(this);
        edit->setGeometry(dluRect(62, rows[i], 37, 11));
        edit->setText(QString::fromStdString(m_model.initialText(id)));
        connect(edit, &FocusLineEdit::left, this, [this, edit, id] {
            const std::string shown = m_model.fieldLeft(id, edit->text().toStdString());
            edit->setText(QString::fromStdString(shown));
        });
        m_fields[i] = edit;
    }
    addStandardButtons(125, 5, 18, 80);
    RegisterMessageOwner(&m_model, this);
}

TrafoDlg::~TrafoDlg() {
    UnregisterMessageOwner(&m_model);
}

FocusLineEdit* TrafoDlg::field(std::uint32_t id) {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (TrafoDialogModel::kFields[i] == id) {
            return m_fields[i];
        }
    }
    return nullptr;
}

bool TrafoDlg::store() {
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = m_fields[i]->text().toStdString();
    }
    const bool close = m_model.accept(texts, &m_model);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        m_fields[i]->setText(QString::fromStdString(texts[i]));
    }
    return close;
}

} // namespace kelvra
