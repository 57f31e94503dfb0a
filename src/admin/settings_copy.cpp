/*
 * Keeps a copy of an INI file in a table and writes it back, working on bytes so that the file's
 * text encoding never matters. On the way in, the file is split into lines, and every line is
 * coded and measured before the database is touched. On the way out, the rows are decoded into one
 * buffer, and the file is written only after the last of them.
 */
#include "admin/settings_copy.h"

#include "shell/db_error.h"
#include "shell/whole_file.h"

#include <QFileInfo>
#include <QList>
#include <QSqlQuery>

namespace admin {

namespace {

bool tableExists(shell::Db& db) {
  return db.scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"),
                   {QStringLiteral("TINICL")})
             .toInt() > 0;
}

// The lines as a line-by-line reader sees them: ended by LF or CR LF, the
// end not part of the line; a last line without an end counts too.
QList<QByteArray> linesOf(const QByteArray& bytes) {
  // "a\r\nb\n" splits into "a\r", "b" and an empty piece after the last LF; that piece is dropped,
  // so two lines remain. An empty file gives no lines at all.
  QList<QByteArray> lines = bytes.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  return lines;
}

}  // namespace

QString encodeSettingsLine(const QByteArray& line) {
  QString text;
  // A byte takes at most three digits and the ";", so four characters per byte are always enough.
  text.reserve(line.size() * 4);
  for (const char byte : line) {
    // Without the cast a platform with signed char would write byte 207 as -49.
    text += QString::number(static_cast<unsigned char>(byte));
    text += u';';
  }
  return text;
}

std::optional<QByteArray> decodeSettingsLine(const QString& stored) {
  QByteArray line;
  QString buffer;
  for (const QChar c : stored.trimmed()) {
    if (c != u';') {
      buffer += c;
      continue;
    }
    bool ok = false;
    const qlonglong code = buffer.toLongLong(&ok);
    // An empty piece fails here too, so "97;;98;" is refused as a whole.
    if (!ok) return std::nullopt;
    // The second modulo brings negative numbers into 0 to 255: -1 becomes 255, and 353 becomes 97.
    line += static_cast<char>(((code % 256) + 256) % 256);
    buffer.clear();
  }
  return line;
}

SettingsCopyResult copySettingsToTable(shell::Db& db, const QString& iniPath) {
  SettingsCopyResult result;
  QFile file(iniPath);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = QStringLiteral("Не удалось прочитать файл %1: %2").arg(iniPath, file.errorString());
    return result;
  }
  const QList<QByteArray> lines = linesOf(file.readAll());
  file.close();
  QStringList encoded;
  for (qsizetype n = 0; n < lines.size(); ++n) {
    encoded << encodeSettingsLine(lines[n]);
    // A line of up to 2000 bytes always fits the 8000 characters; a longer one fits only when
    // enough of its codes are short.
    if (encoded.last().size() > kSettingsLineColumn) {
      result.error = QStringLiteral("Строка %1 файла %2 слишком длинная для копии в базе данных")
                         .arg(n + 1)
                         .arg(QFileInfo(iniPath).fileName());
      return result;
    }
  }
  // Declared outside the try block so that the handler can tell which line was being inserted.
  qsizetype n = 0;
  try {
    if (!tableExists(db)) {
      // Created empty on its own: a table is usable only after the commit that made it.
      db.exec(QStringLiteral("CREATE TABLE TINICL (FID integer not null, FDESCR varchar(%1), PRIMARY KEY (FID))")
                  .arg(kSettingsLineColumn));
      db.commit();
    }
    // The delete and the inserts share one transaction, so a failed insert brings the old rows
    // back. A commit between them would lose that.
    db.exec(QStringLiteral("delete from tinicl"));
    for (n = 0; n < encoded.size(); ++n)
      db.execPrepared(QStringLiteral("insert into tinicl (fid, fdescr) values (?, ?)"),
                      {static_cast<int>(n + 1), encoded[n]});
    db.commit();
  } catch (const shell::DbError& error) {
    db.rollback();
    // After the last insert n equals encoded.size(), so a failed commit is reported without a line
    // number.
    result.error =
        n < encoded.size()
            ? QStringLiteral("Строка %1 файла %2: %3").arg(n + 1).arg(QFileInfo(iniPath).fileName(), error.text())
            : error.text();
    return result;
  }
  result.ok = true;
  return result;
}

SettingsCopyResult restoreSettingsFromTable(shell::Db& db, const QString& iniPath) {
  SettingsCopyResult result;
  QByteArray text;
  try {
    QSqlQuery rows = db.exec(QStringLiteral("select fid, fdescr from tinicl order by fid"));
    while (shell::Db::next(rows)) {
      const std::optional<QByteArray> line = decodeSettingsLine(rows.value(1).toString());
      if (!line) {
        result.error = QStringLiteral("Строка %1 копии настроек в базе данных повреждена: не число между \";\"")
                           .arg(rows.value(0).toString());
        return result;
      }
      text += *line;
      // The rows hold no line ends, so a file that had bare LF comes back with CR LF.
      text += "\r\n";
    }
  } catch (const shell::DbError& error) {
    result.error = error.text();
    return result;
  }
  // An empty text from writeWholeFile() means the file was written.
  result.error = shell::writeWholeFile(iniPath, text);
  if (!result.error.isEmpty()) return result;
  result.ok = true;
  return result;
}

}  // namespace admin
