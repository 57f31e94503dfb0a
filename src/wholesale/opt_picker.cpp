/*
 * Builds the goods list queries of the wholesale picker, reorders them, and finds the row that a
 * typed text points to. The four list functions share one builder and differ only in rows, key and
 * stock; sorting takes such a query and returns a changed one. Prices are searched here, while the
 * other type-ahead fields go to the sale picker. Nothing is remembered between calls, so the
 * caller passes in the current query each time.
 */
#include "wholesale/opt_picker.h"

#include "sale/sale_picker.h"
#include "shell/db.h"
#include "shell/shared_routines.h"

namespace wholesale {

using catalog::GoodsListQuery;
using catalog::GoodsRows;
using catalog::GoodsStock;

namespace {

const QString kOptPrice = QStringLiteral("FCENAO");
const QString kOptStock = QStringLiteral("FITOGO");

GoodsListQuery optGoods(GoodsRows rows, int key, bool stock) {
  GoodsListQuery query;
  query.rows = rows;
  query.key = key;
  query.orderField = QStringLiteral("FDESCR");
  if (stock) query.stock = GoodsStock::Kept;
  return query;
}

bool isOptCodeField(const QString& field) {
  return field == QLatin1String("FKOD") || field == QLatin1String("FID") || field == QLatin1String("FTOVAR");
}

}  // namespace

// The order must match the kOptPicker...Column indexes in the header.
const std::vector<catalog::GridColumn>& optPickerColumns() {
  static const std::vector<catalog::GridColumn> columns = {
      {QStringLiteral("Код"), QStringLiteral("FKOD")},
      {QStringLiteral("Цена"), kOptPrice},
      {QStringLiteral("Наименование"), QStringLiteral("FDESCR")},
      {QStringLiteral("Ост."), kOptStock},
      {QStringLiteral("Цена р."), QStringLiteral("FCENAR")},
      {QStringLiteral("цена з."), QStringLiteral("FCENAZ")},
  };
  return columns;
}

GoodsListQuery optPickerAll() { return optGoods(GoodsRows::Live, 0, false); }
GoodsListQuery optPickerGroup(int group) { return optGoods(GoodsRows::Group, group, false); }
GoodsListQuery optPickerStock() { return optGoods(GoodsRows::Live, 0, true); }
GoodsListQuery optPickerGroupStock(int group) { return optGoods(GoodsRows::Group, group, true); }
bool optPickerIsStock(const GoodsListQuery& query) { return query.stock != GoodsStock::Any; }

std::optional<GoodsListQuery> optPickerSortedBy(const GoodsListQuery& query, const QString& field) {
  // Upper case lets " fkod " match the constants; the two functions below compare the field
  // exactly as given.
  const QString name = field.trimmed().toUpper();
  // The balance orders only a list that reads one.
  if (name == kOptStock && !optPickerIsStock(query)) return std::nullopt;
  if (isOptCodeField(name) || name == kOptStock) return sale::pickerSortedBy(query, name);
  return catalog::sortedBy(query, name);
}

// Judges one character without seeing the text before it: in the price "," passes and "." does
// not.
bool optPickerAccepts(const QString& field, QChar typed) {
  if (isOptCodeField(field)) return typed >= u'0' && typed <= u'9';
  if (field == kOptPrice) return (typed >= u'0' && typed <= u'9') || typed == u',';
  return true;
}

std::optional<int> optPickerTypeAhead(shell::Db& db, const GoodsListQuery& list, const QString& field,
                                      const QString& search) {
  if (field != kOptPrice) return sale::pickerTypeAhead(db, list, field, search);
  // A blank text must stop here, or it would be searched as a price.
  if (search.trimmed().isEmpty()) return std::nullopt;
  // The list's own statement narrowed to the price: its order decides the first row.
  QVariantList values = list.values();
  // Appended last because its placeholder follows those of the inner statement.
  values << shell::StrtocurrMy(search).toDouble();
  const QVariant fid = db.scalar(
      QStringLiteral("select first 1 FID from (") + list.sql() + QStringLiteral(") where FCENAO = ?"), values);
  return fid.isValid() && !fid.isNull() ? std::optional<int>(fid.toInt()) : std::nullopt;
}

}  // namespace wholesale
