#include "receipt/receipt_document.h"

#include "shell/shared_routines.h"

namespace receipt {

ReceiptDocument::ReceiptDocument() {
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

const QStringList& ReceiptDocument::columnTitles() {
  static const QStringList titles = {
      QStringLiteral("N"),          QStringLiteral("Код"),     QStringLiteral("Наименование"), QStringLiteral("Изм."),
      QStringLiteral("Уп."),        QStringLiteral("Кол."),    QStringLiteral("ЦенаЗ."),       QStringLiteral("%"),
      QStringLiteral("ЦенаР."),     QStringLiteral("СуммаЗ."), QStringLiteral("СуммаР."),      QStringLiteral("Ш.код"),
      QStringLiteral("Кол. в уп."), QStringLiteral("Серия"),   QStringLiteral("Остаток")};
  return titles;
}

QString ReceiptDocument::cell(int row, int column) const {
  if (column < 0 || column >= ColumnCount) return {};
  if (row == 0) return columnTitles().at(column);
  if (row < 1 || row >= rowCount()) return {};
  return lines_.at(static_cast<size_t>(row - 1))[column];
}

void ReceiptDocument::setCell(int row, int column, const QString& text) {
  if (column < 0 || column >= ColumnCount || row < 1 || row >= rowCount()) return;
  lines_.at(static_cast<size_t>(row - 1))[column] = text;
}

int ReceiptDocument::appendLine() {
  lines_.emplace_back();
  return rowCount() - 1;
}

void ReceiptDocument::removeLine(int row) {
  if (row < 1 || row >= rowCount()) return;
  lines_.erase(lines_.begin() + (row - 1));
  if (currentRow >= rowCount()) currentRow = rowCount() - 1;
}

void ReceiptDocument::clearLines() {
  lines_.clear();
  currentRow = 0;
}

Currency ReceiptDocument::amount(int row, int column) const { return shell::StrtocurrMy(cell(row, column).trimmed()); }

QString ReceiptDocument::amountText(Currency value) const {
  QString text = value.toString();
  if (decimalSeparator != u'.') text.replace(u'.', decimalSeparator);
  return text;
}

QString ReceiptDocument::vleValue(int row) const {
  if (row < 0 || row >= VLE.size()) return {};
  return shell::GetValNameP(VLE.at(row)).trimmed();
}

void ReceiptDocument::setVle(int row, const QString& name, const QString& value) {
  while (VLE.size() <= row) VLE.append(QString());
  VLE[row] = name + u'=' + value;
}

QString ReceiptDocument::ownFirmCode() const {
  const QString shown = ed_firm.trimmed();
  if (shown == vleValue(VleFirmName)) return vleValue(VleFirmCode);
  if (shown == vleValue(VleSecondFirmName)) return vleValue(VleSecondFirmCode);
  return {};
}

}  // namespace receipt
