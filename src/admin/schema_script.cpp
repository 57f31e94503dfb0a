/*
 * Runs an upgrade step one statement at a time and works out for each whether the database still
 * needs it. The script is split, each statement is sorted by its opening words, and for tables,
 * generators and indexes the present state is examined first, so a step can run over a database
 * that already has part of its result. Primary keys returned by reconcileTable are held back until
 * the last statement is done. Everything happens in the caller's transaction, which the caller has
 * to commit or roll back.
 */
#include "admin/schema_script.h"

#include "admin/table_reconciliation.h"
#include "shell/sql_script.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <stdexcept>
#include <utility>
#include <vector>

namespace admin {

namespace {

// An expression as the engine keeps it and as the file writes it, compared
// without blanks, case and enclosing parentheses.
QString expressionKey(QString text) {
  text.remove(QRegularExpression(QStringLiteral("\\s+")));
  text = text.toUpper();
  // Outer parentheses come off one pair at a time, so "((A+B))" ends as "A+B". A leading and a
  // closing parenthesis need not be a pair: in "(A)+(B)" the depth is back at 0 after the first
  // ")", before the end, so that text is left alone.
  while (text.startsWith(u'(') && text.endsWith(u')')) {
    int depth = 0;
    bool wrapsAll = true;
    for (qsizetype i = 0; i < text.size() && wrapsAll; ++i) {
      if (text[i] == u'(') ++depth;
      if (text[i] == u')') --depth;
      if (depth == 0 && i < text.size() - 1) wrapsAll = false;
    }
    if (!wrapsAll) break;
    text = text.mid(1, text.size() - 2);
  }
  return text;
}

// An index has either `columns` or an `expression`; the other one stays empty, and ensureIndex
// picks its way of comparing by that.
struct IndexDefinition {
  QString name;
  QString table;
  bool unique = false;
  bool descending = false;
  QStringList columns;
  QString expression;  // for COMPUTED BY
};

IndexDefinition parseIndex(const QString& bare, const QString& statement) {
  static const QRegularExpression index(
      QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?(?:(ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+(\S+)\s+ON\s+(\S+)\s*)"
                     R"((?:\((.*)\)|COMPUTED\s+(?:BY\s+)?(\(.*\)))$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const auto match = index.match(bare.simplified());
  if (!match.hasMatch())
    throw std::invalid_argument(
        QStringLiteral("индекс не прочитан: %1").arg(statement.simplified().left(200)).toUtf8().toStdString());
  IndexDefinition d;
  d.unique = !match.captured(1).isEmpty();
  d.descending = match.captured(2).toUpper().startsWith(QStringLiteral("DESC"));
  d.name = match.captured(3).toUpper();
  d.table = match.captured(4).toUpper();
  // Group 6 is filled only by the COMPUTED form and keeps its parentheses, which expressionKey
  // removes when comparing.
  if (match.capturedLength(6) > 0) {
    d.expression = match.captured(6);
  } else {
    for (const QString& column : match.captured(5).split(u',')) d.columns << column.trimmed().toUpper();
  }
  return d;
}

// Makes the index as written unless the database has it so already.
void ensureIndex(shell::Db& db, const QString& statement, const QString& bare) {
  const IndexDefinition wanted = parseIndex(bare, statement);
  // The flags may be null in the system table; coalesce makes null mean not unique, ascending and
  // active. The expression is a blob there and is cast so that it arrives as text.
  QSqlQuery q = db.exec(QStringLiteral("select trim(rdb$relation_name), coalesce(rdb$unique_flag, 0), "
                                       "coalesce(rdb$index_type, 0), coalesce(rdb$index_inactive, 0), "
                                       "cast(rdb$expression_source as varchar(4000)) "
                                       "from rdb$indices where rdb$index_name = ?"),
                        {wanted.name});
  if (shell::Db::next(q)) {
    bool same = q.value(0).toString() == wanted.table && (q.value(1).toInt() == 1) == wanted.unique &&
                (q.value(2).toInt() == 1) == wanted.descending;
    const bool inactive = q.value(3).toInt() == 1;
    const QString expression = q.value(4).toString();
    if (same && !wanted.expression.isEmpty()) {
      same = expressionKey(expression) == expressionKey(wanted.expression);
    } else if (same) {
      // The order of the columns is part of the index: one on (A, B) does not pass for one on (B,
      // A).
      QSqlQuery segments = db.exec(QStringLiteral("select trim(rdb$field_name) from rdb$index_segments "
                                                  "where rdb$index_name = ? order by rdb$field_position"),
                                   {wanted.name});
      QStringList columns;
      while (shell::Db::next(segments)) columns << segments.value(0).toString();
      // An index that has an expression in the database differs from a wanted list of columns,
      // whatever its segments say.
      same = expression.isEmpty() && columns == wanted.columns;
    }
    // A matching index that is switched off is only activated. One that differs has to be dropped
    // before the create below, which would otherwise fail on the existing name.
    if (same) {
      if (inactive) execStatement(db, QStringLiteral("ALTER INDEX %1 ACTIVE").arg(wanted.name));
      return;
    }
    execStatement(db, QStringLiteral("DROP INDEX %1").arg(wanted.name));
  }
  execStatement(db, statement);
}

QString firstLine(const QString& statement) { return statement.section(u'\n', 0, 0).trimmed(); }

}  // namespace

QStringList splitStepScript(const QString& script) {
  return shell::SqlScript::split(script, shell::SqlScript::ScriptComments::KeptInside);
}

// Statements run as they are reached, so an exception in the middle leaves the earlier ones done
// in the open transaction.
void runStepScript(shell::Db& db, const QString& script, const std::function<void(const QString&)>& before) {
  static const QRegularExpression createTable(QStringLiteral(R"(^CREATE\s+TABLE\s)"),
                                              QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression createGenerator(QStringLiteral(R"(^CREATE\s+(?:GENERATOR|SEQUENCE)\s+(\S+)$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression createIndex(
      QStringLiteral(R"(^CREATE\s+(?:UNIQUE\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression dropIndex(QStringLiteral(R"(^DROP\s+INDEX\s+(\S+)$)"),
                                            QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression createRoutine(QStringLiteral(R"(^CREATE\s+(PROCEDURE|TRIGGER)\s)"),
                                                QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression commit(QStringLiteral(R"(^COMMIT\b)"), QRegularExpression::CaseInsensitiveOption);

  // Keys replaced on existing tables come back once every table is done.
  std::vector<std::pair<QString, PrimaryKeyDefinition>> keys;
  for (const QString& statement : splitStepScript(script)) {
    if (before) before(firstLine(statement));
    const QString bare = sqlWithoutComments(statement).trimmed();
    // The patterns look at a copy without comments and with single blanks; what is executed is the
    // statement as the file has it.
    const QString simple = bare.simplified();
    if (commit.match(simple).hasMatch())
      throw std::invalid_argument("a step runs in one transaction: it holds no COMMIT");
    if (createTable.match(simple).hasMatch()) {
      const TableDefinition table = parseCreateTable(statement);
      if (auto key = reconcileTable(db, table)) keys.emplace_back(table.name, *key);
    } else if (const auto generator = createGenerator.match(simple); generator.hasMatch()) {
      if (!hasGenerator(db, generator.captured(1).toUpper())) execStatement(db, statement);
    } else if (createIndex.match(simple).hasMatch()) {
      ensureIndex(db, statement, bare);
    } else if (const auto drop = dropIndex.match(simple); drop.hasMatch()) {
      if (hasIndex(db, drop.captured(1).toUpper())) execStatement(db, statement);
    } else if (const auto routine = createRoutine.match(statement); routine.hasMatch()) {
      // The routine pattern is matched against the statement itself, because the replacement needs
      // a position in that text. Only the head changes: "CREATE TRIGGER X" becomes "CREATE OR
      // ALTER TRIGGER X", and the body keeps its line breaks and notes.
      QString replacing = statement;
      replacing.replace(0, routine.capturedEnd(1), QStringLiteral("CREATE OR ALTER ") + routine.captured(1));
      execStatement(db, replacing);
    } else {
      execStatement(db, statement);
    }
  }
  for (const auto& [table, key] : keys) addPrimaryKey(db, table, key);
}

}  // namespace admin
