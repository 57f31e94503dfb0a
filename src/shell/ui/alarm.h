// Alarm: plays a sound file without waiting for it.
#pragma once

#include <QString>

namespace shell {

// Plays a sound file and returns at once; a new sound cuts the one playing.
// A missing or unplayable file plays nothing, silently.
void Alarm(const QString& f);

}  // namespace shell
