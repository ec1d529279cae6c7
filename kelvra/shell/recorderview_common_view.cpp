// SPDX-License-Identifier: MIT
#include "kelvra/shell/recorderview_common_view.h"

#include "kelvra/params/strings.h"
#include "platform/core/atomic_file.h"
#include "platform/core/message_sink.h"

#include "platform/qt/window_modal_view.h"

#include <QFileDialog>

#include <array>

namespace kelvra {

QColor UnitColour(int unit) {
    // Ten colours that stay apart on white and from the busbar's black.
    static const std::array<QColor, 10> kColours{
        QColor(0, 0, 192),   QColor(192, 0, 0),  QColor(0, 128, 0), QColor(160, 0, 160),
        QColor(0, 128, 128), QColor(192, 96, 0), QColor(96, 96, 0), QColor(64, 64, 255),
        QColor(128, 64, 0),  QColor(96, 96, 96)};
    // The cast to size_t and the modulo pick one of the ten for any int, negatives included; units
    // from 10 on repeat the colours.
    return kColours[static_cast<std::size_t>(unit) % kColours.size()];
}

QString UnitLetter(int unit) {
    // Unit 0 gives "A", unit 2 gives "C"; a negative unit gives a dash.
    return unit < 0 ? QStringLiteral("-") : QString(QChar('A' + unit));
}

QString SimulatedTime(long long ms, bool tenths) {
    // A negative time is written as 0:00:00.
    if (ms < 0) {
        ms = 0;
    }
    // Example: 3725400 ms gives h 1, m 62 % 60 = 2, s 3725 % 60 = 5, written 1:02:05, or 1:02:05.4
    // with tenths (37254 % 10).
    const long long h = ms / 3600000;
    const long long m = ms / 60000 % 60;
    const long long s = ms / 1000 % 60;
    QString text =
        QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
    if (tenths) {
        text += QStringLiteral(".%1").arg(ms / 100 % 10);
    }
    return text;
}

QString RecorderText(int id) {
    // Group 14, where InsightText reads group 15.
    return QString::fromUtf8(GetString(static_cast<std::uint32_t>(id), 14));
}

QString InsightText(int id) {
    return QString::fromUtf8(GetString(static_cast<std::uint32_t>(id), 15));
}

QString ChooseExportFile(QWidget* parent, ExportKind kind, const QString& proposed,
                         const ExportChooser& chooser) {
    QString filter;
    QString suffix;
    switch (kind) {
    case ExportKind::Csv:
        filter = InsightText(8035);
        suffix = QStringLiteral("csv");
        break;
    case ExportKind::Png:
        filter = InsightText(8036);
        suffix = QStringLiteral("png");
        break;
    case ExportKind::Svg:
        // The SVG filter text comes from group 21 rather than from the insight group.
        filter = QString::fromUtf8(GetString(8011, 21));
        suffix = QStringLiteral("svg");
        break;
    }
    QFileDialog dialog(parent);
    // A second filter matches all files under the label from group 5.
    dialog.setNameFilters({QStringLiteral("%1 (*.%2)").arg(filter, suffix),
                           QStringLiteral("%1 (*)").arg(QString::fromUtf8(GetString(1, 5)))});
    // A name typed without an extension gets the kind's suffix.
    dialog.setDefaultSuffix(suffix);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(proposed);
    // The chooser gets the prepared dialog, which is not executed; its answer is returned as it
    // is.
    if (chooser) {
        return chooser(dialog);
    }
    // Cancelled or nothing selected both give an empty string, which callers take as cancelled.
    if (ExecWindowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

bool ExportBytes(QWidget* owner, const QString& path, std::string_view bytes) {
    // A link the user chose is written through to the file it names.
    AtomicFileOptions options;
    options.links = LinkPolicy::WriteThrough;
    // An empty path skips the write and goes straight to the failure box.
    if (!path.isEmpty() && writeFileAtomically(path.toStdString(), bytes, options)) {
        return true;
    }
    Message message;
    message.caption = InsightText(8037).toStdString();
    // The "%s" in the text is replaced by the path, which may be empty.
    message.text = InsightText(8038).replace(QStringLiteral("%s"), path).toStdString();
    message.icon = MessageIcon::Exclamation;
    message.owner = owner;
    showMessage(message);
    return false;
}

} // namespace kelvra
