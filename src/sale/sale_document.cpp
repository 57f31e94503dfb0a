/*
 * Supplies the grid's fixed titles and pixel widths as two parallel lists indexed by Column; each
 * is built once, on first call, and shared by reference.
 */
#include "sale/sale_document.h"

namespace sale {

const QStringList& SaleDocument::columnTitles() {
  static const QStringList titles = {
      QStringLiteral("N"),         QStringLiteral("Код"),     QStringLiteral("Наименование"), QStringLiteral("Изм."),
      QStringLiteral("Уп."),       QStringLiteral("Кол-во"),  QStringLiteral("ЦенаР."),       QStringLiteral("СуммаР."),
      QStringLiteral("ЦенаЗ."),    QStringLiteral("СуммаЗ."), QStringLiteral("SN"),           QStringLiteral("Склад"),
      QStringLiteral("Кол.в уп."), QStringLiteral("Скидка"),  QStringLiteral("Марка")};
  return titles;
}

const std::array<int, ColumnCount>& SaleDocument::columnWidths() {
  // Width 0 hides ColPackSize and ColDiscount: their cells still hold values.
  static const std::array<int, ColumnCount> widths = {35, 64, 300, 35, 64, 64, 80, 90, 64, 64, 64, 64, 0, 0, 64};
  return widths;
}

}  // namespace sale
