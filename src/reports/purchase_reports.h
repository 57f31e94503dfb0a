// The procurement summary with its purchase book and CSV lines, and the repricing report by log or by purchases.
#pragma once

#include "reports/period_report.h"
#include "reports/report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

namespace reports {

// ---- Procurement summary ----------------------------------------------------

// The exclusive kind boxes of the procurement window.
enum class ProcurementKind { Purchases, WriteOffs, Assemblies, Deleted, Returns, Postings };

struct ProcurementRequest {
  int warehouse = 0;
  Period period;
  ProcurementKind kind = ProcurementKind::Purchases;
  std::optional<QString> supplier;  // FFIRM code, "По поставщику"
};

struct ProcurementRow {
  int fid = 0;
  QString number;  // FNUMDOC, trimmed
  QString basis;   // FOSN, trimmed
  shell::Currency sumZ;
  shell::Currency sumR;
  QDate date;
  QTime time;
  QString supplier;  // the supplier's short name, trimmed
  QString author;    // FAVTOR, trimmed
};

struct Procurement {
  std::vector<ProcurementRow> rows;  // by date, then document number
  shell::Currency sumZ;              // the totals of the same selection
  shell::Currency sumR;
};

// The documents of the kind and their totals, under one condition. Every
// value bound. Throws shell::DbError.
Procurement procurement(shell::Db& db, const ProcurementRequest& request, RowCounter* counter = nullptr);

// The list as the template's source "SQLQuery1".
DataSource procurementSource(const std::vector<ProcurementRow>& rows);

// The purchase book: the lines of the posted purchases of the warehouse and
// period (journal date), as the template's source "SQL_ds". Throws shell::DbError.
DataSource purchaseBook(shell::Db& db, int warehouse, const Period& period);

// The message page 40 row that names the kind in the title.
int procurementTitleRow(ProcurementKind kind);

// "MyTitle": kind text + dates + place text + warehouse + "__" + totals;
// the totals left out before any selection.
QString procurementTitle(const QString& kindText, const Period& period, const QString& placeText,
                         const QString& warehouse, const Procurement* totals);

// The file's lines: the header, then one line per row without a trailing ";".
QStringList procurementCsvLines(const std::vector<ProcurementRow>& rows);

// ---- Repricing report ---------------------------------------------------------

struct RepricingRow {
  QString id;  // TPCN.FID, or the receipt's document number as it stands
  int goods = 0;
  QString name;
  QDate date;
  QTime time;
  shell::Currency oldRetail, newRetail, oldCost, newCost;
  shell::Currency quantity;
  shell::Currency sumRetailOld, sumRetailNew, sumCostOld, sumCostNew;
  QString basis;
};

struct Repricing {
  std::vector<RepricingRow> rows;
  shell::Currency retailOld, retailNew, costOld, costNew;  // the four sums, unrounded
};

// "По переоценкам": the repricing log of the period. Throws shell::DbError.
Repricing repricingByLog(shell::Db& db, const Period& period, RowCounter* counter = nullptr);

// "По закупкам": each receipt ledger row of the period against the goods
// item's ledger row just before it (any warehouse, any kind); rows without
// one or at equal prices are left out. Writes nothing. Throws shell::DbError.
Repricing repricingByPurchases(shell::Db& db, const Period& period, RowCounter* counter = nullptr);

// "new-old=difference" of two sums, each rounded to kopecks.
QString differenceText(shell::Currency newSum, shell::Currency oldSum);

// The list as the template's source "SQL_pcn".
DataSource repricingSource(const std::vector<RepricingRow>& rows);

}  // namespace reports
