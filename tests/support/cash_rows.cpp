/*
 * Builds a cash document with fixed parties, cashier and time, and writes it through
 * fiscal::writeCashDocument. addCash starts from cashDocument, so a written row has the same
 * defaults as a document a test builds itself.
 */
#include "support/cash_rows.h"

namespace testsupport {

fiscal::CashDocument cashDocument(fiscal::CashDirection direction, shell::Currency amount, const QDate& date) {
  fiscal::CashDocument d;
  d.direction = direction;
  d.amount = amount;
  d.date = date;
  d.time = QTime(12, 0);
  d.firmName = QStringLiteral("Моя фирма");
  d.firmCode = QStringLiteral("1");
  d.counterpartyName = QStringLiteral("Розничный покупатель");
  d.counterpartyCode = QStringLiteral("0");
  d.author = QStringLiteral("ivan");
  // A direction other than Receipt gets the outflow word, the one brokenChains looks for when it
  // subtracts.
  d.directionWord = direction == fiscal::CashDirection::Receipt ? QStringLiteral("Приход") : QStringLiteral("Расход");
  return d;
}

int addCash(shell::Db& db, fiscal::CashDirection direction, shell::Currency amount, const QDate& date, bool card) {
  fiscal::CashDocument d = cashDocument(direction, amount, date);
  d.card = card;
  return fiscal::writeCashDocument(db, d).orderKey;
}

}  // namespace testsupport
