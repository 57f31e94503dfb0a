#include "shell/ui/alarm.h"

#include "shell/program_folder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace shell {

void Alarm(const QString& f) {
  const QString path = resolveProgramPath(f);
  if (f.trimmed().isEmpty() || !QFileInfo(path).isFile() || !QCoreApplication::instance()) return;
  // Owned by the application object: a later one (tests make several) gets its own.
  static QPointer<QSoundEffect> effect;
  if (!effect) effect = new QSoundEffect(QCoreApplication::instance());
  effect->stop();
  effect->setSource(QUrl::fromLocalFile(path));
  effect->play();
}

}  // namespace shell
