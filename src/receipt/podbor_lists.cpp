/*
 * Builds the lists, columns and key rules of the three goods pickers. pickerKind holds the
 * differences between the documents, and the column order and barcodeKey read them from there
 * instead of testing the document again. The list functions only describe a query; the database is
 * touched by typeAhead and locateBarcode alone, which look inside the list they are given. A list
 * starts ordered by name, and sortedBy derives a reordered one from it.
 */
#include "receipt/podbor_lists.h"

#include "sale/sale_picker.h"
#include "shell/db.h"
#include "shell/shared_routines.h"

#include <utility>

namespace receipt {

using catalog::GoodsListQuery;
using catalog::GoodsRows;
using catalog::GoodsStock;

namespace {

// Serves both as the starting order of the lists and as the field of the name column, so the two
// agree.
const QString kName = QStringLiteral("FDESCR");

// Callers pass typed text as a value in the query, and not as part of a statement.
GoodsListQuery goods(GoodsRows rows, int key = 0, const QString& text = {}) {
  GoodsListQuery query;
  query.rows = rows;
  query.key = key;
  query.text = text;
  query.orderField = kName;
  return query;
}

// True narrows the list to stock above zero; false takes the balances as kept.
GoodsStock stockOf(bool shownull) { return shownull ? GoodsStock::AboveZero : GoodsStock::Kept; }

}  // namespace

const PickerKind& pickerKind(PickerDocument document) {
  // The values are given by position in the order of PickerKind's fields. Most are neighbouring
  // bools, so a field added or moved in the struct must be matched in all three tables, or the
  // flags shift without a compile error. The objects are static, which keeps the returned
  // reference valid after the call.
  static const PickerKind receiptKind{PickerDocument::Receipt,
                                      QStringLiteral("Tf_podbor"),
                                      QStringLiteral("Подбор при закупке"),
                                      true,
                                      true,
                                      true,
                                      true,
                                      false,
                                      false,
                                      true,
                                      kStockColumn,
                                      kNameColumn,
                                      false,
                                      false};
  static const PickerKind postingKind{PickerDocument::Posting,
                                      QStringLiteral("Tf_opodbor"),
                                      QStringLiteral("Подбор при оприходовании"),
                                      false,
                                      false,
                                      false,
                                      false,
                                      true,
                                      true,
                                      false,
                                      kStockColumn,
                                      kNameColumn,
                                      true,
                                      false};
  // The last four values are the stock column 4, the name column 3, stock of the document's
  // warehouse alone, and scans into the barcode field.
  static const PickerKind assemblyKind{PickerDocument::Assembly,
                                       QStringLiteral("Tf_spodbor"),
                                       QStringLiteral("Подбор при сборке"),
                                       false,
                                       false,
                                       false,
                                       false,
                                       true,
                                       true,
                                       true,
                                       4,
                                       3,
                                       true,
                                       true};
  switch (document) {
    case PickerDocument::Receipt:
      return receiptKind;
    case PickerDocument::Posting:
      return postingKind;
    // Leaves the switch for the common return below, so every path returns a kind.
    case PickerDocument::Assembly:
      break;
  }
  return assemblyKind;
}

std::vector<catalog::GridColumn> pickerGridColumns(PickerDocument document) {
  const PickerKind& kind = pickerKind(document);
  std::vector<catalog::GridColumn> columns = {
      {QStringLiteral("Код"), QStringLiteral("FKOD")},
      {QStringLiteral("Цена з."), QStringLiteral("FCENAZ")},
      {QStringLiteral("Цена р."), QStringLiteral("FCENAR")},
      {QStringLiteral("Ост"), QStringLiteral("FITOGO")},
      {QStringLiteral("Наименование"), kName},
  };
  // The list above is laid out for stock at 3 and name at 4. The assembly has them at 4 and 3, so
  // the two entries trade places; for the other kinds 4 < 3 is false and nothing moves.
  if (kind.nameColumn < kind.stockColumn) std::swap(columns[kind.nameColumn], columns[kind.stockColumn]);
  // Appended after the swap at index 5, so the indexes used above hold with or without it.
  if (kind.seriesColumn) columns.push_back({QStringLiteral("Серия"), QStringLiteral("FSROK")});
  return columns;
}

// Code " 12 " gives the tag "p12".
QString supplierTag(const QString& supplierCode) { return QStringLiteral("p") + supplierCode.trimmed(); }

GoodsListQuery allGoods(bool supplierFilter, const QString& supplierCode) {
  return supplierFilter ? goods(GoodsRows::Property, 0, supplierTag(supplierCode)) : goods(GoodsRows::Live);
}

GoodsListQuery groupGoods(int group) { return goods(GoodsRows::Group, group); }

// The group is optional and not a plain number, so that group 0 is not mistaken for no group.
GoodsListQuery propertyGoods(std::optional<int> group, const QString& typed) {
  // The group variant keeps goods other than deleted ones, as the sale's picker does.
  return group ? goods(GoodsRows::NotDeletedGroupProperty, *group, typed.trimmed())
               : goods(GoodsRows::Property, 0, typed.trimmed());
}

GoodsListQuery stockGoods(bool supplierFilter, const QString& supplierCode, bool shownull) {
  // With the filter on this is the same query as allGoods gives; only the stock setting below
  // tells them apart.
  GoodsListQuery query =
      supplierFilter ? goods(GoodsRows::Property, 0, supplierTag(supplierCode)) : goods(GoodsRows::NotDeleted);
  query.stock = stockOf(shownull);
  return query;
}

GoodsListQuery groupStockGoods(int group, bool shownull, std::optional<int> warehouse) {
  GoodsListQuery query = sale::pickerGroupStock(group, shownull);
  query.stockWarehouse = warehouse;
  return query;
}

GoodsListQuery batchGoods(const QString& typed) { return goods(GoodsRows::Property, 0, typed.trimmed()); }

bool isGroupList(const GoodsListQuery& query) { return sale::isGroupList(query); }

std::optional<GoodsListQuery> sortedBy(const GoodsListQuery& query, const QString& field) {
  // The sale's picker is asked first, so only fields it declines reach the test below.
  if (std::optional<GoodsListQuery> sorted = sale::pickerSortedBy(query, field)) return sorted;
  // The purchase price and the series have indexes of their own.
  const QString name = field.trimmed().toUpper();
  // The name was trimmed and upper-cased, so " fcenaz" is accepted too; any other field has no
  // order here.
  if (name != QLatin1String("FCENAZ") && name != QLatin1String("FSROK")) return std::nullopt;
  return catalog::sortedBy(query, name);
}

QChar barcodeKey(PickerDocument document, QChar typed, QChar decimalSeparator) {
  // isDigit also accepts digits of other scripts; the bound of 128 lets only 0 to 9 through, and
  // the others end as "0".
  if (typed.isDigit() && typed.unicode() < 128) return typed;
  // With "," as the separator, "." becomes "," in the receipt and assembly pickers. In the posting
  // picker "," stays as typed and "." becomes "0".
  if (typed == u',') return pickerKind(document).pointIsDecimal ? decimalSeparator : typed;
  if (typed == u'.' && pickerKind(document).pointIsDecimal) return decimalSeparator;
  return u'0';
}

std::optional<int> typeAhead(shell::Db& db, const GoodsListQuery& list, const QString& field, const QString& search) {
  // Only the purchase price is searched here, by an exact match on the number; the other columns
  // go to the sale's type-ahead.
  if (field != QLatin1String("FCENAZ")) return sale::pickerTypeAhead(db, list, field, search);
  if (search.trimmed().isEmpty()) return std::nullopt;
  // The list's own statement narrowed to the price; its order decides the first row.
  QVariantList values = list.values();
  // The list's statement stands before the price condition, so its own values must be bound first
  // and the price last.
  values << shell::StrtocurrMy(search).toDouble();
  const QVariant fid = db.scalar(
      QStringLiteral("select first 1 FID from (") + list.sql() + QStringLiteral(") where FCENAZ = ?"), values);
  // No row found must stay distinct from a key, so it is returned as nullopt and not as 0.
  return fid.isValid() && !fid.isNull() ? std::optional<int>(fid.toInt()) : std::nullopt;
}

std::optional<int> locateBarcode(shell::Db& db, const GoodsListQuery& list, const QString& typed) {
  const QString code = typed.trimmed();
  // A blank code ends here without a query.
  if (code.isEmpty()) return std::nullopt;
  return catalog::findByBarcode(db, list, code);
}

QString barcodeNotFound(const QString& typed) { return QStringLiteral("Штрих-код %1 не найден").arg(typed.trimmed()); }

}  // namespace receipt
