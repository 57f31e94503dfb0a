/*
 * Fills a label template from one packed row read from the database. The path version only loads
 * the file and hands its text on, so a saved template and one given as text are filled by the same
 * code. Failures come back as false with a message in `error`, which must not be null.
 */
#include "stock/label_report.h"

#include "reports/report.h"
#include "shell/db.h"
#include "shell/program_folder.h"

namespace stock {

QString labelTemplatePath(const QString& fasshtrich) {
  const QString named = fasshtrich.trimmed();
  // The placeholder is matched exactly after trimming; other text is taken as a path.
  if (named.isEmpty() || named == QStringLiteral("Не задано"))
    return shell::resolveProgramPath(QStringLiteral("forms\\fasovka.lrf"));
  return shell::resolveProgramPath(named);
}

bool prepareLabelReport(shell::Db& db, qint64 fid, const QString& templatePath, const QString& unit,
                        reports::PreparedReport* prepared, QString* error) {
  QString text;
  if (!reports::readTemplateFile(templatePath, &text, error)) {
    *error = templatePath + QStringLiteral(": ") + *error;
    return false;
  }
  return prepareLabelText(db, fid, text, unit, prepared, error, templatePath);
}

bool prepareLabelText(shell::Db& db, qint64 fid, const QString& templateText, const QString& unit,
                      reports::PreparedReport* prepared, QString* error, const QString& templatePath) {
  QSqlQuery q = db.exec(
      QStringLiteral("select FID, FTOVAR, FKOLVO, FSHKOD, FCENAR, FSUMR, FDESCR from TFASOVKA where FID = ?"), {fid});
  // The names are listed in the order of the select's columns; change both together.
  const reports::DataSource source = reports::DataSource::fromQuery(
      QStringLiteral("SQLprint"), q,
      {QStringLiteral("FID"), QStringLiteral("FTOVAR"), QStringLiteral("FKOLVO"), QStringLiteral("FSHKOD"),
       QStringLiteral("FCENAR"), QStringLiteral("FSUMR"), QStringLiteral("FDESCR")});
  if (source.rows.isEmpty()) {
    *error = QStringLiteral("Наклейка %1 не найдена в списке расфасовки.").arg(fid);
    return false;
  }
  reports::Report report;
  report.setDataSource(source);
  report.setMasterSource(source.name);
  // The handler holds its own copy of `unit`. It matches the name in either case, so IZM works
  // too, and returns false for other names, leaving `value` untouched.
  report.setVariableHandler([unit](const QString& name, QVariant* value) {
    if (name.compare(QStringLiteral("izm"), Qt::CaseInsensitive) != 0) return false;
    *value = unit.trimmed();
    return true;
  });
  reports::ReportError reportError;
  // Preparing runs only after the template has loaded; whichever step fails leaves its reason in
  // `reportError`.
  if (!report.loadFromText(templateText, templatePath, &reportError) || !report.prepare(prepared, &reportError)) {
    *error = reportError.text();
    return false;
  }
  return true;
}

}  // namespace stock
