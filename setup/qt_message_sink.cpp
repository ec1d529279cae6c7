/*
 * Turns a core kelvra::Message into a modal QMessageBox over the application's active window. The
 * core's icon and button sets map onto Qt's standard icons and buttons, and the button pressed
 * maps back onto a kelvra::MessageAnswer. show blocks in exec until the box closes.
 */
#include "setup/qt_message_sink.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace setup {

kelvra::MessageAnswer QtMessageSink::show(const kelvra::Message& message) {
    // With no active window the box has no parent.
    QMessageBox box(QApplication::activeWindow());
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
    // None sets no icon and keeps the box's default.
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
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return kelvra::MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return kelvra::MessageAnswer::Yes;
    case QMessageBox::No:
        return kelvra::MessageAnswer::No;
    // Ok and any other result, such as a box closed without a button, land here. A Yes/No box then
    // counts as No, and any other box counts as Ok.
    default:
        return message.buttons == kelvra::MessageButtons::YesNo ? kelvra::MessageAnswer::No
                                                                : kelvra::MessageAnswer::Ok;
    }
}

} // namespace setup
