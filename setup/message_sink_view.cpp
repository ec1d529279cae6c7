#include "setup/message_sink_view.h"

#include "setup/setup_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace setup {

void QtMessageSink::labelButtons(QMessageBox& box, int language) {
    // Windows labels a box's buttons in the system's language; here the installer's language
    // stands in, so that a German installation does not ask "Yes" or "No".
    if (language != 0) {
        return;
    }
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } kGerman[] = {
        {QMessageBox::Yes, "&Ja"},
        {QMessageBox::No, "&Nein"},
    };
    for (const auto& label : kGerman) {
        if (QAbstractButton* button = box.button(label.button)) {
            button->setText(QString::fromUtf8(label.text));
        }
    }
}

QWidget* QtMessageSink::boxParent() const {
    QWidget* active = QApplication::activeWindow();
    return active != nullptr ? active : m_mainWindow.data();
}

kelvra::MessageAnswer QtMessageSink::show(const kelvra::Message& message) {
    QMessageBox box(boxParent());
    box.setWindowTitle(QString::fromStdString(message.caption));
    box.setText(QString::fromStdString(message.text));
    switch (message.icon) {
    case kelvra::MessageIcon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case kelvra::MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case kelvra::MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case kelvra::MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case kelvra::MessageIcon::None:
        break;
    }
    switch (message.buttons) {
    case kelvra::MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case kelvra::MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case kelvra::MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    labelButtons(box, textLanguage());
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return kelvra::MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return kelvra::MessageAnswer::Yes;
    case QMessageBox::No:
        return kelvra::MessageAnswer::No;
    default:
        return message.buttons == kelvra::MessageButtons::YesNo ? kelvra::MessageAnswer::No
                                                                : kelvra::MessageAnswer::Ok;
    }
}

} // namespace setup
