/*
 * Keeps the receipt's firms, warehouse and supplier as "name=value" texts found by their position.
 * The constructor lays out the rows, setVle rewrites one and vleValue reads its value back.
 * ownFirmCode relies on these reads to turn the firm name shown into a code.
 */
#include "receipt/receipt_document.h"

#include "shell/shared_routines.h"

namespace receipt {

ReceiptDocument::ReceiptDocument() {
  // The order must match VleRow; the two empty rows keep the supplier at 8 and 9.
  VLE = {QStringLiteral("Firm1="),
         QStringLiteral("Namefirm1="),
         QStringLiteral("sklad1="),
         QStringLiteral("Namesklad1="),
         QStringLiteral("Firm2="),
         QStringLiteral("Namefirm2="),
         QString(),
         QString(),
         QStringLiteral("Postav="),
         QStringLiteral("Namepostav=")};
}

// Built once, on the first call; the order must match Column.
const QStringList& ReceiptDocument::columnTitles() {
  static const QStringList titles = {
      QStringLiteral("N"),          QStringLiteral("Код"),     QStringLiteral("Наименование"), QStringLiteral("Изм."),
      QStringLiteral("Уп."),        QStringLiteral("Кол."),    QStringLiteral("ЦенаЗ."),       QStringLiteral("%"),
      QStringLiteral("ЦенаР."),     QStringLiteral("СуммаЗ."), QStringLiteral("СуммаР."),      QStringLiteral("Ш.код"),
      QStringLiteral("Кол. в уп."), QStringLiteral("Серия"),   QStringLiteral("Остаток")};
  return titles;
}

QString ReceiptDocument::vleValue(int row) const {
  if (row < 0 || row >= VLE.size()) return {};
  return shell::GetValNameP(VLE.at(row)).trimmed();
}

// Missing rows are added empty: writing row 12 of a 10-row list leaves 13 rows. `row` must not be
// negative.
void ReceiptDocument::setVle(int row, const QString& name, const QString& value) {
  while (VLE.size() <= row) VLE.append(QString());
  VLE[row] = name + u'=' + value;
}

QString ReceiptDocument::ownFirmCode() const {
  const QString shown = ed_firm.trimmed();
  // Checked first, so if both firms have the same name the first one's code is returned.
  if (shown == vleValue(VleFirmName)) return vleValue(VleFirmCode);
  if (shown == vleValue(VleSecondFirmName)) return vleValue(VleSecondFirmCode);
  return {};
}

}  // namespace receipt
