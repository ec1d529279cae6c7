// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <string_view>

class QFileDialog;
class QWidget;

namespace kelvra {

// What the trend and events windows share: a unit's colour and letter, and simulated time
// written as h:mm:ss or h:mm:ss.s.
QColor UnitColour(int unit);
QString UnitLetter(int unit);
QString SimulatedTime(long long ms, bool tenths);
// A text of the recorder windows' group in the current language.
QString RecorderText(int id);
// A text of the reasoning window's and the exports' group in the current language.
QString InsightText(int id);

// Asks for the file to export into (CSV, PNG or SVG, by the filters of the current language); the
// chooser, when given, stands in for the modal dialog and gets it prepared. Empty: cancelled.
using ExportChooser = std::function<QString(QFileDialog&)>;
enum class ExportKind { Csv, Png, Svg };
QString ChooseExportFile(QWidget* parent, ExportKind kind, const QString& proposed,
                         const ExportChooser& chooser);
// Writes bytes into path atomically; on failure the owner's box says so in the current
// language and the file is left as it was. Returns whether it was written.
bool ExportBytes(QWidget* owner, const QString& path, std::string_view bytes);

} // namespace kelvra
