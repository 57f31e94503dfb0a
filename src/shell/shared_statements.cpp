/*
 * Defines the fixed select texts and hands one Db to the script and to every dataset, so that they
 * all work through the same database object.
 */
#include "shell/shared_statements.h"

namespace shell {

const QString SharedStatements::kSqlN = QStringLiteral("select * from tnomenkl");
const QString SharedStatements::kSqlFirm = QStringLiteral("select * from TFIRM");
const QString SharedStatements::kSqlSkl = QStringLiteral("select * from \"TSKLAD\"");
const QString SharedStatements::kSqlShkod = QStringLiteral("select * from \"TSHKOD\"");
// The procedure's one argument is positional, so a value must be bound to it before the query is
// opened.
const QString SharedStatements::kSqlOst = QStringLiteral("select *  from SP_GETOSTATOK_alt(?)");
const QString SharedStatements::kSqlPost = QStringLiteral("select * from TFIRM order by fshortname asc");
const QString SharedStatements::kSqlIdx = QStringLiteral("select * FROM RDB$INDICES where rdb$index_type is not null");
// An aggregate without "group by" gives one row even on an empty table, with fdate null: test the
// value, not whether a row came.
const QString SharedStatements::kSqlDDate = QStringLiteral("Select max(fdate) as fdate from  TDPRICHOD");
const QString SharedStatements::kSqlNom = QStringLiteral("select * from tnomenkl order by fid");

// Members are built in the order the header declares them, whatever the order of this list.
SharedStatements::SharedStatements(Db& db)
    : SQLScript1(db),
      SQL_n(db),
      SQL_firm(db),
      SQL_skl(db),
      SQL_shkod(db),
      SQL_ost(db),
      SQL_post(db),
      SQL_idx(db),
      SQL_d_date(db),
      SQL_vibor(db),
      SQL_nom(db),
      SQL_ds_p(db),
      SQL_ds_r(db),
      SQL_ds_p1(db),
      SQL_ds_r1(db),
      SQL_j(db),
      SQL_jrs(db),
      SQL_dss(db),
      SQL_ost1(db),
      SQLQuery1(db) {}

}  // namespace shell
