// The main window's shared queries that other windows borrow, with their design texts.
#pragma once

#include "shell/db.h"
#include "shell/sql_script.h"

namespace shell {

// The main window's shared queries that windows borrow: each user sets its
// own text, opens it, reads the fields by name and closes it. The design texts
// below are what a query holds before any user set one. Statements that only
// execute (SQL_exe, SQL_exes) and the key reader (ID_counter) are Db::exec
// and Db::idCounter.
struct SharedStatements {
  explicit SharedStatements(Db& db);

  SqlScript SQLScript1;
  Dataset SQL_n;
  Dataset SQL_firm;
  Dataset SQL_skl;
  Dataset SQL_shkod;
  Dataset SQL_ost;
  Dataset SQL_post;
  Dataset SQL_idx;
  Dataset SQL_d_date;
  Dataset SQL_vibor;
  Dataset SQL_nom;
  Dataset SQL_ds_p;
  Dataset SQL_ds_r;
  Dataset SQL_ds_p1;
  Dataset SQL_ds_r1;
  Dataset SQL_j;
  Dataset SQL_jrs;
  Dataset SQL_dss;
  Dataset SQL_ost1;
  Dataset SQLQuery1;

  static const QString kSqlN;
  static const QString kSqlFirm;
  static const QString kSqlSkl;
  static const QString kSqlShkod;
  static const QString kSqlOst;
  static const QString kSqlPost;
  static const QString kSqlIdx;
  static const QString kSqlDDate;
  static const QString kSqlNom;
};

}  // namespace shell
