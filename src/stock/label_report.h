// The label report of a packed row: its template, its one-row source SQLprint and the variable "izm".
#pragma once

#include "reports/prepared_report.h"

#include <QString>

namespace shell {
class Db;
}

namespace stock {

// The template the setting `fasshtrich` names; the one shipped in forms/
// while the setting names none ("Не задано" or empty).
QString labelTemplatePath(const QString& fasshtrich);

// Fills the template with the packed row `fid` (source SQLprint: FID, FTOVAR,
// FKOLVO, FSHKOD, FCENAR, FSUMR, FDESCR) and the variable izm = `unit`.
// False and *error (naming the template and line, or the missing row);
// nothing is written.
bool prepareLabelReport(shell::Db& db, qint64 fid, const QString& templatePath, const QString& unit,
                        reports::PreparedReport* prepared, QString* error);

// The same with a template given as text (the template editor's preview).
bool prepareLabelText(shell::Db& db, qint64 fid, const QString& templateText, const QString& unit,
                      reports::PreparedReport* prepared, QString* error, const QString& templatePath = {});

}  // namespace stock
