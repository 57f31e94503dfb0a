#include "wholesale/wholesale_document.h"

#include "shell/shared_routines.h"

namespace wholesale {

WholesaleDocument::WholesaleDocument() {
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

const QStringList& WholesaleDocument::columnTitles() {
  static const QStringList titles = {
      QStringLiteral("N"),          QStringLiteral("Код"),       QStringLiteral("Наименование"),
      QStringLiteral("Изм."),       QStringLiteral("Уп."),       QStringLiteral("Кол-во"),
      QStringLiteral("Цена опт."),  QStringLiteral("Сумма опт"), QStringLiteral("Цена роз."),
      QStringLiteral("Сумма роз."), QStringLiteral("ЦенаЗ."),    QStringLiteral("СуммаЗ."),
      QStringLiteral("Кол.в уп."),  QStringLiteral("Скидка")};
  return titles;
}

const QList<int>& WholesaleDocument::simpleTableHidden() {
  static const QList<int> columns = {ColGoods,     ColUnit, ColPacks,   ColQuantity, ColRetailPrice,
                                     ColRetailSum, ColCost, ColCostSum, ColPackSize, ColDiscount};
  return columns;
}

QString WholesaleDocument::cell(int row, int column) const {
  if (column < 0 || column >= ColumnCount) return {};
  if (row == 0) return columnTitles().at(column);
  if (row < 1 || row >= rowCount()) return {};
  return lines_.at(static_cast<size_t>(row - 1))[column];
}

void WholesaleDocument::setCell(int row, int column, const QString& text) {
  if (column < 0 || column >= ColumnCount || row < 1 || row >= rowCount()) return;
  lines_.at(static_cast<size_t>(row - 1))[column] = text;
}

int WholesaleDocument::appendLine() {
  lines_.emplace_back();
  return rowCount() - 1;
}

void WholesaleDocument::removeLine(int row) {
  if (row < 1 || row >= rowCount()) return;
  lines_.erase(lines_.begin() + (row - 1));
  if (currentRow >= rowCount()) currentRow = rowCount() - 1;
}

void WholesaleDocument::clearLines() {
  lines_.clear();
  currentRow = 0;
}

Currency WholesaleDocument::amount(int row, int column) const {
  return shell::StrtocurrMy(cell(row, column).trimmed());
}

QString WholesaleDocument::amountText(Currency value) const {
  QString text = value.toString();
  if (decimalSeparator != u'.') text.replace(u'.', decimalSeparator);
  return text;
}

QString WholesaleDocument::vleValue(int row) const {
  if (row < 0 || row >= VLE.size()) return {};
  return shell::GetValNameP(VLE.at(row));
}

void WholesaleDocument::setVle(int row, const QString& name, const QString& value) {
  while (VLE.size() <= row) VLE.append(QString());
  VLE[row] = name + u'=' + value;
}

QString WholesaleDocument::kindText() const {
  return isReturn() ? QStringLiteral("возврат") : QStringLiteral("отгрузка");
}

void WholesaleDocument::newDocumentButton() {
  clearLines();
  e_numdoc.clear();
  e_date.clear();
  e_time.clear();
  e_osn = QStringLiteral("Отгрузка");
  opt_posted = false;
  opt_saved = false;
  opt_total = Currency();
  card.reset();
}

}  // namespace wholesale
