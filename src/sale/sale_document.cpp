#include "sale/sale_document.h"

#include "shell/shared_routines.h"

namespace sale {

SaleDocument::SaleDocument() {
  // The names the new-sale reset gives the rows; rows 4 to 7 carry nothing the sale reads.
  VLE = {QStringLiteral("Firm1="),
         QStringLiteral("Namefirm1="),
         QStringLiteral("sklad1="),
         QStringLiteral("Namesklad1="),
         QString(),
         QString(),
         QString(),
         QString(),
         QStringLiteral("pokup="),
         QStringLiteral("Namepokup=")};
}

const QStringList& SaleDocument::columnTitles() {
  static const QStringList titles = {
      QStringLiteral("N"),         QStringLiteral("Код"),     QStringLiteral("Наименование"), QStringLiteral("Изм."),
      QStringLiteral("Уп."),       QStringLiteral("Кол-во"),  QStringLiteral("ЦенаР."),       QStringLiteral("СуммаР."),
      QStringLiteral("ЦенаЗ."),    QStringLiteral("СуммаЗ."), QStringLiteral("SN"),           QStringLiteral("Склад"),
      QStringLiteral("Кол.в уп."), QStringLiteral("Скидка"),  QStringLiteral("Марка")};
  return titles;
}

const std::array<int, ColumnCount>& SaleDocument::columnWidths() {
  static const std::array<int, ColumnCount> widths = {35, 64, 300, 35, 64, 64, 80, 90, 64, 64, 64, 64, 0, 0, 64};
  return widths;
}

QString SaleDocument::cell(int row, int column) const {
  if (column < 0 || column >= ColumnCount) return {};
  if (row == 0) return columnTitles().at(column);
  if (row < 1 || row >= rowCount()) return {};
  return line(row)[column];
}

void SaleDocument::setCell(int row, int column, const QString& text) {
  if (column < 0 || column >= ColumnCount || row < 1 || row >= rowCount()) return;
  line(row)[column] = text;
}

int SaleDocument::appendLine() {
  lines_.emplace_back();
  return rowCount() - 1;
}

void SaleDocument::removeLine(int row) {
  if (row < 1 || row >= rowCount()) return;
  lines_.erase(lines_.begin() + (row - 1));
  if (currentRow >= rowCount()) currentRow = rowCount() - 1;
}

void SaleDocument::clearLines() {
  lines_.clear();
  currentRow = 0;
}

Currency SaleDocument::amount(int row, int column) const { return shell::StrtocurrMy(cell(row, column).trimmed()); }

QString SaleDocument::amountText(Currency value) const {
  QString text = value.toString();
  if (decimalSeparator != u'.') text.replace(u'.', decimalSeparator);
  return text;
}

QString SaleDocument::vleValue(int row) const {
  if (row < 0 || row >= VLE.size()) return {};
  return shell::GetValNameP(VLE.at(row));
}

void SaleDocument::setVle(int row, const QString& name, const QString& value) {
  while (VLE.size() <= row) VLE.append(QString());
  VLE[row] = name + u'=' + value;
}

}  // namespace sale
