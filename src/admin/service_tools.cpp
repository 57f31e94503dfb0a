/*
 * Runs three one-shot service actions, each a single statement sent through committed(), which
 * commits on success and turns a database error into a rollback and an error text. Callers look at
 * ServiceResult rather than catch shell::DbError from the statement.
 */
#include "admin/service_tools.h"

#include "shell/db_error.h"

#include <QDateTime>

namespace admin {

namespace {

template <class Action>
ServiceResult committed(shell::Db& db, Action action) {
  ServiceResult result;
  try {
    action();
    db.commit();
    result.ok = true;
  } catch (const shell::DbError& error) {
    db.rollback();
    result.error = error.text();
  }
  return result;
}

}  // namespace

ServiceResult setDiscountLimitForAll(shell::ShellServices& services, int limit) {
  shell::Db& db = services.db();
  // The log line below is written only after the commit, so a rolled-back limit leaves no entry.
  ServiceResult result = committed(db, [&] { db.exec(QStringLiteral("update tnomenkl set fskidka = ?"), {limit}); });
  if (!result.ok) return result;
  services.logs.WriteLog(QDateTime::currentDateTime().toString(QStringLiteral("yy-MM-dd hh:mm:ss")),
                         services.messages.mess(12, 17) + QStringLiteral(" All ") + services.messages.mess(12, 3) +
                             services.session.user_name);
  return result;
}

ServiceResult clearPrintQueue(shell::Db& db) {
  return committed(db, [&] { db.exec(QStringLiteral("update tjraschod set freg3 = 0")); });
}

ServiceResult setGoodsCounter(shell::Db& db, const QString& typed) {
  ServiceResult result;
  qlonglong taken = 0;
  try {
    // max() over an empty table is null; coalesce makes it 0, so only a negative number is then
    // refused.
    taken = db.scalar(QStringLiteral("select coalesce(max(fid), 0) from tnomenkl")).toLongLong();
  } catch (const shell::DbError& error) {
    result.error = error.text();
    return result;
  }
  bool number = false;
  const qlonglong counter = typed.trimmed().toLongLong(&number);
  // The highest key itself is allowed: with 57 taken, 57 passes and the next item gets 58, while
  // 56 is refused.
  if (!number || counter < taken) {
    result.error = QStringLiteral("Счетчик не может быть меньше %1: такие коды уже заняты").arg(taken);
    return result;
  }
  // A generator takes no parameter: the text is a checked number by now.
  return committed(db, [&] { db.exec(QStringLiteral("SET GENERATOR GEN_TNOMENKL_ID TO %1").arg(counter)); });
}

}  // namespace admin
