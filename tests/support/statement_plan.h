// The plan Firebird chooses for a statement, for tests that check a read walks an index.
#pragma once

#include "shell/db.h"

#include <ibase.h>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QString>

namespace testsupport {

// The statement prepared (not run) in the open transaction, and its plan as
// Firebird tells it ("PLAN (TNOMENKL ORDER ...)"); empty when it tells none.
inline QString statementPlan(shell::Db& db, const QString& sql) {
  QSqlQuery query(db.connection());
  if (!query.prepare(sql)) return QStringLiteral("(not prepared: %1)").arg(query.lastError().text());
  const QVariant handle = query.result()->handle();
  // The driver hands the statement's handle as the number it is.
  if (!handle.isValid() || !handle.canConvert<uint>())
    return QStringLiteral("(no statement handle: %1)").arg(QString::fromLatin1(handle.typeName()));
  isc_stmt_handle statement = static_cast<isc_stmt_handle>(handle.toUInt());
  ISC_STATUS_ARRAY status;
  const char items[] = {isc_info_sql_get_plan};
  char buffer[16384];
  if (isc_dsql_sql_info(status, &statement, sizeof(items), items, sizeof(buffer), buffer) != 0) return {};
  if (buffer[0] != isc_info_sql_get_plan) return {};
  const int length = isc_vax_integer(buffer + 1, 2);
  return QString::fromUtf8(buffer + 3, length).simplified();
}

}  // namespace testsupport
