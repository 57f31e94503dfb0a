// Databases of earlier schemas for the upgrade tests: made from the schema files under tests/db/schemas, filled with
// a shop's rows, and described through the system tables for comparison with a new database.
#pragma once

#include "admin/schema_upgrade.h"
#include "shell/db.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dbtest {

// The columns that typeName() reads, from RDB$FIELDS f and RDB$CHARACTER_SETS cs.
inline constexpr char kTypeColumns[] =
    "f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), coalesce(f.rdb$field_scale, 0), "
    "coalesce(f.rdb$character_length, f.rdb$field_length), cs.rdb$character_set_name";
// A column's type as DDL writes it, from the kTypeColumns read at `first`;
// text types name a character set only when it is not UTF8.
QString typeName(const QSqlQuery& q, int first);

// The schema file `name` of tests/db/schemas.
QString schemaFile(const QString& name);
// The database the build made from that file ("unversioned-1.sql"), for a test to copy.
QString schemaDatabase(const QString& name);
// A writable copy of it at `path`; false when it cannot be made.
bool copySchemaDatabase(const QString& name, const QString& path);
// Runs a schema file with isql-fb in `folder`, where its CREATE DATABASE
// makes "derado7re.fdb". The database's path; empty with `error` set when it failed.
QString createDatabase(const QString& schemaFile, const QString& folder, QString* error = nullptr);

// A shop's rows in the tables every schema has: goods, groups, extra
// barcodes, firms, warehouses, a ledger over three months and two
// warehouses (balances by the rule, so that a schema without the ledger's
// trigger holds the same), a posted sale with its cash rows.
void fillShop(shell::Db& db);

// Every table's rows, all columns, as text ("a|b; c|d"), by table; `only`
// limits them to those tables and columns (a table name maps to its columns).
using TableRows = std::map<std::string, std::string>;
using TableColumns = std::map<QString, QStringList>;
TableColumns tableColumns(shell::Db& db);
TableRows tableRows(shell::Db& db, const TableColumns& columns);

// The schema as the system tables hold it, one sorted line per table (with
// its columns in order, types, defaults and nullability), primary key,
// index (with its segments or expression), trigger, procedure (with its
// parameters) and generator. Sources are compared without comments and
// blanks; names the engine makes up (an unnamed key's index) are left out.
std::vector<std::string> describeSchema(shell::Db& db);

// The lines of `have` that `want` lacks ("+ ...") and those of `want` that `have` lacks ("- ..."):
// what a failed comparison of two schemas prints.
std::string schemaDifference(const std::vector<std::string>& have, const std::vector<std::string>& want);

// The kept balances as text, TOSTATOK_LAST then TOSTATOK_CLOSE.
std::string keptBalances(shell::Db& db);

// An upgrade that says yes to everything and records what it was told.
class AgreeingListener : public admin::SchemaUpgradeListener {
 public:
  bool confirm(const QString& text) override {
    told << text;
    return agree;
  }
  bool waitForOthers(const QString& text) override;
  void progress(const QString& text, int, int) override { progressTexts << text; }

  bool agree = true;
  QStringList told;
  QStringList waits;
  QStringList progressTexts;
  std::function<bool()> onWait;  // called at each wait; false stops waiting
};

}  // namespace dbtest
