/*
 * Compares a table described by a CREATE TABLE statement with the one in the Firebird catalogue
 * and issues the DDL that closes the gap. parseCreateTable turns the text into a TableDefinition,
 * and reconcileTable either runs that statement whole or alters columns first and looks at the
 * primary key after. A key that has to change is only dropped there; the caller must pass the
 * returned definition to addPrimaryKey, or the table stays without one. Names are compared exactly
 * as the catalogue stores them, which is why the parser upper-cases unquoted ones. DDL goes
 * through execStatement, which throws on the first failure and leaves commit or rollback to the
 * caller.
 */
#include "admin/table_reconciliation.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace admin {

namespace {

// Firebird's codes of RDB$FIELDS.RDB$FIELD_TYPE for the types the steps write.
struct ColumnType {
  int code = 0;
  int length = 0;  // characters, for text types
  // 14 is CHAR and 37 is VARCHAR. Other types keep length 0, so their length takes no part in
  // comparisons.
  bool isText() const { return code == 14 || code == 37; }
};

// Expects trimmed upper-case text with single blanks, as parseColumn prepares it. "CHAR(9)" gives
// code 14 and length 9; "NUMERIC(15,2)" gives nothing, and parseColumn refuses the column.
std::optional<ColumnType> typeOf(const QString& written) {
  static const QRegularExpression text(QStringLiteral(R"(^(CHAR|VARCHAR)\s*\(\s*(\d+)\s*\)$)"));
  const auto match = text.match(written);
  if (match.hasMatch()) return ColumnType{match.captured(1) == u"CHAR" ? 14 : 37, match.captured(2).toInt()};
  static const QHash<QString, int> codes = {
      {QStringLiteral("SMALLINT"), 7},   {QStringLiteral("INTEGER"), 8},
      {QStringLiteral("BIGINT"), 16},    {QStringLiteral("FLOAT"), 10},
      {QStringLiteral("DATE"), 12},      {QStringLiteral("TIME"), 13},
      {QStringLiteral("TIMESTAMP"), 35}, {QStringLiteral("DOUBLE PRECISION"), 27}};
  const auto found = codes.constFind(written);
  if (found == codes.constEnd()) return std::nullopt;
  return ColumnType{*found, 0};
}

// The text without its comments; quoted text is kept whole.
QString withoutComments(const QString& sql) {
  QString out;
  const qsizetype n = sql.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"') {
      qsizetype j = i + 1;
      while (j < n) {
        if (sql[j] == c) {
          // A doubled quote is an escaped one and does not end the text: 'it''s' is copied as a
          // single piece. Stopping at the first would let a "--" later in the text pass for a
          // comment.
          if (j + 1 < n && sql[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // With no closing quote, j has reached n: the rest is copied and the loop ends.
      out += sql.mid(i, j - i + 1);
      i = j + 1;
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      const qsizetype end = sql.indexOf(u'\n', i);
      // The line break itself stays, so it still separates the words on either side of the
      // comment. A comment on the last line runs to the end of the text.
      i = end < 0 ? n : end;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? n : end + 2;
      out += u' ';
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// The items between the outer parentheses, split at commas outside parentheses and quotes.
QStringList topLevelItems(const QString& body) {
  QStringList items;
  QString current;
  // Only a comma at depth 0 separates items, so "PRIMARY KEY (A, B)" stays in one piece.
  int depth = 0;
  QChar quote;
  for (const QChar c : body) {
    if (!quote.isNull()) {
      // A doubled quote closes the text here and the next character opens it again, so commas
      // after it are still shielded.
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      --depth;
    } else if (c == u',' && depth == 0) {
      items << current.trimmed();
      current.clear();
      continue;
    }
    current += c;
  }
  // The last item has no comma behind it. A blank tail is dropped, while a blank item between two
  // commas is kept and later refused by parseColumn.
  if (!current.trimmed().isEmpty()) items << current.trimmed();
  return items;
}

// Follows the engine's rule for identifiers: fid is stored as FID, while "Fid" in quotes keeps its
// case. Catalogue lookups and column comparisons depend on this form.
QString unquoted(const QString& name) {
  if (name.startsWith(u'"') && name.endsWith(u'"') && name.size() >= 2) return name.mid(1, name.size() - 2);
  return name.toUpper();
}

// Never returns, so callers can use their match right after the check. The statement is squeezed
// to one line and cut to 200 characters to keep the message short.
[[noreturn]] void unreadable(const QString& what, const QString& statement) {
  throw std::invalid_argument(
      QStringLiteral("%1: %2").arg(what, statement.simplified().left(200)).toUtf8().toStdString());
}

// The groups are constraint name, column list, direction and index name. "CONSTRAINT PK_T PRIMARY
// KEY (A, B) USING DESC INDEX IX_T" gives PK_T, the columns A and B, descending, and IX_T.
PrimaryKeyDefinition parsePrimaryKey(const QString& item, const QString& statement) {
  static const QRegularExpression key(
      QStringLiteral(
          R"(^(?:CONSTRAINT\s+(\S+)\s+)?PRIMARY\s+KEY\s*\(([^)]*)\)(?:\s+USING\s+(?:(ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+(\S+))?$)"),
      QRegularExpression::CaseInsensitiveOption);
  const auto match = key.match(item);
  if (!match.hasMatch()) unreadable(QStringLiteral("первичный ключ не прочитан"), statement);
  PrimaryKeyDefinition pk;
  pk.constraintName = match.captured(1).isEmpty() ? QString() : unquoted(match.captured(1));
  for (const QString& column : match.captured(2).split(u',')) pk.columns << unquoted(column.trimmed());
  pk.descending = match.captured(3).toUpper().startsWith(QStringLiteral("DESC"));
  // The engine names the index after a named constraint when no USING clause is given, so sameKey
  // must expect that name. If both are missing the name stays empty and is not compared.
  pk.indexName = match.captured(4).isEmpty() ? pk.constraintName : unquoted(match.captured(4));
  pk.text = item;
  return pk;
}

// Takes the clauses off from the right until only the type is left. "FKOL INTEGER DEFAULT 0 NOT
// NULL" loses NOT NULL, then DEFAULT 0, and leaves INTEGER.
ColumnDefinition parseColumn(const QString& item, const QString& statement) {
  static const QRegularExpression column(QStringLiteral(R"(^("[^"]+"|[A-Za-z][A-Za-z0-9_$]*)\s+(.+)$)"));
  const auto match = column.match(item);
  if (!match.hasMatch()) unreadable(QStringLiteral("столбец не прочитан"), statement);
  ColumnDefinition c;
  c.name = unquoted(match.captured(1));
  c.text = item;
  QString rest = match.captured(2).simplified();
  static const QRegularExpression notNull(QStringLiteral(R"(\s*\bNOT\s+NULL$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  // NOT NULL has to go first, because the DEFAULT pattern takes everything to the end of the text
  // and would swallow it.
  const auto nn = notNull.match(rest);
  if (nn.hasMatch()) {
    c.notNull = true;
    rest = rest.left(nn.capturedStart());
  }
  static const QRegularExpression defaultValue(QStringLiteral(R"(\s*\bDEFAULT\s+(.+)$)"),
                                               QRegularExpression::CaseInsensitiveOption);
  const auto dv = defaultValue.match(rest);
  if (dv.hasMatch()) {
    c.defaultClause = QStringLiteral("DEFAULT ") + dv.captured(1).trimmed();
    rest = rest.left(dv.capturedStart());
  }
  c.type = rest.trimmed().toUpper();
  // Refusing unknown types here lets reconcileColumns dereference typeOf without a check of its
  // own. It also rejects clauses the parser doesn't handle, as they remain in the type text.
  if (!typeOf(c.type)) unreadable(QStringLiteral("тип столбца %1 не прочитан").arg(c.name), statement);
  return c;
}

// A column as the database holds it.
struct StoredColumn {
  QString name;
  ColumnType type;
  bool otherType = false;  // numeric with a scale, blob, ...: not one of the steps' types
  QString defaultClause;
  bool notNull = false;
};

// Columns come in table order, which the position check in reconcileColumns relies on. A default
// set on the column wins over its domain's, and a NOT NULL on either counts. The table name is
// bound and must match the catalogue's case.
std::vector<StoredColumn> storedColumns(shell::Db& db, const QString& table) {
  QSqlQuery q =
      db.exec(QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
                             "coalesce(f.rdb$field_scale, 0), coalesce(f.rdb$character_length, f.rdb$field_length), "
                             "cast(coalesce(rf.rdb$default_source, f.rdb$default_source) as varchar(2000)), "
                             "coalesce(rf.rdb$null_flag, 0) + coalesce(f.rdb$null_flag, 0) "
                             "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                             "where rf.rdb$relation_name = ? order by rf.rdb$field_position, rf.rdb$field_name"),
              {table});
  std::vector<StoredColumn> columns;
  while (shell::Db::next(q)) {
    StoredColumn c;
    c.name = q.value(0).toString();
    c.type.code = q.value(1).toInt();
    // NUMERIC columns share a storage code with the integers: a scaled one stored as 16 would pass
    // for BIGINT by code alone.
    c.otherType = q.value(2).toInt() != 0 || q.value(3).toInt() != 0;
    c.type.length = c.type.isText() ? q.value(4).toInt() : 0;
    c.defaultClause = q.value(5).toString().simplified();
    c.notNull = q.value(6).toInt() > 0;
    columns.push_back(c);
  }
  return columns;
}

// The pointer leads into the given vector and is valid only until that vector is changed or
// reassigned.
const StoredColumn* findColumn(const std::vector<StoredColumn>& columns, const QString& name) {
  for (const StoredColumn& c : columns)
    if (c.name == name) return &c;
  return nullptr;
}

// The callers select the constant 1, so a valid value means that a row was found.
bool hasRows(shell::Db& db, const QString& sql) { return db.scalar(sql).isValid(); }

// Expression indexes are compiled with the column types of their day: one on
// a column whose type changes is dropped, and the step that names it makes it again.
void dropExpressionIndexesOn(shell::Db& db, const QString& table, const QString& column) {
  QSqlQuery q =
      db.exec(QStringLiteral("select trim(rdb$index_name), cast(rdb$expression_source as varchar(4000)) "
                             "from rdb$indices where rdb$relation_name = ? and rdb$expression_blr is not null"),
              {table});
  // Names are collected first, so the catalogue query has been read to its end before the drops
  // begin.
  QStringList doomed;
  // Whole words only: a change of FKOL must not drop an index that merely uses FKOLUP. The name is
  // escaped because an identifier may contain "$", which has a meaning in patterns.
  const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(column)),
                                QRegularExpression::CaseInsensitiveOption);
  while (shell::Db::next(q))
    if (word.match(q.value(1).toString()).hasMatch()) doomed << q.value(0).toString();
  for (const QString& index : doomed) execStatement(db, QStringLiteral("DROP INDEX %1").arg(index));
}

// Works from one snapshot of the columns: each wanted column is added, or its type, default and
// nullability are adjusted in that order. Columns the definition lacks are never touched in the
// loop.
void reconcileColumns(shell::Db& db, const TableDefinition& table) {
  const QString t = table.name;
  std::vector<StoredColumn> stored = storedColumns(db, t);
  const bool filled = hasRows(db, QStringLiteral("select first 1 1 from %1").arg(t));
  for (const ColumnDefinition& wanted : table.columns) {
    const StoredColumn* have = findColumn(stored, wanted.name);
    if (!have) {
      // A required column without a default cannot be added to rows that exist.
      const bool cannotRequire = wanted.notNull && wanted.defaultClause.isEmpty() && filled;
      // On a table with rows, "FX INTEGER NOT NULL" is added as plain "FX INTEGER"; with DEFAULT 0
      // in the definition the whole text is used. On a later run the column is tried for NOT NULL
      // again, once no row holds a NULL.
      execStatement(db, QStringLiteral("ALTER TABLE %1 ADD %2")
                            .arg(t, cannotRequire ? wanted.name + u' ' + wanted.type : wanted.text));
      continue;
    }
    const ColumnType target = *typeOf(wanted.type);
    // Text of the same kind only grows: CHAR(40) becomes CHAR(60) when 60 is wanted, but a stored
    // CHAR(80) is left alone, so no value is cut.
    if (have->otherType || have->type.code != target.code || (target.isText() && have->type.length < target.length)) {
      dropExpressionIndexesOn(db, t, wanted.name);
      execStatement(db, QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3").arg(t, wanted.name, wanted.type));
    }
    // Both sides have had their blanks squeezed, and case is ignored, so "default 0" and "DEFAULT
    // 0" cause no statement.
    if (have->defaultClause.compare(wanted.defaultClause, Qt::CaseInsensitive) != 0) {
      if (wanted.defaultClause.isEmpty())
        execStatement(db, QStringLiteral("ALTER TABLE %1 ALTER %2 DROP DEFAULT").arg(t, wanted.name));
      else
        execStatement(db, QStringLiteral("ALTER TABLE %1 ALTER %2 SET %3").arg(t, wanted.name, wanted.defaultClause));
    }
    if (wanted.notNull && !have->notNull) {
      // Rows with a NULL keep it: the column stays nullable rather than lose them.
      if (!hasRows(db, QStringLiteral("select first 1 1 from %1 where %2 is null").arg(t, wanted.name)))
        execStatement(db, QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL").arg(t, wanted.name));
    } else if (!wanted.notNull && have->notNull) {
      execStatement(db, QStringLiteral("ALTER TABLE %1 ALTER %2 DROP NOT NULL").arg(t, wanted.name));
    }
  }
  // The written columns first, in their order: positional readers depend on it.
  stored = storedColumns(db, t);
  // Extra columns behind the written ones are accepted; one standing between them makes the order
  // wrong.
  bool inOrder = stored.size() >= table.columns.size();
  for (size_t i = 0; inOrder && i < table.columns.size(); ++i) inOrder = stored[i].name == table.columns[i].name;
  if (!inOrder) {
    // Positions count from 1 and are set in ascending order, so each move leaves the earlier ones
    // in place. Stored A, X, B with A, B wanted ends as A, B, X.
    for (size_t i = 0; i < table.columns.size(); ++i)
      execStatement(db, QStringLiteral("ALTER TABLE %1 ALTER %2 POSITION %3").arg(t, table.columns[i].name).arg(i + 1));
  }
}

struct StoredKey {
  QString constraintName;
  QString indexName;
  bool descending = false;
  QStringList columns;
};

// Index type 1 means descending; null or 0 is ascending. The segments are read by position because
// the column order is part of the key. A table without a primary key gives nullopt.
std::optional<StoredKey> storedPrimaryKey(shell::Db& db, const QString& table) {
  QSqlQuery q = db.exec(QStringLiteral("select trim(c.rdb$constraint_name), trim(c.rdb$index_name), "
                                       "coalesce(i.rdb$index_type, 0) from rdb$relation_constraints c "
                                       "join rdb$indices i on i.rdb$index_name = c.rdb$index_name "
                                       "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY'"),
                        {table});
  if (!shell::Db::next(q)) return std::nullopt;
  StoredKey key{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() == 1, {}};
  QSqlQuery segments = db.exec(QStringLiteral("select trim(rdb$field_name) from rdb$index_segments "
                                              "where rdb$index_name = ? order by rdb$field_position"),
                               {key.indexName});
  while (shell::Db::next(segments)) key.columns << segments.value(0).toString();
  return key;
}

// The lists are compared in order, so a key on (A, B) differs from one on (B, A).
bool sameKey(const StoredKey& have, const PrimaryKeyDefinition& wanted) {
  if (have.columns != wanted.columns || have.descending != wanted.descending) return false;
  // An unnamed key takes whatever names the engine gave it.
  if (!wanted.constraintName.isEmpty() && have.constraintName != wanted.constraintName) return false;
  if (!wanted.indexName.isEmpty() && have.indexName != wanted.indexName) return false;
  return true;
}

}  // namespace

// Comments are removed for parsing only; the definition keeps the statement as given, and that is
// what creates a missing table. The pattern runs to the last closing parenthesis, so those inside
// types and keys stay in the body. Anything after it except blanks, a semicolon included, makes
// the statement unreadable.
TableDefinition parseCreateTable(const QString& statement) {
  static const QRegularExpression create(
      QStringLiteral(R"(^\s*CREATE\s+TABLE\s+("[^"]+"|\S+)\s*\((.*)\)\s*$)"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QString bare = withoutComments(statement);
  const auto match = create.match(bare);
  if (!match.hasMatch()) unreadable(QStringLiteral("таблица не прочитана"), statement);
  TableDefinition table;
  table.name = unquoted(match.captured(1));
  table.statement = statement;
  for (const QString& raw : topLevelItems(match.captured(2))) {
    const QString item = raw.simplified();
    static const QRegularExpression keyItem(QStringLiteral(R"(^(CONSTRAINT\s|PRIMARY\s+KEY))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Every named constraint goes to the key parser, so a named CHECK or UNIQUE is refused with an
    // exception instead of being taken for a column.
    if (keyItem.match(item).hasMatch())
      table.primaryKey = parsePrimaryKey(item, statement);
    else
      table.columns.push_back(parseColumn(item, statement));
  }
  return table;
}

// An empty result means nothing is left to do: the table was just created with its key, the
// definition names no key, or the stored key already matches. A missing key and a dropped one both
// return the wanted definition.
std::optional<PrimaryKeyDefinition> reconcileTable(shell::Db& db, const TableDefinition& table) {
  if (!hasRelation(db, table.name)) {
    execStatement(db, table.statement);
    return std::nullopt;
  }
  reconcileColumns(db, table);
  if (!table.primaryKey) return std::nullopt;
  const std::optional<StoredKey> have = storedPrimaryKey(db, table.name);
  if (have && sameKey(*have, *table.primaryKey)) return std::nullopt;
  // Uses the stored constraint name, since the written key may be unnamed or named differently.
  if (have)
    execStatement(db, QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT %2").arg(table.name, have->constraintName));
  return table.primaryKey;
}

// The text already holds the constraint name and USING clause where they were written, so it
// completes the ADD as it is.
void addPrimaryKey(shell::Db& db, const QString& table, const PrimaryKeyDefinition& key) {
  execStatement(db, QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, key.text));
}

// Runs on the connection's current transaction and neither commits nor rolls back; earlier
// statements stay pending when this one throws.
void execStatement(shell::Db& db, const QString& sql) {
  QSqlQuery query(db.connection());
  if (!query.exec(sql))
    throw shell::DbError(QStringLiteral("Ошибка выполнения запроса"), sql, query.lastError().databaseText());
}

QString sqlWithoutComments(const QString& sql) { return withoutComments(sql); }

// The name is compared as stored, so an unquoted table must be passed in upper case. Views are
// listed in rdb$relations too and also give true.
bool hasRelation(shell::Db& db, const QString& name) {
  return db.scalar(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = ?"), {name}).isValid();
}

bool hasIndex(shell::Db& db, const QString& name) {
  return db.scalar(QStringLiteral("select 1 from rdb$indices where rdb$index_name = ?"), {name}).isValid();
}

bool hasGenerator(shell::Db& db, const QString& name) {
  return db.scalar(QStringLiteral("select 1 from rdb$generators where rdb$generator_name = ?"), {name}).isValid();
}

}  // namespace admin
