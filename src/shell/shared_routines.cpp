#include "shell/shared_routines.h"

#include "shell/db.h"
#include "shell/version.h"

#include <QFileInfo>
#include <QProcess>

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
                       const QProcessEnvironment& environment) {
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
  process.start();
  if (!process.waitForStarted(-1)) return false;
  process.waitForFinished(-1);
  return true;
}

}  // namespace shell
