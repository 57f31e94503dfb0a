// The test database: a fresh copy of the template database per test, opened on the embedded engine.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace testsupport {

// The template database built from db/create.sql.
QString templateDatabasePath();
// A writable copy of the template at `path`; false when it cannot be made.
bool copyTemplateDatabase(const QString& path);

// Opens the database file at `path` on the embedded engine, as a desk would.
void openFile(shell::Db& db, const QString& path);

// The rows of a query as "a|b|c", rows joined by "; ", NULL as "null",
// texts trimmed: what a test compares a table's state with.
std::string queryRows(shell::Db& db, const QString& sql, const QVariantList& values = {});

// A fresh copy of the template database in a temporary folder of its own,
// opened on the embedded engine. Tests can run in parallel.
class TestDatabase {
 public:
  TestDatabase();
  // A fresh copy of another prepared database file (the benchmarks' shop).
  explicit TestDatabase(const QString& source);
  ~TestDatabase();

  shell::Db& db() { return *db_; }
  QString path() const { return path_; }
  QString folder() const;  // with a trailing '/'
  const shell::ConnectionParams& params() const { return db_->params(); }

 private:
  QTemporaryDir dir_;
  QString path_;
  std::unique_ptr<shell::Db> db_;
};

}  // namespace testsupport
