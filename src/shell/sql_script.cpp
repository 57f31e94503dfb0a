#include "shell/sql_script.h"

#include <QRegularExpression>

namespace shell {

namespace {

const QRegularExpression kSetTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+)$)"), QRegularExpression::CaseInsensitiveOption);

}  // namespace

QStringList SqlScript::split(const QString& script) {
  QStringList statements;
  QString terminator = QStringLiteral(";");
  QString current;
  const qsizetype n = script.size();
  qsizetype i = 0;
  auto finish = [&]() {
    const QString statement = current.trimmed();
    current.clear();
    if (statement.isEmpty()) return;
    const auto setTerm = kSetTerm.match(statement);
    if (setTerm.hasMatch()) {
      terminator = setTerm.captured(1);
      return;
    }
    statements << statement;
  };
  while (i < n) {
    const QChar c = script[i];
    // Quoted text and identifiers are copied whole: a terminator inside them
    // ends nothing.
    if (c == u'\'' || c == u'"') {
      qsizetype j = i + 1;
      while (j < n) {
        if (script[j] == c) {
          if (j + 1 < n && script[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      current += script.mid(i, j - i + 1);
      i = j + 1;
      continue;
    }
    if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
      const qsizetype end = script.indexOf(u'\n', i);
      i = end < 0 ? n : end;
      continue;
    }
    if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
      const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? n : end + 2;
      current += u' ';
      continue;
    }
    if (script.mid(i, terminator.size()) == terminator) {
      finish();
      i += terminator.size();
      continue;
    }
    current += c;
    ++i;
  }
  finish();
  return statements;
}

void SqlScript::run(const QString& script) {
  for (const QString& statement : split(script)) {
    const QString word = statement.simplified().toUpper();
    if (word == QStringLiteral("COMMIT") || word == QStringLiteral("COMMIT WORK")) {
      db_.commit();
    } else if (word == QStringLiteral("COMMIT RETAIN") || word == QStringLiteral("COMMIT WORK RETAIN")) {
      db_.commitRetaining();
    } else {
      db_.exec(statement);
    }
  }
}

}  // namespace shell
