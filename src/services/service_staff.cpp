/*
 * Reads and changes the masters' table, where deleting is a flag and no row is removed. staffRows
 * turns a view into a condition on fud, and the change functions give back the new key or whether
 * a row was changed, so a caller reads the list again to show the result.
 */
#include "services/service_staff.h"

#include "services/service_statements.h"
#include "shell/posting_unit.h"

namespace services {

std::vector<ListRow> staffRows(shell::Db& db, MasterView view) {
  // A row whose fud is null belongs to NotDeleted but to neither Active nor Deleted, since null
  // fails a plain comparison in SQL.
  QString condition = QStringLiteral("fud = 0");
  if (view == MasterView::NotDeleted) condition = QStringLiteral("(fud <> 1 or fud is null)");
  if (view == MasterView::Deleted) condition = QStringLiteral("fud = 1");
  std::vector<ListRow> rows;
  QSqlQuery q = db.exec(QStringLiteral("select fid, ffio, fdate, ftime, ffirm from tmasters where ") + condition +
                        QStringLiteral(" order by ffio asc, fid asc"));
  while (shell::Db::next(q))
    rows.push_back({q.value(0).toInt(),
                    {q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toDate().toString(u"dd.MM.yyyy"),
                     q.value(3).toTime().toString(u"hh:mm:ss"), q.value(4).toInt()}});
  return rows;
}

int addMaster(shell::Db& db, const QString& name, int firm) {
  shell::PostingUnit unit(db);
  const int key = static_cast<int>(db.idCounter(QStringLiteral("GEN_TMASTERS_ID")));
  // fud is written as 0 so that the new master shows in the Active view.
  db.exec(QStringLiteral("insert into tmasters (fid, ffio, ffirm, fud) values (?, ?, ?, 0)"), {key, name, firm});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return key;
}

bool renameMaster(shell::Db& db, int key, const QString& name, int firm) {
  return execInUnit(db, QStringLiteral("update tmasters set ffio = ?, ffirm = ? where fid = ?"), {name, firm, key}) > 0;
}

bool setMasterDeleted(shell::Db& db, int key, bool deleted) {
  return execInUnit(db, QStringLiteral("update tmasters set fud = ? where fid = ?"), {deleted ? 1 : 0, key}) > 0;
}

}  // namespace services
