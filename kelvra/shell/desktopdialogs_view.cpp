// SPDX-License-Identifier: MIT
#include "kelvra/shell/desktopdialogs_view.h"

#include "kelvra/params/strings.h"
#include "platform/qt/window_modal_view.h"
#include "platform/qt/window_placement_view.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QScreen>

namespace kelvra {

int DesktopDialogs::run(QDialog& dialog) const {
    // Modal to the main window only: the help window stays usable beside the dialog.
    MakeWindowModal(dialog);
    if (m_runModal) {
        return m_runModal(dialog);
    }
    return dialog.exec();
}

QString DesktopDialogs::chooseConfigFile(bool save) const {
    QFileDialog dialog(m_mainWindow);
    // The desktop's own dialog would speak the desktop's language, not the one chosen here.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("%1 (*.cfg)").arg(QString::fromUtf8(GetString(0, 5))),
                           QStringLiteral("%1 (*)").arg(QString::fromUtf8(GetString(1, 5)))});
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.selectFile(QStringLiteral("noname.cfg"));
    if (m_chooseFile) {
        return m_chooseFile(dialog);
    }
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString DesktopDialogs::chooseProfileFile(const QString& folder) const {
    QFileDialog dialog(m_mainWindow);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromUtf8(GetString(8000, 26)));
    dialog.setNameFilters(
        {QString::fromUtf8(GetString(8020, 26)), QString::fromUtf8(GetString(8021, 26))});
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!folder.isEmpty() && QDir(folder).exists()) {
        dialog.setDirectory(folder);
    }
    if (m_chooseFile) {
        return m_chooseFile(dialog);
    }
    if (run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void DesktopDialogs::placeRightOf(QWidget* dialog, int top, const QList<QRect>& keepClear) const {
    constexpr int kGap = 4; // px between the dialog and what it must not cover
    const QScreen* where = m_mainWindow->screen();
    if (where == nullptr) {
        return;
    }
    // The dialog's frame is not known before it is shown; the main window's is the same kind.
    const QRect outer = m_mainWindow->frameGeometry();
    const QRect inner = m_mainWindow->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QSize size = dialog->size().grownBy(frame);
    const QPoint wanted(outer.right() + 1 + kGap, top);
    dialog->move(FreePlaceNear(where->availableGeometry(), size, wanted, keepClear, kGap));
}

} // namespace kelvra
