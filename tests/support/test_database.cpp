/*
 * Gives each test its own copy of a database file and opens it through shell::Db. The constructor
 * copies, makes the copy writable and connects, and throws when there is no folder or no copy.
 * queryRows() turns a result into one string for comparing.
 */
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace testsupport {

QString templateDatabasePath() {
  const QString fromEnvironment = qEnvironmentVariable("DERADO7RE_TEMPLATE_DB");
  return fromEnvironment.isEmpty() ? QStringLiteral(DERADO7RE_TEMPLATE_DB_DEFAULT) : fromEnvironment;
}

bool copyTemplateDatabase(const QString& path) {
  // QFile::copy refuses an existing target and carries the source's permissions over, so a
  // read-only template needs the second step.
  return QFile::copy(templateDatabasePath(), path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TestDatabase::TestDatabase() : TestDatabase(templateDatabasePath()) {}

TestDatabase::TestDatabase(const QString& source) : db_(std::make_unique<shell::Db>()) {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
  path_ = dir_.filePath(QStringLiteral("derado7re.fdb"));
  if (!QFile::copy(source, path_) || !QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner))
    throw std::runtime_error("cannot copy the database " + source.toStdString());
  shell::ConnectionParams params;
  params.databaseName = path_;
  params.password = QStringLiteral("quartzfog");
  db_->open(params);
}

// Lets go of the database before dir_ deletes the folder that holds its file.
TestDatabase::~TestDatabase() { db_.reset(); }

QString TestDatabase::folder() const { return dir_.path() + u'/'; }

// Rows (1, NULL) and (2, " x ") give "1|null; 2|x"; no rows give an empty string.
std::string queryRows(shell::Db& db, const QString& sql, const QVariantList& values) {
  QSqlQuery query = db.exec(sql, values);
  QStringList all;
  while (shell::Db::next(query)) {
    QStringList cells;
    for (int i = 0; i < query.record().count(); ++i)
      cells << (query.value(i).isNull() ? QStringLiteral("null") : query.value(i).toString().trimmed());
    all << cells.join(u'|');
  }
  return all.join(QStringLiteral("; ")).toStdString();
}

void openFile(shell::Db& db, const QString& path) {
  shell::ConnectionParams params;
  params.databaseName = path;
  db.open(params);
}

}  // namespace testsupport
