/*
 * Places a document window, compares the computer's clock with the newest stored document date,
 * and starts the serial-port scanner. checkComputerDate joins the two date functions: one reads
 * the date, the other judges it, and a message goes out when it is suspect. The result tells the
 * caller what was done; a suspect date does not stop the opening.
 */
#include "fiscal/document_opening.h"

#include "fiscal/device_services.h"
#include "shell/db.h"
#include "shell/db_error.h"

#include <cmath>

namespace fiscal {

namespace {

constexpr int kMenuOffset = 35;
constexpr int kNarrowScreenWidth = 800;
constexpr double kMaxDays = 10;
constexpr int kMainformPage = 1;
constexpr int kCheckDateMessage = 27;

}  // namespace

QPoint documentWindowPlace(QPoint mainWindowTopLeft, int screenWidth, bool narrowScreenRule) {
  if (narrowScreenRule && screenWidth == kNarrowScreenWidth) return {mainWindowTopLeft.x(), 0};
  return {mainWindowTopLeft.x(), mainWindowTopLeft.y() + kMenuOffset};
}

std::optional<QDate> newestDocumentDate(shell::Db& db, DatedDocuments documents) {
  QString table;
  switch (documents) {
    case DatedDocuments::Sales:
      table = QStringLiteral("TDRASCHOD");
      break;
    case DatedDocuments::Receipts:
      table = QStringLiteral("TDPRICHOD");
      break;
    case DatedDocuments::ShipmentLists:
      table = QStringLiteral("TDOTGRUZ");
      break;
  }
  // max over an empty table still gives one row holding null, so "no documents" arrives here as a
  // null value.
  const QVariant newest = db.scalar(QStringLiteral("select max(FDATE) from ") + table);
  if (newest.isNull() || !newest.toDate().isValid()) return std::nullopt;
  return newest.toDate();
}

bool computerDateSuspect(const std::optional<QDate>& newest, const QDateTime& now) {
  // No document yet (a new shop): nothing to compare the clock with.
  if (!newest) return false;
  // Days between now and the date's midnight, without sign, cut to whole days.
  const double days = std::abs(QDateTime(*newest, QTime(0, 0)).msecsTo(now) / 86'400'000.0);
  // The half millisecond absorbs rounding from the division. 10 days 23 hours is cut to 10 and
  // passes; 11 days gives 11 and warns.
  return std::floor(days + 0.5 / 86'400'000.0) > kMaxDays;
}

bool checkComputerDate(FiscalContext& context, DatedDocuments documents, const QDateTime& now) {
  std::optional<QDate> newest;
  try {
    newest = newestDocumentDate(context.services.db(), documents);
  } catch (const shell::DbError&) {
    return false;
  }
  if (!computerDateSuspect(newest, now)) return false;
  context.tell(context.mess(kMainformPage, kCheckDateMessage));
  return true;
}

bool startScanner(FiscalContext& context) {
  const QString port = context.settings().comport;
  // com_reading keeps a second window from starting the port again.
  if (port.isEmpty() || port == QStringLiteral("COM0") || context.state.com_reading) return false;
  StartReadCom(context, port);
  return true;
}

}  // namespace fiscal
