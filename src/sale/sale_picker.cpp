/*
 * Builds the picker's lists as query values and reads the database only for type-ahead and the
 * goods' extra property. Each list starts in goods(), and the stock views pass through
 * withStock(). A finished query can then be re-sorted, classified or searched without knowing
 * which view made it.
 */
#include "sale/sale_picker.h"

#include "shell/db.h"
#include "shell/shared_routines.h"

namespace sale {

using catalog::GoodsListQuery;
using catalog::GoodsRows;
using catalog::GoodsStock;

namespace {

const QString kName = QStringLiteral("FDESCR");
const QString kFid = QStringLiteral("FID");

// With byName false the order field keeps the query's own default, which is how the entry line
// gets its key order.
GoodsListQuery goods(GoodsRows rows, int key = 0, const QString& text = {}, bool byName = true) {
  GoodsListQuery query;
  query.rows = rows;
  query.key = key;
  query.text = text;
  if (byName) query.orderField = kName;
  return query;
}

GoodsListQuery withStock(GoodsListQuery query, bool shownull) {
  query.stock = shownull ? GoodsStock::AboveZero : GoodsStock::Kept;
  return query;
}

bool isCodeField(const QString& field) {
  return field == QLatin1String("FKOD") || field == kFid || field == QLatin1String("FTOVAR");
}

bool isPriceField(const QString& field) { return field == QLatin1String("FCENAR") || field == QLatin1String("FCENAZ"); }

}  // namespace

const std::vector<catalog::GridColumn>& pickerColumns() {
  static const std::vector<catalog::GridColumn> columns = {
      {QStringLiteral("Код"), QStringLiteral("FKOD")},
      {QStringLiteral("Цена"), QStringLiteral("FCENAR")},
      {QStringLiteral("Ост."), QStringLiteral("FITOGO")},
      {QStringLiteral("Наименование"), kName},
  };
  return columns;
}

GoodsListQuery pickerCatalogue() { return goods(GoodsRows::Live); }

GoodsListQuery pickerEntryLine(std::optional<int> group) {
  // Presence is tested, not the number, so group 0 still narrows the list.
  return group ? goods(GoodsRows::OnSaleGroup, *group, {}, false) : goods(GoodsRows::OnSale, 0, {}, false);
}

GoodsListQuery pickerGroup(int group) { return goods(GoodsRows::Group, group); }

GoodsListQuery pickerStock(bool shownull) { return withStock(goods(GoodsRows::NotDeleted), shownull); }

GoodsListQuery pickerGroupStock(int group, bool shownull) {
  return withStock(goods(GoodsRows::NotDeletedGroup, group), shownull);
}

GoodsListQuery pickerPropertyStock(const QString& typed, bool shownull) {
  return withStock(goods(GoodsRows::NotDeletedProperty, 0, typed.trimmed()), shownull);
}

GoodsListQuery pickerProperty(const QString& typed) { return goods(GoodsRows::NotDeletedProperty, 0, typed.trimmed()); }

GoodsListQuery pickerGroupProperty(int group, const QString& typed) {
  return goods(GoodsRows::NotDeletedGroupProperty, group, typed.trimmed());
}

catalog::GroupListQuery pickerGroups() { return catalog::groupTreeList(); }

bool isGroupList(const GoodsListQuery& query) {
  switch (query.rows) {
    case GoodsRows::Group:
    case GoodsRows::NotDeletedGroup:
    case GoodsRows::NotDeletedGroupProperty:
    case GoodsRows::OnSaleGroup:
      return true;
    // A new group-narrowed GoodsRows value must be added above; the default would report it as
    // ungrouped without a compiler warning.
    default:
      return false;
  }
}

// Kept counts as well as AboveZero, so pickerStock(false) is a stock list too.
bool isStockList(const GoodsListQuery& query) { return query.stock != GoodsStock::Any; }

std::optional<GoodsListQuery> pickerSortedBy(const GoodsListQuery& query, const QString& field) {
  const QString name = field.trimmed().toUpper();
  GoodsListQuery sorted = query;
  // The field is matched trimmed and in upper case, so " fkod " sorts by FID. FCENAZ is accepted
  // for typing and search but has no sort order here.
  if (isCodeField(name))
    sorted.orderField = kFid;
  else if (name == QLatin1String("FCENAR") || name == kName || name == QLatin1String("FITOGO"))
    sorted.orderField = name;
  else
    return std::nullopt;
  return sorted;
}

bool pickerAccepts(const QString& field, QChar typed) {
  if (isCodeField(field)) return typed >= u'0' && typed <= u'9';
  if (isPriceField(field)) return (typed >= u'0' && typed <= u'9') || typed == u',';
  return true;
}

QString pickerSearchAppend(const QString& current, const QString& typed) {
  // The length is checked before appending: nine characters plus a typed three give twelve, and
  // from ten on nothing is added.
  return current.size() < 10 ? current + typed : current;
}

std::optional<int> pickerTypeAhead(shell::Db& db, const GoodsListQuery& list, const QString& field,
                                   const QString& search) {
  // FKOD must be tested before isCodeField, which also matches it: FKOD is searched by its own
  // text, while FID and FTOVAR go to the key prefix search.
  if (field == QLatin1String("FKOD") || field == kName)
    return search.isEmpty() ? std::nullopt : catalog::findByTypeAhead(db, list, field, search);
  if (isCodeField(field)) return search.isEmpty() ? std::nullopt : catalog::findByKeyPrefix(db, list, search);
  // A blank price text finds nothing instead of being converted to a number and searched for.
  if (isPriceField(field) && !search.trimmed().isEmpty())
    return catalog::findByPrice(db, list, shell::StrtocurrMy(search).toDouble());
  return std::nullopt;
}

bool goodsNeedsMark(shell::Db& db, int goodsKey) {
  // The match is case-sensitive and finds the marker anywhere in the property text.
  return goodsExtraProperty(db, goodsKey).contains(catalog::kMarkingMarker);
}

QString goodsExtraProperty(shell::Db& db, int goodsKey) {
  // An unknown key and a null FSROK both come back as an empty string, so callers cannot tell them
  // apart.
  return db.scalarPrepared(QStringLiteral("select FSROK from TNOMENKL where FID = ?"), {goodsKey}).toString().trimmed();
}

}  // namespace sale
