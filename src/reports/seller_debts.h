// Sales by seller and the debts report: their statements, the grids' type-ahead text and the debts file.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

namespace reports {

// ---- Sales by seller ------------------------------------------------------

// The seller of a log-in list entry "name-…": the trimmed text before its
// first "-"; empty when there is none.
QString sellerOfEntry(const QString& entry);

// The type-ahead text after a typed character: it grows while it is shorter
// than ten characters; leading blanks are dropped.
inline constexpr int kSearchLength = 10;
QString extendedSearch(const QString& search, const QString& typed);

enum class SellerFilter { Lines, OneGoods, GoodsTotal };

struct SellerLine {
  int goods = 0;             // FTOVAR
  QString name;              // FDESCR, trimmed
  shell::Currency quantity;  // FKOL, a return's taken away; summed for the total
  QString document;          // FNUMDOC, empty for the total
  QString batch;             // FSN, empty for the total
};

// The lines of the sale documents the seller wrote in the period (header
// author, any journal state, returns too, their quantities negative); of
// one goods item, or that item's total quantity.
std::vector<SellerLine> sellerSales(shell::Db& db, const QString& seller, const Period& period, SellerFilter filter,
                                    int goods = 0, RowCounter* counter = nullptr);
// The statement it runs; bound: the seller, the period's two days and, but
// for the lines, the goods item.
QString sellerSalesStatement(SellerFilter filter);

// ---- Debts -------------------------------------------------------------------

// "Не проведенные" (0) or "Не оплаченные" (1).
enum class DebtKind { NotPosted = 0, NotPaid = 1 };

struct DebtRequest {
  Period period;
  DebtKind kind = DebtKind::NotPosted;
  std::optional<QString> client;  // the client's code (FOBJECT) when the filter is on
};

// What the window says when the client filter is on without a client.
QString noClientMessage();

struct DebtRow {
  int fid = 0;
  QString document;  // FNUMDOC, trimmed
  QDate date;
  QTime time;
  int warehouse = 0;  // FSCLAD
  int cashOrder = 0;  // FPORDER
  shell::Currency sumZ;
  shell::Currency sumR;
  QString basis;   // FOSN, trimmed
  QString author;  // FAVTOR, trimmed
  QString firm;    // FFIRM, trimmed
  QString client;  // FSHORTNAME, trimmed
};

struct Debts {
  std::vector<DebtRow> rows;  // one per journal row of a document
  shell::Currency total;      // the retail sums of the listed documents, each once
};

// Not posted: documents whose journal row has state 0. Not paid: posted
// documents without a cash order. The client, when given, is bound.
Debts debts(shell::Db& db, const DebtRequest& request, RowCounter* counter = nullptr);

// The export lines: nine fields joined by ";", without a trailing one; a
// line equal to the one before it is left out.
QStringList debtLines(const std::vector<DebtRow>& rows);

// Writes the lines in Windows-1251, the file replaced whole or not at all.
// False and *error (naming the file and the reason) when it cannot.
bool writeDebtsFile(const QString& path, const std::vector<DebtRow>& rows, QString* error);

}  // namespace reports
