// Operations register: the lines of posted purchases or sales of a period, their cash orders, an item's turnover.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"
#include "shell/keyed_cursor.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace turnover {

enum class RegisterKind { Purchases = 0, Sales = 1 };

struct RegisterRequest {
  reports::Period period;
  RegisterKind kind = RegisterKind::Sales;
  QString firmCode;  // the own firm (FOBJECT): the journals' FPFIRM
  QString firmName;  // its short name: the cash orders' FFIRM
  int warehouse = 0;
  bool byCounterparty = false;
  QString counterpartyCode;  // the document header's FFIRM
  QString counterpartyName;  // the cash orders' FPOST
};

// A column of a list: its title, the expression it reads, and whether a
// typed search compares it as a number.
struct RegisterColumn {
  QString title;
  QString field;       // as the list names it (F_D_FNUMDOC, FKOD ...)
  QString expression;  // as the statement reads it
  bool number = false;
  bool date = false;
};
const std::vector<RegisterColumn>& goodsColumns();
const std::vector<RegisterColumn>& moneyColumns();

// The goods lines of posted, undeleted documents of the firm and warehouse
// (with the counterparty by the header's FFIRM), in the order of creation or
// by a column; every condition stays when the order changes. The cursor
// reads `goodsColumns()`, then the line's FTOVAR and the journal's FSKLAD.
shell::CursorSource goodsSource(const RegisterRequest& request, const QString& orderField = {});
// The cash orders of the kind: receipts of sales, outflows of purchases.
shell::CursorSource moneySource(const RegisterRequest& request, const QString& orderField = {});

// "Оборот товара за период": an item's quantities by kind of document, read
// through the lines' goods index. Each none when no document of the kind.
struct ItemTurnover {
  std::optional<shell::Currency> purchased, writtenOff, sold, returned;
  shell::Currency total() const;  // purchased − written off − sold + returned
};
ItemTurnover itemTurnover(shell::Db& db, const RegisterRequest& request, int goods);

// The home warehouse of the first catalogue card, by FID, whose code begins
// with `code` (blanks around cut); none when no card.
std::optional<int> homeWarehouseOfCode(shell::Db& db, const QString& code);

// The whole goods selection as a CSV file: a title line, then one line per
// goods line; ";" between fields, a field with ";", a quote, a blank or a
// line break quoted with its quotes doubled; Windows-1251. Throws shell::DbError.
QByteArray goodsCsv(shell::Db& db, const RegisterRequest& request);
// The goods lines as the register's template prints them, in goodsColumns()
// order: sums rounded to four places, texts trimmed. Throws shell::DbError.
QVector<QVector<QVariant>> registerRows(shell::Db& db, const RegisterRequest& request);

// The statement and values of a source read whole in its order (export and print).
QSqlQuery readAll(shell::Db& db, const shell::CursorSource& source);

}  // namespace turnover
