// Settlements with a counterparty: its goods documents against its cash orders, the check and the full balance.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

namespace reports {

// As buyer: sales and cash receipt orders; as supplier: receipts and cash
// outflow orders.
enum class SettlementSide { Buyer = 0, Supplier = 1 };

// The chosen counterparty: its code (FOBJECT) names it in documents, its
// short name (FSHORTNAME) in cash orders. Both empty when none is chosen.
struct Counterparty {
  QString code;
  QString name;
};

struct SettlementRequest {
  SettlementSide side = SettlementSide::Buyer;
  int warehouse = 0;
  Period period;
  Counterparty counterparty;
  bool cashByWarehouse = false;      // ChBx_skl
  bool goodsByCounterparty = false;  // ChBx_frm
};

// A sale (buyer) or receipt (supplier) header.
struct SettlementDocument {
  int fid = 0;
  shell::Currency sumZ;  // FSUMZ, receipts only
  shell::Currency sumR;  // FSUMR
  int cashOrder = 0;     // FPORDER, sales only
  QDate date;
  QTime time;
  QString author;  // FAVTOR, trimmed
  QString basis;   // FOSN, trimmed (sales only)
};

// A cash receipt (buyer) or outflow (supplier) order.
struct SettlementCash {
  int fid = 0;
  int document = 0;  // FDOCSCLAD: the FID of the document it pays
  shell::Currency sum;
  QDate date;
  QTime time;
  QString author;
};

struct Settlement {
  SettlementSide side = SettlementSide::Buyer;
  std::vector<SettlementDocument> documents;  // by FID
  std::vector<SettlementCash> cash;           // by FID
  shell::Currency cashTotal;                  // to kopecks
  shell::Currency goodsTotal;                 // to kopecks
  shell::Currency balance;                    // cash − goods, to kopecks
  shell::Currency returns;                    // returns (buyer) or write-offs (supplier), four places
};

// The computation of "Рассчитать". Every value is bound. Throws shell::DbError.
Settlement settlement(shell::Db& db, const SettlementRequest& request, RowCounter* counter = nullptr);

// What "Проверка таблиц " finds for one document.
enum class FindingKind { NoCash, SumDiffers };
struct SettlementFinding {
  FindingKind kind = FindingKind::NoCash;
  int document = 0;
};

// Each document against the first cash order that names it, the sums
// compared to the kopeck (a sale's FSUMR, a receipt's FSUMZ).
std::vector<SettlementFinding> checkSettlement(const Settlement& settlement);

// The counterparty's balance over all dates and warehouses: received −
// paid − sold + bought, purchases at their purchase sums. Throws shell::DbError.
shell::Currency fullBalance(shell::Db& db, const Counterparty& counterparty);

// The colour a balance is shown in: 1 green, 0 black, -1 red.
int balanceSign(shell::Currency balance);

}  // namespace reports
