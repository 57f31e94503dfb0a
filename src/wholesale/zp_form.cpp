#include "wholesale/zp_form.h"

#include "shell/db.h"
#include "shell/db_error.h"

#include <QDir>

namespace wholesale {

QString requestFormTemplate() { return QStringLiteral("forms\\zp.lrf"); }

bool loadRequestForm(shell::Db& db, const QString& programFolder, qint64 number, reports::Report& report,
                     QString* error) {
  QString path = requestFormTemplate();
  path.replace(u'\\', u'/');
  reports::ReportError loadError;
  if (!report.loadFromFile(QDir(programFolder).filePath(path), &loadError)) {
    if (error) *error = loadError.text();
    return false;
  }
  try {
    QSqlQuery lines = db.exec(QStringLiteral("select * from TZP where FNUMDOC = ? order by FID"), {number});
    report.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_zp2"), lines));
    QSqlQuery firm =
        db.exec(QStringLiteral("select * from TFIRM where FOBJECT = (select first 1 FFIRM from TZP where FNUMDOC = ?)"),
                {number});
    report.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_firm"), firm));
    QSqlQuery supplier =
        db.exec(QStringLiteral("select * from TFIRM where FOBJECT = (select first 1 FPOST from TZP where FNUMDOC = ?)"),
                {number});
    report.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_post"), supplier));
    report.setMasterSource(QStringLiteral("SQL_zp2"));
  } catch (const shell::DbError& failure) {
    if (error) *error = failure.text();
    return false;
  }
  return true;
}

}  // namespace wholesale
