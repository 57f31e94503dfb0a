// The audit viewer's work: reading and filtering the logs, archiving one, and reading lost sales and receipts back.
#pragma once

#include "shell/currency.h"
#include "shell/db.h"
#include "shell/logs.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace admin {

using shell::Currency;

// ---- Reading and filtering -------------------------------------------------

// A log as read: its bytes and where each line begins, so that a log of a
// million lines costs its size once and no string a line until one is shown.
// UTF-8, CR LF (a bare LF ends a line too).
class LogLines {
 public:
  int size() const { return static_cast<int>(starts_.size()); }
  QString line(int index) const;
  QStringList all() const;
  // The lines holding `text` as typed (case-sensitive); a text blank after
  // trimming gives no line.
  QStringList filtered(const QString& text) const;

 private:
  friend std::optional<LogLines> readLogLines(const QString&, const std::function<void(qint64, qint64)>&,
                                              const std::atomic_bool*);
  qsizetype endOf(int index) const;
  QByteArray data_;  // over the mapped file when mapped_ is set
  std::shared_ptr<QFile> mapped_;
  std::vector<qsizetype> starts_;
};

// None when the file is missing or unreadable. `progress` hears the bytes
// read so far and the file's size now and then; `cancel` set stops the
// reading (none is returned then).
std::optional<LogLines> readLogLines(const QString& path,
                                     const std::function<void(qint64 done, qint64 total)>& progress = {},
                                     const std::atomic_bool* cancel = nullptr);

// ---- Archiving -------------------------------------------------------------

// "YYYYMMDD_derado7re.log", or "YYYYMMDD_derado7re_p.log" for the operations log.
QString archivedLogName(const QDate& day, bool operationsLog);

struct ArchiveOutcome {
  bool archived = false;  // copied whole and the log removed
  QString error;          // the copy failed: the message to show, the log kept
};

// Copies the log into the archive folder that `archFolderSetting` names
// (the logs' own rule), replacing an earlier copy of that name, checks the
// copy's size against the log's and only then removes the log, so that the
// next line starts a new one. A missing log does nothing.
ArchiveOutcome archiveLog(const shell::Logs& logs, bool operationsLog, const QString& archFolderSetting,
                          const QDate& today);

// ---- Lost documents read back ----------------------------------------------

// One goods line of a logged sale.
struct LoggedSaleItem {
  bool isReturn = false;  // kind digit 1
  QString goodsKey;
  Currency quantity;
  QString price;  // as logged; the sale window reads it
};

// The goods of the sale lines chosen, in order, all into one sale; or the
// refusal naming the line (1-based, as the list shows it). Lines of the
// quantity dialog ("vvod-minus") are skipped.
struct LoggedSale {
  std::vector<LoggedSaleItem> items;
  QString error;
};
LoggedSale readLoggedSale(const QStringList& lines);

struct LoggedReceiptLine {
  QString goodsKey;
  Currency quantity;
  Currency purchasePrice;
  Currency retailPrice;
};

// A receipt as its save logs it: the header line first, then its goods lines.
struct LoggedReceipt {
  QString date;  // "dd.mm.yyyy"
  QString time;  // "hh:mm:ss"
  QString warehouse;
  QString number;
  QString supplierCode;
  QString basis;
  std::vector<LoggedReceiptLine> lines;
  QString error;  // the refusal naming the line; nothing else is set then
};
LoggedReceipt readLoggedReceipt(const QStringList& lines);

// The counterparties and the warehouse of a rebuilt receipt; an empty
// field when the look-up found nothing.
struct ReceiptParties {
  QString supplierCode;  // FOBJECT
  QString supplierName;  // FSHORTNAME
  QString firmCode;
  QString firmName;
  QString warehouseKey;
  QString warehouseName;
};
// The supplier is looked up by its firm code first, which is what the save
// logs, then by the key, as older logs may hold it; the own firm by the
// setting `firm` (empty: "0"); the warehouse by its key.
ReceiptParties lookUpReceiptParties(shell::Db& db, const LoggedReceipt& receipt, const QString& firmSetting);

}  // namespace admin
