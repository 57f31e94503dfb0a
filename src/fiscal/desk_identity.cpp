/*
 * Gives each workplace a lasting desk id kept in a small text file. thisWorkplace builds the key;
 * deskIdentity looks that key up in the file and, when no line matches, appends a new UUID and
 * rewrites the whole file. An id is returned only if it was found in the file or has just been
 * committed to it, so a failed write yields an empty string instead of an id that the next start
 * would not know.
 */
#include "fiscal/desk_identity.h"

#include "fiscal/cash_book.h"
#include "shell/whole_file.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QSysInfo>
#include <QUuid>

namespace fiscal {

namespace {

// A line of the desk file: workplace=desk. The workplace's key never holds '=';
// a desk id is a braced UUID. Lines of another shape are kept as they are.
bool readLine(const QString& line, QString* workplace, QString* desk) {
  const qsizetype equals = line.lastIndexOf(u'=');
  if (equals <= 0) return false;
  *workplace = line.left(equals).trimmed();
  *desk = line.mid(equals + 1).trimmed();
  // A matching key whose desk value is empty, too long or holds '/' counts as no match, so
  // deskIdentity goes on to append a fresh id.
  return !desk->isEmpty() && !isFormerDeskName(*desk) && desk->size() <= kDeskWidth;
}

}  // namespace

QString thisWorkplace() {
  const QByteArray id = QSysInfo::machineUniqueId();
  QString user = qEnvironmentVariable("USER");
  if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
  QString key = (id.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(id)) + QLatin1Char(' ') + user;
  return key.remove(u'=').remove(u'\n').remove(u'\r');
}

QString deskIdentity(const QString& folder, const QString& workplace, QString* error) {
  // readLine trims the keys it reads, so this one must be trimmed too. With no user name
  // thisWorkplace gives "host " with a trailing space, which would otherwise never match and would
  // get a new id at each start.
  const QString key = workplace.trimmed();
  const QString path = QDir(folder).filePath(QString::fromLatin1(kDeskFileName));
  QStringList lines;
  QFile file(path);
  if (file.exists()) {
    if (!file.open(QIODevice::ReadOnly)) {
      if (error) *error = QStringLiteral("Файл %1 не прочитан: %2").arg(path, file.errorString());
      return {};
    }
    lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    for (QString& line : lines) {
      if (line.endsWith(u'\r')) line.chop(1);
      QString lineWorkplace;
      QString desk;
      if (readLine(line, &lineWorkplace, &desk) && lineWorkplace == key) return desk;
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  }
  // The first start of this desk on this computer: its id from now on.
  const QString desk = QUuid::createUuid().toString(QUuid::WithBraces);
  lines << key + QLatin1Char('=') + desk;
  shell::WholeFile out(path);
  const QByteArray text = (lines.join(u'\n') + QLatin1Char('\n')).toUtf8();
  if (!out.open() || out.write(text) != text.size() || !out.commit()) {
    if (error) *error = out.error();
    return {};
  }
  return desk;
}

QString formerDeskName(int deskNumber) {
  // The 12 places held back fit '/' and the longest int, "-2147483648" with 11 characters, so the
  // name never exceeds kDeskWidth.
  return QSysInfo::machineHostName().left(kDeskWidth - 12) + QLatin1Char('/') + QString::number(deskNumber);
}

bool isFormerDeskName(const QString& desk) { return desk.contains(u'/'); }

}  // namespace fiscal
