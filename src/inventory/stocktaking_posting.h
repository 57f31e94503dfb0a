// Saving (SaveInv) and posting (ProvedInv) of a stocktaking, each one posting unit, and the posting command.
#pragma once

#include "inventory/stocktaking_context.h"
#include "inventory/stocktaking_document.h"
#include "stock/ledger_rows.h"

#include <QString>
#include <functional>
#include <vector>

namespace stock {

inline const QString kPostedBeforeText = QStringLiteral("Проведено ранее!");
inline const QString kSavedText = QStringLiteral("Сохранено");
inline const QString kNotSavedText = QStringLiteral("НЕ сохранено!");
inline const QString kPostedText = QStringLiteral("Проведено по складу");
inline const QString kNotPostedText = QStringLiteral("Не проведено!");
inline const QString kBackupQuestion = QStringLiteral(
    "Выполнено ли предварительное резервное копирование БД (Сервис/Резервное копирование БД)? Продолжить?");
inline const QString kBackupCaption = QStringLiteral("Продолжить?");
inline const QString kRestartText =
    QStringLiteral("Перезагрузите программу и затем выполните сохранение БД (Сервис/Резервное копирование БД)");

enum class StocktakingOutcome {
  Done,     // saved or posted and committed
  Refused,  // told why; nothing written
  Failed,   // the database refused; rolled back, told
};

// SaveInv: recomputes, then writes the header and lines in one posting
// unit and commits retaining. The first save takes the number from
// GEN_TINV_ID; a later one updates the header (while it is unposted: a
// stocktaking posted by another desk answers kPostedBeforeText), the
// counts of the lines kept, inserts lines added since and deletes lines
// removed. A count of kCountLimit or more refuses the save. On success the
// session's inv_saved is set and the names lose their first mark; on any
// failure everything of the save is taken back and the document and flags
// stay as they were. Messages are told after the unit has ended.
StocktakingOutcome SaveInv(const StocktakingContext& context, StocktakingDocument& document);

// The ledger rows of saved stocktaking `number`: one per line with a
// difference, or per line in `forAll` mode; dated `date`/`time`. Lines
// without goods (FTOVAR 0) are left out and their line numbers returned in
// `skipped`.
std::vector<LedgerRow> stocktakingLedgerRows(shell::Db& db, qint64 number, int warehouse, const QString& firmCode,
                                             bool forAll, const QDate& date, const QTime& time,
                                             QStringList* skipped = nullptr);

// ProvedInv: marks TINV.FREG 1 while it is 0 (else another desk posted it:
// kPostedBeforeText, nothing written), writes the ledger rows dated by the
// server's CURRENT_DATE/CURRENT_TIME, and commits retaining, all in one
// posting unit. Any failure, a single line's included, takes it all back
// and tells kNotPostedText with the reason. On success inv_posted is set.
StocktakingOutcome ProvedInv(const StocktakingContext& context, StocktakingDocument& document);

// The posting command ("Провести"): the backup question, the posted check,
// the save when unsaved (a failed save stops here), ProvedInv, then
// kRestartText after a posting. `afterAttempt` runs after every attempt that
// got past the question (the list's "Выбрать за период" enabled again).
StocktakingOutcome postCommand(const StocktakingContext& context, StocktakingDocument& document,
                               const std::function<void()>& afterAttempt = {});

}  // namespace stock
