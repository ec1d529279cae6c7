// SPDX-License-Identifier: MIT
#include "kelvra/shell/recorderwindow_view.h"

#include "kelvra/help/helpwnd_view.h"
#include "platform/qt/message_sink_view.h"

#include <QKeyEvent>
#include <QPushButton>

namespace kelvra {

namespace {
constexpr int kTextHelp = 8032; // of the reasoning window's and the exports' group
} // namespace

RecorderWindow::RecorderWindow(Simulation& simulation, int helpTopic, QWidget* parent)
    : QWidget(parent, Qt::Window), m_simulation(simulation), m_helpTopic(helpTopic) {
    // Registers the window as owner of the boxes raised for it; the destructor unregisters it.
    RegisterMessageOwner(this, this);
}

RecorderWindow::~RecorderWindow() {
    UnregisterMessageOwner(this);
}

QPushButton* RecorderWindow::createHelpButton() {
    m_help = new QPushButton(this);
    // The topic is read when clicked, the same one F1 uses.
    connect(m_help, &QPushButton::clicked, this, [this] { ShowHelp(this, m_helpTopic); });
    return m_help;
}

void RecorderWindow::observeInstants(Simulation::InstantObserver observer) {
    // The subscription is a member, so the observer lives exactly as long as the window.
    m_subscription = m_simulation.observeInstants(std::move(observer));
}

void RecorderWindow::connectExport(QPushButton* button, ExportKind kind, const QString& proposed,
                                   std::function<bool(const QString&)> write) {
    // m_chooser is read at each click, so a chooser set after connecting still applies; write's
    // result is not used here.
    connect(button, &QPushButton::clicked, this, [this, kind, proposed, write = std::move(write)] {
        const QString path = ChooseExportFile(this, kind, proposed, m_chooser);
        if (!path.isEmpty()) {
            write(path);
        }
    });
}

void RecorderWindow::relabelHelp() {
    if (m_help != nullptr) {
        m_help->setText(InsightText(kTextHelp));
    }
}

void RecorderWindow::keyPressEvent(QKeyEvent* event) {
    // F1 is consumed here; every other key goes on to QWidget.
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this, m_helpTopic);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kelvra
