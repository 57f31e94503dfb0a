// The stocktakings list's core: a new document or a copy prepared for the window, the period list, the delete.
#pragma once

#include "inventory/stocktaking_context.h"
#include "inventory/stocktaking_document.h"
#include "shell/keyed_cursor.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace stock {

inline const QString kPlannedBasis = QStringLiteral("Плановое мероприятие");
inline const QString kDeleteQuestion = QStringLiteral("Удалить не проведенную ревизию?");
inline const QString kDeleteCaption = QStringLiteral("Удаление");

// No stocktaking is in progress any more: its saved and posted flags are
// cleared, as for a new one (also before the database cut opens).
void clearDocumentInProgress(shell::Session& session);

// "Новая ревизия": both flags cleared, the header dated now with the planned
// basis and the logged-in user, the firm of `firm` and the warehouse of
// `sklad`, no lines. A firm or warehouse that cannot be read is left empty.
void prepareNew(const StocktakingContext& context, StocktakingDocument& document);
// "Создать по выбранной ревизии": the same header, and the lines of
// stocktaking `number` in name order, counts included, under new keys.
void prepareCopy(const StocktakingContext& context, StocktakingDocument& document, qint64 number);

// One row of the period list.
struct StocktakingListRow {
  qint64 id = 0;
  QDate date;
  Currency sumRetail;
  QString basis;
  Currency sumPurchase;
  Currency sumDifference;
  int state = 0;  // FREG
};

struct StocktakingPeriod {
  QDate from;
  QDate to;
  std::optional<int> warehouse;  // "Фильтр по складу"
};

// "Выбрать за период": every stocktaking dated in the period, by number.
std::vector<StocktakingListRow> stocktakingsOf(shell::Db& db, const StocktakingPeriod& period);

// The grid's columns of lines, in the grid's order.
QStringList stocktakingLineColumns();
// The lines of stocktaking `number`, or (none) of every stocktaking of the
// period not marked 2, as a keyed cursor in the order of `column` (one of
// stocktakingLineColumns; the key's order when empty).
shell::CursorSource stocktakingLinesSource(std::optional<qint64> number, const QDate& from, const QDate& to,
                                           const QString& column = QString());

// "Удалить не проведенную": the header and its lines in one posting unit,
// only while unposted. False when it was posted or is gone (nothing
// changed). Throws shell::DbError, everything taken back.
bool deleteUnposted(shell::Db& db, qint64 number);

}  // namespace stock
