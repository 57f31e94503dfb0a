// The database cut at a date: balances kept as technical stocktakings and opening ledger rows, older rows removed.
#pragma once

#include "admin/backup.h"
#include "shell/db.h"
#include "shell/message_table.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace admin {

// What a cut needs besides the database.
struct TrimInput {
  QDate cut;                     // everything dated on or before it is folded into balances
  QDate today;                   // a cut after it is refused; the stocktakings' basis carries it
  QTime runTime;                 // FTIME of the stocktakings and the balance rows
  QString firm;                  // the setting `firm`: the own firm's code
  QString user;                  // FAVTOR: the user who logged in
  QString basis;                 // "Срез БД": the stocktakings' basis before the date
  QString missingGoods;          // FDESCR of a line whose goods the catalogue lacks
  QString tooFewKeys;            // no room below the ledger rows that stay
  QString stocktakingFailed;     // the stocktakings were not written
  QString failed;                // any later failure, before the error's text
  qint64 progressEvery = 20000;  // rows between two progress reports of a long step
};

// The texts of the message table the cut uses.
TrimInput trimInputTexts(const shell::MessageTable& messages);

// The steps the cut reports, in their order.
enum class TrimStep {
  Checking,             // back-dated rows, free keys
  ReadingBalances,      // the stock of each warehouse at the cut
  WritingStocktakings,  // the technical stocktakings
  DeletingLedger,       // ledger rows dated up to the cut
  WritingBalances,      // the opening balance rows
  DeletingDocuments,    // journals, documents, cash rows, older stocktakings
  RebuildingBalances,   // the kept balances from the ledger left
  Committing,
};

// The cut tells its window where it stands. Called on the thread that runs
// the cut.
class TrimListener {
 public:
  virtual ~TrimListener() = default;
  virtual void step(TrimStep) {}
  // Rows done in the current step so far, of `total` (0 when not known).
  virtual void rows(qint64 /*done*/, qint64 /*total*/) {}
};

struct TrimOutcome {
  enum class Status {
    Trimmed,
    Refused,            // a check failed before anything was written
    StocktakingFailed,  // the technical stocktakings could not be written
    Failed,             // any later step; the whole cut was taken back
  };
  Status status = Status::Failed;
  QString message;             // the reason for the operator when not trimmed
  QStringList counts;          // "what: rows" per step, for the event log
  QList<qint64> stocktakings;  // the technical stocktakings' keys
  qint64 balanceRows = 0;
  bool ok() const { return status == Status::Trimmed; }
};

// The title of a step for the window.
QString trimStepText(TrimStep step);

// Cuts the database at input.cut in one posting unit on `db` (a connection of
// its own: the unit commits): the stock of every warehouse that has ledger
// rows dated up to the cut becomes a posted technical stocktaking and one
// opening ledger row per line, keyed below every ledger row that stays; the
// ledger rows, journals, documents with their lines, cash rows and
// stocktakings dated up to the cut are removed, the cash rows folded into one
// opening row that carries the book's balance on; the kept balances are built
// again. A refused check changes nothing; any failure takes the whole cut
// back. Never throws.
TrimOutcome trimDatabase(shell::Db& db, const TrimInput& input, TrimListener* listener = nullptr);

// The backup before a cut: the backup command whole (its backup checked and
// restored over the live database). The cut may start only when it is ok.
// Never throws.
BackupOutcome backupBeforeTrimming(shell::Db& db, const BackupSettings& settings, BackupListener& listener,
                                   const QDateTime& now = QDateTime::currentDateTime());

// After a cut: a checked backup "yyMMdd_hhmm_Derado7RE.bak" in the archive
// folder and its restore over the live database, which leaves the file
// without the space of the removed rows. The connection is open again on
// every path. Never throws.
BackupOutcome backupAndRestoreTrimmed(shell::Db& db, const BackupSettings& settings,
                                      const SchemaUpgradeOptions& upgradeOptions,
                                      const QDateTime& now = QDateTime::currentDateTime());

}  // namespace admin
