/*
 * Reads the assembly's grid cells as amounts and finds the keys behind the firm and warehouse
 * names shown. The keys and names lie in VLE as "name=value" rows, and the header fields hold only
 * names, so a key is found by comparing texts.
 */
#include "receipt/assembly_document.h"

namespace receipt {

// Row n is stored at index n - 1, so until it is set, vleValue(VleSupplierCode), index 8, gives
// "9".
AssemblyDocument::AssemblyDocument() {
  for (int row = 1; row <= assembly::VleRowCount; ++row) VLE << QStringLiteral("%1=%1").arg(row);
}

const QStringList& AssemblyDocument::columnTitles() {
  static const QStringList titles = {
      QStringLiteral("N"),       QStringLiteral("Код"),     QStringLiteral("Наименование"), QStringLiteral("Изм."),
      QStringLiteral("Кол."),    QStringLiteral("Цена о."), QStringLiteral("Сумма о"),      QStringLiteral("Цена р."),
      QStringLiteral("Сумма р"), QStringLiteral("Цена з"),  QStringLiteral("Сумма з")};
  return titles;
}

Currency AssemblyDocument::amount(int row, int column) const {
  QString text = cell(row, column).trimmed();
  text.replace(u',', u'.');
  return Currency::parse(text).value_or(Currency());
}

// The first equals sign splits the row, so "a=b=c" gives "b=c".
QString AssemblyDocument::vleValue(int row) const {
  if (row < 0 || row >= VLE.size()) return {};
  const QString& line = VLE.at(row);
  const qsizetype at = line.indexOf(u'=');
  return at < 0 ? QString() : line.mid(at + 1).trimmed();
}

void AssemblyDocument::setVle(int row, const QString& name, const QString& value) {
  if (row < 0 || row >= VLE.size()) return;
  VLE[row] = name + u'=' + value;
}

// Row 3 is tried before row 7, so of two equal names the first warehouse's key wins.
QString AssemblyDocument::warehouseId() const {
  const QString shown = ed_sklad.trimmed();
  if (shown == vleValue(assembly::VleWarehouseName)) return vleValue(assembly::VleWarehouseKey);
  if (shown == vleValue(assembly::VleSecondWarehouseName)) return vleValue(assembly::VleSecondWarehouseKey);
  return {};
}

QString AssemblyDocument::firmCode() const {
  const QString shown = ed_firm.trimmed();
  if (shown == vleValue(assembly::VleFirmName)) return vleValue(assembly::VleFirmCode);
  if (shown == vleValue(assembly::VleSecondFirmName)) return vleValue(assembly::VleSecondFirmCode);
  return {};
}

}  // namespace receipt
