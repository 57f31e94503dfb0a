/*
 * Ties the names shown in the posting window to the keys kept in the VLE rows. A key is returned
 * only while the field still shows the name stored beside it, so a changed name yields no stale
 * key.
 */
#include "receipt/posting_document.h"

namespace receipt {

PostingDocument::PostingDocument() {
  // Rows 4 to 7 hold the second firm and warehouse; this window reads them
  // but never writes them.
  setVle(kVleSecondWarehouseKey, QStringLiteral("sklad2"), QString());
  setVle(kVleSecondWarehouseName, QStringLiteral("Namesklad2"), QString());
}

const QStringList& PostingDocument::postingTitles() {
  static const QStringList titles = [] {
    // Takes the titles before ColSeries and adds one blank title for the empty last column.
    QStringList all = columnTitles().mid(0, ColSeries);
    all << QString();
    return all;
  }();
  return titles;
}

void PostingDocument::chooseKind(int index) {
  // Any index but 1 counts as a posting, -1 included.
  ComboBox1 = index == 1 ? 1 : 0;
  if (isTransfer()) {
    ed_sklad.clear();
    ed_sklad1.clear();
    outflowWarehouse.reset();
  }
}

std::optional<int> PostingDocument::arrivalWarehouse() const {
  const QString shown = ed_sklad.trimmed();
  if (shown.isEmpty()) return std::nullopt;
  for (const auto& [keyRow, nameRow] : {std::pair<int, int>{VleWarehouseKey, VleWarehouseName},
                                        std::pair<int, int>{kVleSecondWarehouseKey, kVleSecondWarehouseName}}) {
    if (shown != vleValue(nameRow)) continue;
    bool ok = false;
    const int key = vleValue(keyRow).toInt(&ok);
    // A key that is no number does not end the search; the second pair is still tried.
    if (ok) return key;
  }
  return std::nullopt;
}

QString PostingDocument::postingFirmCode() const {
  const QString shown = ed_firm.trimmed();
  // Without the emptiness test a blank field would match a blank name row and return that row's
  // code.
  return !shown.isEmpty() && shown == vleValue(VleFirmName) ? vleValue(VleFirmCode) : QString();
}

}  // namespace receipt
