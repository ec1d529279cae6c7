// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

namespace kelvra {

struct RecorderEvent;

// One entry of the event log in words, in the current language, as the windows name what it
// is about: a command with what the regulator's display showed, parallel programs by the names
// the display gives them, the supervisor's verdict in its own words with the face it showed.
// The events window shows these lines, and the events file carries them as its last column.
std::string EventWords(const RecorderEvent& event);

// The row of the events file that says how many of the oldest entries the log dropped.
std::string DroppedEntriesWords(std::size_t count);

// The face the supervisor showed with a verdict (its pictures: 156 sad, 157 smiling); 0 for
// every other entry.
int EventFaceImage(const RecorderEvent& event);

} // namespace kelvra
