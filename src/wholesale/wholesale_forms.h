// The wholesale printed forms: the waybill, the sales receipt and the VAT invoice of a journal entry, filled from
// its stored lines and firm.
#pragma once

#include "reports/report.h"

#include <QString>
#include <functional>

namespace shell {
class Db;
class MessageTable;
}  // namespace shell

namespace wholesale {

enum class OptForm { Waybill, SalesReceipt, Invoice };

// "forms\opt_tovnakl.lrf", "forms\opt_tovchek.lrf", "forms\opt_factura.lrf".
QString optFormTemplate(OptForm form);
// The caption of the button's question "Операция проведена (сохранена)?".
QString optFormCaption(OptForm form);

// A wholesale form's template `storedPath` (stored with backslashes) loaded
// from the program folder into `report`, then its data given by `bind`.
// False, with the reason in `error`, when the template cannot be read or a
// statement of `bind` fails (shell::DbError). Throws nothing else.
bool loadFormWithData(const QString& programFolder, QString storedPath, reports::Report& report, QString* error,
                      const std::function<void()>& bind);

// Loads the form's template from the program folder into `report` and gives
// it the entry's lines (SQL_ds: TDDRASCHOD of "-" + key, master), its own
// firm (SQL_firm1: TFIRM by the entry's FFIRM) and "SumProp", the entry's
// stored sum FSUMO in words. False, with the reason in `error`, when the
// template cannot be read or the statements fail. Throws nothing.
bool loadOptForm(shell::Db& db, const shell::MessageTable& messages, const QString& programFolder, OptForm form,
                 qint64 journalKey, reports::Report& report, QString* error);

}  // namespace wholesale
