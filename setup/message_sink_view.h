#pragma once

#include "platform/core/message_sink.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

namespace setup {

// Shows the core's messages as modal message boxes over the installer's windows.
class QtMessageSink final : public kelvra::MessageSink {
public:
    kelvra::MessageAnswer show(const kelvra::Message& message) override;
    // Gives the box's standard buttons the labels of the installer's language.
    static void labelButtons(QMessageBox& box, int language);
    // The window a box centres on when no window of the installer is active, as happens right
    // after another box has closed.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }
    QWidget* boxParent() const;

private:
    QPointer<QWidget> m_mainWindow;
};

} // namespace setup
