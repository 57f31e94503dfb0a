// A table as an upgrade step writes it (CREATE TABLE) and the work that brings the database's table to it.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace admin {

struct ColumnDefinition {
  QString name;           // upper case
  QString type;           // as written, upper case: "INTEGER", "CHAR(420)", "DOUBLE PRECISION"
  QString defaultClause;  // "DEFAULT 0" or empty
  bool notNull = false;
  QString text;  // the whole definition as written, for ADD
};

struct PrimaryKeyDefinition {
  QString constraintName;  // empty: the engine names it
  QString indexName;       // empty: the engine names it
  bool descending = false;
  QStringList columns;
  QString text;  // as written, for ADD
};

struct TableDefinition {
  QString name;
  QString statement;  // the CREATE TABLE statement itself
  std::vector<ColumnDefinition> columns;
  std::optional<PrimaryKeyDefinition> primaryKey;
};

// Reads a CREATE TABLE statement of a step file (the forms db/create.sql
// uses: one column or constraint per comma, types without domains). Throws
// std::invalid_argument naming what it cannot read.
TableDefinition parseCreateTable(const QString& statement);

// Brings the database's table to `table` inside the current transaction: a
// missing table is created as written; an existing one gets its missing
// columns, each column's type when the database's is another or shorter,
// its default and nullability (NOT NULL only where no row holds a NULL), and
// the order of the written columns first. Columns the definition lacks stay
// where they are, last. A primary key that differs from the written one is
// dropped here and its replacement returned, to be added once every table of
// the step is done (an index name may move from one table to another).
// Throws shell::DbError with the statement and the server's text.
std::optional<PrimaryKeyDefinition> reconcileTable(shell::Db& db, const TableDefinition& table);
// Adds a primary key returned by reconcileTable().
void addPrimaryKey(shell::Db& db, const QString& table, const PrimaryKeyDefinition& key);

// Runs a statement as it stands (DDL and PSQL blocks: never prepared with
// placeholders, so ":name" stays a variable) in the shared transaction.
void execStatement(shell::Db& db, const QString& sql);
// The statement without its comments (quoted text kept whole).
QString sqlWithoutComments(const QString& sql);
// Whether the database holds the table, index, generator.
bool hasRelation(shell::Db& db, const QString& name);
bool hasIndex(shell::Db& db, const QString& name);
bool hasGenerator(shell::Db& db, const QString& name);

}  // namespace admin
