/*
 * Cuts a script into statements and runs them in order on the connection. The splitter walks the
 * text once, gathering it in a buffer that is cut at each terminator outside quotes and comments;
 * a SET TERM directive changes the terminator for the rest of the walk and is not returned. The
 * runner splits the whole script before it executes anything, then hands commits to the
 * connection's own calls and passes on the rest.
 */
#include "shell/sql_script.h"

#include <QRegularExpression>

namespace shell {

namespace {

const QRegularExpression kSetTerm(QStringLiteral(R"(^SET\s+TERM\s+(\S+)$)"), QRegularExpression::CaseInsensitiveOption);

// The statement from its first word on: the comments and blanks before it go.
QString fromFirstWord(const QString& statement) {
  qsizetype i = 0;
  const qsizetype n = statement.size();
  for (;;) {
    while (i < n && statement[i].isSpace()) ++i;
    if (statement.mid(i, 2) == u"--") {
      const qsizetype end = statement.indexOf(u'\n', i);
      // A comment that is never closed runs to the end, which leaves an empty statement for the
      // caller to drop.
      i = end < 0 ? n : end;
    } else if (statement.mid(i, 2) == u"/*") {
      const qsizetype end = statement.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? n : end + 2;
    } else {
      break;
    }
  }
  return statement.mid(i).trimmed();
}

}  // namespace

QStringList SqlScript::split(const QString& script, ScriptComments comments) {
  QStringList statements;
  QString terminator = QStringLiteral(";");
  QString current;
  const auto finish = [&]() {
    const QString statement = fromFirstWord(current);
    current.clear();
    if (statement.isEmpty()) return;
    // With ";" in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and makes "^" the terminator.
    const auto setTerm = kSetTerm.match(statement.simplified());
    if (setTerm.hasMatch()) {
      terminator = setTerm.captured(1);
      return;
    }
    statements << statement;
  };
  const bool keep = comments == ScriptComments::KeptInside;
  const qsizetype n = script.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = script[i];
    // Quoted text, identifiers and comments are taken whole: a terminator
    // inside them ends nothing.
    qsizetype end = -1;
    bool copied = true;
    if (c == u'\'' || c == u'"') {
      end = i + 1;
      while (end < n) {
        if (script[end] == c) {
          // A doubled quote stands for the quote itself, so 'it''s; ok' is taken as one piece.
          if (end + 1 < n && script[end + 1] == c) {
            end += 2;
            continue;
          }
          break;
        }
        ++end;
      }
      end = qMin(end + 1, n);
    } else if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
      end = script.indexOf(u'\n', i);
      if (end < 0) end = n;
      copied = keep;
    } else if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
      end = script.indexOf(QStringLiteral("*/"), i + 2);
      end = end < 0 ? n : end + 2;
      copied = keep;
      if (!keep) current += u' ';
    }
    if (end >= 0) {
      if (copied) current += script.mid(i, end - i);
      i = end;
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
  // The last statement may come without a terminator.
  finish();
  return statements;
}

void SqlScript::run(const QString& script) {
  for (const QString& statement : split(script)) {
    // Only the comparison uses this normalised copy, so "commit  work" matches too.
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
