/*
 * Finds a receipt's header by its number and builds, without running them, the bound selects for
 * the header, its lines and the two firms.
 */
#include "receipt/receipt_invoice.h"

namespace receipt {

std::optional<InvoiceStatements> invoiceStatements(shell::Db& db, const QString& number) {
  const QString trimmed = number.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  // If headers share the number, the newest key is used; the header is then selected by that key,
  // the lines by the number.
  shell::PreparedQuery q = db.execPrepared(
      QStringLiteral("select first 1 FID, FFIRM, FPFIRM from TDPRICHOD where FNUMDOC = ? order by FID desc"),
      {trimmed});
  if (!q.next()) return std::nullopt;
  const int key = q.value(0).toInt();
  const QString counterparty = q.value(1).toString().trimmed();
  const QString ownFirm = q.value(2).toString().trimmed();
  // Both firms use the same text; only the bound code differs.
  const QString firm = QStringLiteral("select * from TFIRM where FOBJECT = ?");
  InvoiceStatements statements;
  statements.header = {QStringLiteral("select * from TDPRICHOD where FID = ?"), {key}};
  statements.lines = {QStringLiteral("select * from TDDPRICHOD where FNUMDOC = ? order by FNS"), {trimmed}};
  statements.counterparty = {firm, {counterparty}};
  statements.ownFirm = {firm, {ownFirm}};
  return statements;
}

}  // namespace receipt
