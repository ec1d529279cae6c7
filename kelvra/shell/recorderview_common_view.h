#pragma once

#include <QColor>
#include <QString>

namespace kelvra {

// What the trend and events windows share: a unit's colour and letter, and simulated time
// written as h:mm:ss or h:mm:ss.s.
QColor UnitColour(int unit);
QString UnitLetter(int unit);
QString SimulatedTime(long long ms, bool tenths);
// A text of the recorder windows' group in the current language.
QString RecorderText(int id);

} // namespace kelvra
