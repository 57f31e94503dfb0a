/*
 * Keeps the list of external modules in TMODUL and starts the program that a row points to. The
 * read and the three writes work straight on the table, and each write ends in its own
 * commitRetaining, so no edit waits for a later one. Running a module needs only the stored path
 * and touches no database.
 */
#include "admin/modules.h"

#include "shell/program_folder.h"
#include "shell/shared_routines.h"

#include <QFileInfo>

namespace admin {

using shell::Db;

QList<Module> readModules(Db& db) {
  QList<Module> modules;
  // The keys come from the generator, so their order is the order of adding.
  const QString sql = QStringLiteral("select FID, FDESCR, FFULLNAME from TMODUL order by FID");
  QSqlQuery query = db.exec(sql);
  while (shell::Db::next(query))
    modules.append(
        {query.value(0).toLongLong(), query.value(1).toString().trimmed(), query.value(2).toString().trimmed()});
  return modules;
}

qint64 addModule(Db& db, const QString& descr, const QString& fullName) {
  // The key is fetched before the insert, so the same value can be written and returned without
  // reading the row back.
  const qint64 fid = db.idCounter(QStringLiteral("GEN_TMODUL_ID"));
  db.exec(QStringLiteral("insert into TMODUL (FID, FDESCR, FFULLNAME) values (?, ?, ?)"), {fid, descr, fullName});
  db.commitRetaining();
  return fid;
}

void deleteModule(Db& db, qint64 fid) {
  db.exec(QStringLiteral("delete from TMODUL where FID = ?"), {fid});
  db.commitRetaining();
}

void updateModule(Db& db, qint64 fid, int column, const QString& value) {
  const QString sql = column == 0 ? QStringLiteral("update TMODUL set FDESCR = ? where FID = ?")
                                  : QStringLiteral("update TMODUL set FFULLNAME = ? where FID = ?");
  db.exec(sql, {value, fid});
  db.commitRetaining();
}

ModuleRun runModuleAndWait(const QString& storedPath) {
  if (storedPath.trimmed().isEmpty()) return ModuleRun::Missing;
  const QString path = shell::resolveProgramPath(storedPath);
  const QFileInfo file(path);
  // A folder also exists, so isDir rules it out. NotStarted is left for a file that is there but
  // whose run reports failure.
  if (!file.exists() || file.isDir()) return ModuleRun::Missing;
  return shell::RunProgramAndWait(file.absoluteFilePath(), {}, 0) ? ModuleRun::Finished : ModuleRun::NotStarted;
}

}  // namespace admin
