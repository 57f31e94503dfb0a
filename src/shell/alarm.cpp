/*
 * Plays a sound file in the background through one shared player, so a new call cuts off the sound
 * before it.
 */
#include "shell/alarm.h"

#include "shell/program_folder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace shell {

void Alarm(const QString& f) {
  const QString path = resolveProgramPath(f);
  if (f.trimmed().isEmpty() || !QFileInfo(path).isFile() || !QCoreApplication::instance()) return;
  static QSoundEffect* effect = nullptr;
  // The application object owns the player and deletes it at exit.
  if (!effect) effect = new QSoundEffect(QCoreApplication::instance());
  effect->stop();
  effect->setSource(QUrl::fromLocalFile(path));
  effect->play();
}

}  // namespace shell
