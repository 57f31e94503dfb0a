// The supplier request's printed form "forms\zp.lrf" over the lines of one request.
#pragma once

#include "reports/report.h"

#include <QString>

namespace shell {
class Db;
}

namespace wholesale {

// "forms\zp.lrf", as the settings would write it.
QString requestFormTemplate();

// Loads the template from the program folder and gives it the request's
// lines (SQL_zp2, master), the ordering firm (SQL_firm) and the supplier
// (SQL_post). False, with the reason, when the template or the statements
// fail. Throws nothing.
bool loadRequestForm(shell::Db& db, const QString& programFolder, qint64 number, reports::Report& report,
                     QString* error);

}  // namespace wholesale
