/*
 * Fills the supplier request's printed form with three data sets, all selected by the request
 * number: its TZP lines, the ordering firm and the supplier.
 */
#include "wholesale/zp_form.h"

#include "shell/db.h"
#include "wholesale/wholesale_forms.h"

namespace wholesale {

QString requestFormTemplate() { return QStringLiteral("forms\\zp.lrf"); }

bool loadRequestForm(shell::Db& db, const QString& programFolder, qint64 number, reports::Report& report,
                     QString* error) {
  return loadFormWithData(programFolder, requestFormTemplate(), report, error, [&] {
    QSqlQuery lines = db.exec(QStringLiteral("select * from TZP where FNUMDOC = ? order by FID"), {number});
    report.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_zp2"), lines));
    // The firm code is taken from one line of the request and stands for the whole; the supplier
    // below is found the same way through FPOST.
    QSqlQuery firm =
        db.exec(QStringLiteral("select * from TFIRM where FOBJECT = (select first 1 FFIRM from TZP where FNUMDOC = ?)"),
                {number});
    report.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_firm"), firm));
    QSqlQuery supplier =
        db.exec(QStringLiteral("select * from TFIRM where FOBJECT = (select first 1 FPOST from TZP where FNUMDOC = ?)"),
                {number});
    report.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_post"), supplier));
    // The name must match the one given to the lines' data set above.
    report.setMasterSource(QStringLiteral("SQL_zp2"));
  });
}

}  // namespace wholesale
