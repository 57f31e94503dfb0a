/*
 * Supplies the column tables of the line grid and the wording of the document kind, and resets the
 * document for a new entry.
 */
#include "wholesale/wholesale_document.h"

namespace wholesale {

// A title's position must equal its Column value: titles[5] is the quantity, ColQuantity.
const QStringList& WholesaleDocument::columnTitles() {
  static const QStringList titles = {
      QStringLiteral("N"),          QStringLiteral("Код"),       QStringLiteral("Наименование"),
      QStringLiteral("Изм."),       QStringLiteral("Уп."),       QStringLiteral("Кол-во"),
      QStringLiteral("Цена опт."),  QStringLiteral("Сумма опт"), QStringLiteral("Цена роз."),
      QStringLiteral("Сумма роз."), QStringLiteral("ЦенаЗ."),    QStringLiteral("СуммаЗ."),
      QStringLiteral("Кол.в уп."),  QStringLiteral("Скидка")};
  return titles;
}

// Hiding these ten of the fourteen columns leaves the number, the name, the wholesale price and
// its sum.
const QList<int>& WholesaleDocument::simpleTableHidden() {
  static const QList<int> columns = {ColGoods,     ColUnit, ColPacks,   ColQuantity, ColRetailPrice,
                                     ColRetailSum, ColCost, ColCostSum, ColPackSize, ColDiscount};
  return columns;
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
  // With this flag off replacedKey() gives 0 although opt_doc_id keeps its value, so the next save
  // does not replace the previous document.
  opt_saved = false;
  opt_total = Currency();
  card.reset();
}

}  // namespace wholesale
