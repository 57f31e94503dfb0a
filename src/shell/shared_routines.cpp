#include "shell/shared_routines.h"

#include "shell/db.h"
#include "shell/text_input.h"
#include "shell/version.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace shell {

Currency StrtocurrMy(const QString& s, QChar mydelimitter) {
  Q_UNUSED(mydelimitter);  // both separators are read; the setting only decides how amounts are typed
  return MyStrtocurr(QStringLiteral("."), s);
}

Currency MyStrtocurr(const QString& sep, const QString& s, bool* ok) {
  Q_UNUSED(sep);
  const auto parsed = Currency::parse(s);
  if (ok) *ok = parsed.has_value();
  return parsed.value_or(Currency());
}

namespace {

// Decimals written after the separator, trailing zeros not counted.
qsizetype keptDecimals(const QString& trimmed) {
  const qsizetype separator = std::max(trimmed.indexOf(u'.'), trimmed.indexOf(u','));
  if (separator < 0) return 0;
  QString fraction = trimmed.mid(separator + 1);
  while (fraction.endsWith(u'0')) fraction.chop(1);
  return fraction.size();
}

}  // namespace

std::optional<Currency> readAmount(const QString& text, AmountRule rule, QString* reason) {
  const QString trimmed = text.trimmed();
  const QString quoted = u'«' + quotedInput(trimmed) + u'»';
  const auto refuse = [&](const QString& why) -> std::optional<Currency> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  if (trimmed.isEmpty()) return refuse(QStringLiteral("число не задано"));
  const std::optional<Currency> value = Currency::parse(trimmed);
  if (!value) {
    // A number of any length is still a number: say that it is too big, not that it is none.
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+([.,]\\d*)?$"));
    if (digits.match(trimmed).hasMatch())
      return refuse(quoted + QStringLiteral(" больше допустимого ") + Currency::limit().toString());
    return refuse(quoted + QStringLiteral(" не число"));
  }
  if (keptDecimals(trimmed) > 4) return refuse(quoted + QStringLiteral(": больше четырёх знаков после запятой"));
  if (*value < Currency()) return refuse(quoted + QStringLiteral(": отрицательное число не принимается"));
  if (!value->withinLimit())
    return refuse(quoted + QStringLiteral(" больше допустимого ") + Currency::limit().toString());
  if (rule == AmountRule::Positive && value->isZero())
    return refuse(quoted + QStringLiteral(": нужно число больше нуля"));
  if (rule == AmountRule::Cash && *value < Currency::fromUnits(100))
    return refuse(quoted + QStringLiteral(": нужна сумма не меньше 0.01"));
  return value;
}

QString GetValNameP(const QString& s) {
  const qsizetype at = s.indexOf(u'=');
  return at < 0 ? s : s.mid(at + 1);
}

int count_shkods(Db& db, int ftovar, int fsklad, const QString& fshkod) {
  // Purchases less sales less other receipts plus sale returns, in one round trip.
  auto count = [](const char* lines, const char* journal, const char* kind) {
    return QStringLiteral(
               "(select count(*) from %1 a join %2 b on a.fnumdoc=b.fnumdoc "
               "where a.fshkod=:barcode and a.ftovar=:goods and b.fsklad=:warehouse and b.freg2%3)")
        .arg(QLatin1String(lines), QLatin1String(journal), QLatin1String(kind));
  };
  const QString sql = QStringLiteral("select %1 - %2 - %3 + %4 from RDB$DATABASE")
                          .arg(count("tddprichod", "tjprichod", "=0"), count("tddraschod", "tjraschod", "=0"),
                               count("tddprichod", "tjprichod", "<>0"), count("tddraschod", "tjraschod", "<>0"));
  QSqlQuery query = db.execNamed(
      sql,
      {{QStringLiteral("barcode"), fshkod}, {QStringLiteral("goods"), ftovar}, {QStringLiteral("warehouse"), fsklad}});
  return shell::Db::next(query) ? query.value(0).toInt() : 0;
}

QString ReadVersion() { return QStringLiteral(DERADO7RE_VERSION); }

bool RunProgramAndWait(const QString& program, const QStringList& arguments, int show,
                       const QProcessEnvironment& environment, int* exitCode) {
  Q_UNUSED(show);  // tools run without a window of their own here
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(QFileInfo(program).absolutePath());
  if (!environment.isEmpty()) {
    QProcessEnvironment merged = QProcessEnvironment::systemEnvironment();
    merged.insert(environment);
    process.setProcessEnvironment(merged);
  }
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  // A tool that asks a question (gbak's next volume on a full disk) reads the end of its input and stops.
  process.setStandardInputFile(QProcess::nullDevice());
  process.start();
  if (!process.waitForStarted(-1)) return false;
  process.waitForFinished(-1);
  if (exitCode) *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return true;
}

}  // namespace shell
