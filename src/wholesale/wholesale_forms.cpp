/*
 * Prepares a printed wholesale form: picks the template, loads it into the report, then attaches
 * the data of one journal entry. loadOptForm supplies the queries as a callback to
 * loadFormWithData, which runs it only after the template has loaded and turns a database error
 * into a false result with a text.
 */
#include "wholesale/wholesale_forms.h"

#include "reports/amount_words.h"
#include "shell/db.h"
#include "shell/db_error.h"

#include <QDir>

namespace wholesale {

QString optFormTemplate(OptForm form) {
  switch (form) {
    case OptForm::Waybill:
      return QStringLiteral("forms\\opt_tovnakl.lrf");
    case OptForm::SalesReceipt:
      return QStringLiteral("forms\\opt_tovchek.lrf");
    // Invoice leaves the switch for the shared return at the end, which also gives the function a
    // result on every path.
    case OptForm::Invoice:
      break;
  }
  return QStringLiteral("forms\\opt_factura.lrf");
}

QString optFormCaption(OptForm form) {
  switch (form) {
    case OptForm::Waybill:
      return QStringLiteral("Печать накладной (торг12)");
    case OptForm::SalesReceipt:
      return QStringLiteral("Печать товарного чека");
    case OptForm::Invoice:
      break;
  }
  return QStringLiteral("Печать счета-фактуры");
}

bool loadFormWithData(const QString& programFolder, QString storedPath, reports::Report& report, QString* error,
                      const std::function<void()>& bind) {
  // Forward slashes let QDir resolve the stored path on any platform.
  storedPath.replace(u'\\', u'/');
  reports::ReportError loadError;
  if (!report.loadFromFile(QDir(programFolder).filePath(storedPath), &loadError)) {
    if (error) *error = loadError.text();
    return false;
  }
  // Only shell::DbError is caught; another exception from bind reaches the caller. After a failure
  // here the report already holds the template.
  try {
    bind();
  } catch (const shell::DbError& failure) {
    if (error) *error = failure.text();
    return false;
  }
  return true;
}

bool loadOptForm(shell::Db& db, const shell::MessageTable& messages, const QString& programFolder, OptForm form,
                 qint64 journalKey, reports::Report& report, QString* error) {
  return loadFormWithData(programFolder, optFormTemplate(form), report, error, [&] {
    // Lines of a journal entry are filed under its negated key: entry 15 owns the rows with
    // FNUMDOC "-15".
    QSqlQuery lines = db.exec(QStringLiteral("select * from TDDRASCHOD where FNUMDOC = ? order by FID"),
                              {u'-' + QString::number(journalKey)});
    report.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_ds"), lines));
    const QVariant firm = db.scalar(QStringLiteral("select FFIRM from TJOPT where FID = ?"), {journalKey});
    // An entry without a firm value queries key 0, so SQL_firm1 is still attached.
    QSqlQuery firms =
        db.exec(QStringLiteral("select * from TFIRM where FID = ?"), {firm.isValid() ? firm : QVariant(0)});
    report.setDataSource(reports::DataSource::fromQuery(QStringLiteral("SQL_firm1"), firms));
    report.setMasterSource(QStringLiteral("SQL_ds"));
    // The printed entry's own sum, whichever document the page shows.
    const QVariant sum = db.scalar(QStringLiteral("select FSUMO from TJOPT where FID = ?"), {journalKey});
    const QString words = reports::amountTexts(shell::Currency::fromVariant(sum), messages).sumProp;
    // The handler captures the words by value because it can be called after this function has
    // returned. False leaves other variable names unhandled.
    report.setVariableHandler([words](const QString& name, QVariant* value) {
      if (name != QStringLiteral("SumProp")) return false;
      *value = words;
      return true;
    });
  });
}

}  // namespace wholesale
