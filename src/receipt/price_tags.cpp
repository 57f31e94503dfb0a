#include "receipt/price_tags.h"

#include "catalog/goods_record.h"

#include "reports/report.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/settings.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlField>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numeric>

namespace pricetags {

namespace {

const QString kNoTemplate = QStringLiteral("Не задан в Сервис/Система шаблон для печати");
const QString kCheckedError = QStringLiteral("Ошибка! Возможно слишком много отмечено товаров для печати ценников !");
// Firebird takes at most 1500 values in one IN list.
constexpr int kKeysPerRead = 1000;
// Scattered checked goods are read in pieces of this many keys; a run of at
// least kKeysPerRange close keys as one range.
constexpr int kKeysPerPiece = 100;
constexpr int kKeysPerRange = 25;
// Longer texts than the columns hold match no row: they are not sent, as the
// server refuses them instead of answering "none".
constexpr int kNumberLength = 9;     // TDDPRICHOD.FNUMDOC
constexpr int kNameLength = 420;     // TNOMENKL.FDESCR
constexpr int kBarcodeLength = 180;  // FSHKOD

// The goods columns a tag takes, in the order every adding statement selects
// them: only these are read and converted, not the whole row. The last ones
// only a tag of the assortment takes from the goods.
enum GoodsColumn {
  GFid,
  GKod,
  GGroup,
  GDescr,
  GIzm,
  GKolup,
  GStrana,
  GShkod,
  GIzgot,
  GCenar,
  GCenaz,
  GShkod2,
  GComment,
  GUd,
  GSklad,
  GEmk,
  GCenao,
  GoodsColumnCount,
  PlainTagColumnCount = GUd
};
const char* const kGoodsColumnNames[GoodsColumnCount] = {"FID",      "FKOD",   "FGROUP", "FDESCR", "FIZM",   "FKOLUP",
                                                         "FSTRANA",  "FSHKOD", "FIZGOT", "FCENAR", "FCENAZ", "FSHKOD2",
                                                         "FCOMMENT", "FUD",    "FSKLAD", "FEMK",   "FCENAO"};

// "FID, FKOD, ..." with each column behind the alias when one is given: the
// first `count` of them.
QString goodsColumnList(const QString& alias = {}, int count = GoodsColumnCount) {
  QStringList columns;
  for (int i = 0; i < count; ++i) columns << alias + QLatin1String(kGoodsColumnNames[i]);
  return columns.join(QStringLiteral(", "));
}

QString placeholders(int count) {
  QStringList marks;
  for (int i = 0; i < count; ++i) marks << QStringLiteral("?");
  return marks.join(QLatin1Char(','));
}

QString withoutTrailingBlanks(QString text) {
  qsizetype size = text.size();
  while (size > 0 && text[size - 1] == QLatin1Char(' ')) --size;
  text.truncate(size);
  return text;
}

}  // namespace

PriceParts splitPrice(double price, QChar decimalPoint) {
  QString shown = QString::number(price, 'g', 15);
  shown.replace(QLatin1Char('.'), decimalPoint);
  qsizetype cut = -1;
  for (qsizetype i = 0; i < shown.size() && cut < 0; ++i)
    if (shown[i] == QLatin1Char(',') || shown[i] == QLatin1Char('.')) cut = i;
  if (cut < 0) return {shown, QStringLiteral("00")};
  PriceParts parts{shown.left(cut), shown.mid(cut + 1)};
  if (parts.kopecks.size() == 1) parts.kopecks += QLatin1Char('0');
  return parts;
}

PriceParts splitPrice(double price) { return splitPrice(price, QLocale().decimalPoint().at(0)); }

int tagCount(double quantity) {
  if (!std::isfinite(quantity) || quantity <= 0) return 0;
  return static_cast<int>(std::nearbyint(quantity));  // the default rounding mode: halves to even
}

int itemKey(const QString& item, bool* ok) {
  const QString trimmed = item.trimmed();
  return trimmed.section(QLatin1Char(' '), 0, 0).trimmed().toInt(ok);
}

QString selectionItem(const QString& code, const QString& name) { return code + QStringLiteral("  ") + name; }

QStringList groupItems(shell::Db& db, int group) {
  QStringList items;
  QSqlQuery q = db.exec(
      QStringLiteral("select FKOD, FDESCR from TNOMENKL where FUD <> 1 and FGROUP = ? order by FDESCR"), {group});
  while (shell::Db::next(q)) items << selectionItem(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
  return items;
}

QStringList documentItems(shell::Db& db, const QString& number, DocumentOpener opener) {
  QStringList items;
  if (number.trimmed().isEmpty() || number.size() > kNumberLength) return items;
  const QString live = opener == DocumentOpener::Receipt ? QStringLiteral("a.FUD <> 1") : QStringLiteral("a.FUD = 0");
  QSqlQuery q = db.exec(QStringLiteral("select a.FKOD, a.FDESCR from TNOMENKL a join TDDPRICHOD b on b.FTOVAR = a.FID "
                                       "where ") +
                            live + QStringLiteral(" and b.FNUMDOC = ? order by a.FID"),
                        {number});
  while (shell::Db::next(q)) items << selectionItem(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
  return items;
}

QStringList nameItems(shell::Db& db, const QString& prefix) {
  QStringList items;
  if (prefix.trimmed().isEmpty() || prefix.size() > kNameLength) return items;
  // STARTING WITH: "%" and "_" typed in the name are letters, not patterns.
  QSqlQuery q = db.exec(
      QStringLiteral("select FKOD, FDESCR from TNOMENKL where FDESCR starting with ? order by FDESCR"), {prefix});
  while (shell::Db::next(q)) items << selectionItem(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
  return items;
}

QStringList codeItems(shell::Db& db, const QString& code) {
  bool ok = false;
  const qlonglong key = code.trimmed().toLongLong(&ok);
  if (!ok || key < INT_MIN || key > INT_MAX) return {};
  QSqlQuery q = db.exec(QStringLiteral("select FKOD, FDESCR from TNOMENKL where FID = ?"), {static_cast<int>(key)});
  if (!shell::Db::next(q)) return {};
  return {selectionItem(q.value(0).toString().trimmed(), q.value(1).toString().trimmed())};
}

QStringList barcodeItems(shell::Db& db, const QString& barcode) {
  if (barcode.isEmpty() || barcode.size() > kBarcodeLength) return {};
  // Deleted goods get no tags: a code they still hold is passed over, as
  // the sale's barcode look-up passes it over.
  QSqlQuery q =
      db.exec(QStringLiteral("select first 1 FKOD, FDESCR from TNOMENKL where FSHKOD = ? and FUD <> 1"), {barcode});
  if (shell::Db::next(q)) return {selectionItem(q.value(0).toString().trimmed(), q.value(1).toString().trimmed())};
  QList<int> owners;
  QSqlQuery codes = db.exec(QStringLiteral("select FKOD from TSHKOD where FSHKOD = ? order by FID"), {barcode});
  while (shell::Db::next(codes)) {
    bool ok = false;
    const int key = codes.value(0).toString().trimmed().toInt(&ok);
    if (ok) owners << key;
  }
  for (const int key : owners) {
    QSqlQuery goods = db.exec(QStringLiteral("select FKOD, FDESCR from TNOMENKL where FID = ? and FUD <> 1"), {key});
    if (shell::Db::next(goods))
      return {selectionItem(goods.value(0).toString().trimmed(), goods.value(1).toString().trimmed())};
  }
  return {};
}

QString ScanBuffer::feed(QChar character) {
  if (character == QChar(0x1b)) {
    text_.clear();
    return {};
  }
  if (character != QLatin1Char('\r') && character != QLatin1Char('\n')) {
    text_ += character;
    return {};
  }
  QString code = text_;
  text_.clear();
  if (code.startsWith(QLatin1Char('!'))) return code.mid(1);
  // Enter counted: a scan of 5 characters or fewer is a slip, not a code.
  if (code.size() + 1 <= 5) return {};
  return code;
}

// The catalogue's columns, in the order of its table.
const QStringList& PriceTagRow::columns() { return catalog::goodsColumns(); }

int PriceTagRow::columnAt(const QString& column) {
  static const QHash<QString, int> at = [] {
    QHash<QString, int> places;
    for (int i = 0; i < columns().size(); ++i) places.insert(columns()[i], i);
    return places;
  }();
  const auto found = at.constFind(column);
  if (found != at.cend()) return *found;
  return static_cast<int>(columns().indexOf(column.toUpper()));
}

namespace {

// Where a column's value is: its kind in the low bits, the rest its place.
constexpr int kKindBits = 3;
constexpr quint32 kKindMask = (1u << kKindBits) - 1;
constexpr qsizetype kFarthestPlace = (qsizetype(1) << (32 - kKindBits)) - 1;
// A text whose length and trailing blanks fit 16 bits each.
bool shortText(qsizetype size, qsizetype blanks) { return size <= 0xffff && blanks <= 0xffff; }
qsizetype trimmedSize(const QString& text) {
  qsizetype size = text.size();
  while (size > 0 && text[size - 1] == QLatin1Char(' ')) --size;
  return size;
}

}  // namespace

template <typename T>
T PriceTagRow::read(quint32 at) const {
  T value;
  std::memcpy(&value, data_.constData() + at, sizeof value);
  return value;
}

template <typename T>
void PriceTagRow::write(T value) {
  char16_t chars[sizeof value / sizeof(char16_t)];
  std::memcpy(chars, &value, sizeof value);
  data_.append(QStringView(chars, std::size(chars)));
}

QVariant PriceTagRow::valueAt(int column) const {
  if (column < 0 || column >= kColumnCount) return {};
  const quint32 cell = at_[static_cast<size_t>(column)];
  const quint32 at = cell >> kKindBits;
  const auto text = [&](qsizetype size, qsizetype blanks, quint32 from) {
    QString value(size + blanks, Qt::Uninitialized);
    std::copy_n(data_.constData() + from, size, value.data());
    std::fill_n(value.data() + size, blanks, QLatin1Char(' '));
    return value;
  };
  switch (static_cast<Kind>(cell & kKindMask)) {
    case Kind::Unset:
      return {};
    case Kind::Null:
      return QVariant(QMetaType(read<qint32>(at)));
    case Kind::Text:
      return text(read<quint16>(at), read<quint16>(at + 1), at + 2);
    case Kind::LongText:
      return text(read<quint32>(at), read<quint32>(at + 2), at + 4);
    case Kind::Int:
      return read<qint32>(at);
    case Kind::LongLong:
      return static_cast<qlonglong>(read<qint64>(at));
    case Kind::Double:
      return read<double>(at);
    case Kind::Other:
      return others_.at(at);
  }
  return {};
}

void PriceTagRow::set(const QString& column, const QVariant& value) { setAt(columnAt(column), value); }

qsizetype PriceTagRow::roomFor(const QVariant& value) {
  if (!value.isValid()) return 0;
  if (value.isNull()) return 2;
  switch (value.typeId()) {
    case QMetaType::QString: {
      const QString text = value.toString();
      const qsizetype size = trimmedSize(text);
      return (shortText(size, text.size() - size) ? 2 : 4) + size;
    }
    case QMetaType::Int:
      return 2;
    case QMetaType::LongLong:
    case QMetaType::Double:
      return 4;
    default:
      return 0;
  }
}

void PriceTagRow::setAt(int column, const QVariant& value) {
  if (column < 0 || column >= kColumnCount) return;
  quint32& cell = at_[static_cast<size_t>(column)];
  cell = 0;  // unset
  if (!value.isValid()) return;
  // Room for a tag's usual data at the first, so a row seldom grows. An
  // edited value is appended, the old one left unread.
  if (data_.capacity() == 0) data_.reserve(128);
  const qsizetype at = data_.size();
  const auto place = [&](Kind kind, qsizetype where) {
    cell = static_cast<quint32>(where) << kKindBits | static_cast<quint32>(kind);
  };
  // A value past the farthest place a cell can name is kept aside whole.
  if (at > kFarthestPlace) {
    if (others_.size() > kFarthestPlace) return;  // never met: a row edited half a billion times
    place(Kind::Other, others_.size());
    others_.append(value);
    return;
  }
  if (value.isNull()) {
    place(Kind::Null, at);
    write<qint32>(value.typeId());
    return;
  }
  switch (value.typeId()) {
    case QMetaType::QString: {
      const QString text = value.toString();
      const qsizetype size = trimmedSize(text);
      const qsizetype blanks = text.size() - size;
      if (shortText(size, blanks)) {
        place(Kind::Text, at);
        write<quint16>(static_cast<quint16>(size));
        write<quint16>(static_cast<quint16>(blanks));
      } else {
        place(Kind::LongText, at);
        write<quint32>(static_cast<quint32>(size));
        write<quint32>(static_cast<quint32>(blanks));
      }
      data_.append(QStringView(text).first(size));
      return;
    }
    case QMetaType::Int:
      place(Kind::Int, at);
      write<qint32>(value.toInt());
      return;
    case QMetaType::LongLong:
      place(Kind::LongLong, at);
      write<qint64>(value.toLongLong());
      return;
    case QMetaType::Double:
      place(Kind::Double, at);
      write<double>(value.toDouble());
      return;
    default:
      if (others_.size() > kFarthestPlace) return;
      place(Kind::Other, others_.size());
      others_.append(value);
  }
}

QVector<QVariant> PriceTagRow::values() const {
  QVector<QVariant> all(kColumnCount);
  for (int i = 0; i < kColumnCount; ++i) all[i] = valueAt(i);
  return all;
}

PriceTagRow PriceTagList::goodsRow(const QSqlQuery& q, bool assortment, const QString* barcode) const {
  // Where each goods column lands in a tag, found once.
  static const QVector<int> slot = [] {
    QVector<int> at(GoodsColumnCount);
    for (int i = 0; i < GoodsColumnCount; ++i) at[i] = PriceTagRow::columnAt(QLatin1String(kGoodsColumnNames[i]));
    return at;
  }();
  static const int priceRubles = PriceTagRow::columnAt(QStringLiteral("FDATAV"));
  static const int priceKopecks = PriceTagRow::columnAt(QStringLiteral("FSROK"));
  // The values first, so the row's data is allocated once at its size.
  std::array<std::pair<int, QVariant>, GoodsColumnCount + 2> values;
  qsizetype count = 0;
  const auto put = [&](int column, QVariant value) { values[count++] = {column, std::move(value)}; };
  for (GoodsColumn column : {GFid, GKod, GGroup, GIzm, GKolup, GStrana, GComment, GCenar, GCenaz})
    put(slot[column], q.value(column));
  // The name without the blanks that pad the stored column: a tag centres
  // or wraps the name it prints.
  put(slot[GDescr], withoutTrailingBlanks(q.value(GDescr).toString().replace(QLatin1Char('_'), QLatin1Char(' '))));
  put(slot[GIzgot], q.value(GIzgot).toString().trimmed());
  put(slot[GShkod], barcode ? *barcode : q.value(GShkod).toString());
  put(slot[GShkod2], barcode ? *barcode : q.value(GShkod2).toString().trimmed());
  if (assortment) {
    for (GoodsColumn column : {GCenao, GEmk, GSklad, GUd}) put(slot[column], q.value(column));
  } else {
    put(slot[GUd], 0);
  }
  const PriceParts parts = splitPrice(q.value(GCenar).toDouble(), decimalPoint_);
  put(priceRubles, parts.rubles);
  put(priceKopecks, parts.kopecks);
  qsizetype room = 0;
  for (qsizetype i = 0; i < count; ++i) room += PriceTagRow::roomFor(values[i].second);
  PriceTagRow row;
  row.reserve(room);
  for (qsizetype i = 0; i < count; ++i) row.setAt(values[i].first, values[i].second);
  return row;
}

void PriceTagList::append(const PriceTagRow& row, AddResult* result) {
  rows_.append(row);
  counted(row, result);
}

void PriceTagList::counted(const PriceTagRow& row, AddResult* result) {
  static const int price = PriceTagRow::columnAt(QStringLiteral("FCENAR"));
  if (row.valueAt(price).toDouble() == 0)
    result->messages << QStringLiteral("!!! Price = 0 ?!!! - ") + row.name().trimmed();
  ++result->added;
}

void PriceTagList::putInOrder(qsizetype base, const QVector<qsizetype>& place) {
  if (std::is_sorted(place.cbegin(), place.cend())) return;
  // from[k]: the row read that goes to the k-th place; each cycle of the
  // permutation is followed once, moving every row once.
  QVector<qsizetype> from(place.size());
  std::iota(from.begin(), from.end(), 0);
  std::sort(from.begin(), from.end(), [&](qsizetype a, qsizetype b) { return place[a] < place[b]; });
  QVector<bool> done(place.size(), false);
  for (qsizetype start = 0; start < from.size(); ++start) {
    if (done[start]) continue;
    PriceTagRow held = std::move(rows_[base + start]);
    qsizetype to = start;
    while (true) {
      done[to] = true;
      const qsizetype next = from[to];
      if (next == start) {
        rows_[base + to] = std::move(held);
        break;
      }
      rows_[base + to] = std::move(rows_[base + next]);
      to = next;
    }
  }
}

AddResult PriceTagList::addChecked(shell::Db& db, const QList<int>& keys) {
  AddResult result;
  if (keys.isEmpty()) {
    result.failed = true;
    result.messages << kCheckedError;
    return result;
  }
  const qsizetype base = rows_.size();
  try {
    decimalPoint_ = QLocale().decimalPoint().at(0);
    // One row per goods item, in the order the items were checked: each key
    // once with the first place it was checked at, by key (a sorted array
    // to look the rows up in, not a hash of its own).
    QVector<std::pair<int, qsizetype>> byKey;
    byKey.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) byKey.append({keys[i], i});
    std::sort(byKey.begin(), byKey.end());
    byKey.erase(
        std::unique(byKey.begin(), byKey.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        byKey.end());
    // Each row made into its tag in the list as it is read, so the
    // statement's texts are let go at once and no row is copied; `place`
    // keeps the checked position of each, to put them in that order after.
    rows_.reserve(base + byKey.size());
    QVector<qsizetype> place;
    place.reserve(byKey.size());
    QVector<bool> found(byKey.size(), false);
    const auto keep = [&](const QSqlQuery& q) {
      const int key = q.value(GFid).toInt();
      const auto at = std::lower_bound(byKey.cbegin(), byKey.cend(), key,
                                       [](const auto& entry, int wanted) { return entry.first < wanted; });
      if (at == byKey.cend() || at->first != key || found[at - byKey.cbegin()]) return;
      found[at - byKey.cbegin()] = true;
      rows_.append(goodsRow(q, false));
      place.append(at->second);
    };
    // Keys close together are read as one range of the key (a range holds
    // at most twice the rows it is read for), so checked neighbours cost one
    // statement however many they are; the scattered rest go in lists of a
    // fixed length (the last key repeated to fill one), prepared once.
    const QString columns = goodsColumnList({}, PlainTagColumnCount);
    const QString range =
        QStringLiteral("select ") + columns + QStringLiteral(" from TNOMENKL where FID between ? and ?");
    const QString list = QStringLiteral("select ") + columns + QStringLiteral(" from TNOMENKL where FID in (") +
                         placeholders(kKeysPerPiece) + QLatin1Char(')');
    QList<int> scattered;
    const auto keyAt = [&](qsizetype i) { return byKey[i].first; };
    for (qsizetype from = 0; from < byKey.size();) {
      qsizetype to = from + 1;
      while (to < byKey.size() && qint64(keyAt(to)) - keyAt(from) < 2 * qint64(to - from + 1)) ++to;
      if (to - from >= kKeysPerRange) {
        shell::PreparedQuery q = db.execPrepared(range, {keyAt(from), keyAt(to - 1)});
        while (q.next()) keep(q.query());
      } else {
        for (qsizetype i = from; i < to; ++i) scattered << keyAt(i);
      }
      from = to;
    }
    for (qsizetype from = 0; from < scattered.size(); from += kKeysPerPiece) {
      const QList<int> piece = scattered.mid(from, kKeysPerPiece);
      QVariantList values;
      for (int key : piece) values << key;
      while (values.size() < kKeysPerPiece) values << piece.last();
      shell::PreparedQuery q = db.execPrepared(list, values);
      while (q.next()) keep(q.query());
    }
    putInOrder(base, place);
    for (qsizetype i = base; i < rows_.size(); ++i) counted(rows_[i], &result);
  } catch (const shell::DbError&) {
    rows_.resize(base);  // a failed read adds nothing
    result.failed = true;
    result.messages << kCheckedError;
  }
  return result;
}

AddResult PriceTagList::addAssortment(shell::Db& db, const QList<int>& keys) {
  AddResult result;
  if (keys.isEmpty()) {
    result.failed = true;
    result.messages << QStringLiteral("Error!");
    return result;
  }
  try {
    decimalPoint_ = QLocale().decimalPoint().at(0);
    const QString goodsSql =
        QStringLiteral("select ") + goodsColumnList() + QStringLiteral(" from TNOMENKL where FID = ?");
    for (qsizetype from = 0; from < keys.size(); from += kKeysPerRead) {
      const QList<int> part = keys.mid(from, kKeysPerRead);
      QVariantList values;
      for (int key : part) values << QString::number(key);
      QSqlQuery codes = db.exec(QStringLiteral("select FKOD, FSHKOD from TSHKOD where FKOD in (") +
                                    placeholders(part.size()) + QLatin1Char(')'),
                                values);
      while (shell::Db::next(codes)) {
        const QString barcode = codes.value(1).toString().trimmed();
        shell::PreparedQuery goods = db.execPrepared(goodsSql, {codes.value(0).toString().trimmed().toInt()});
        if (goods.next()) append(goodsRow(goods.query(), true, &barcode), &result);
      }
    }
  } catch (const shell::DbError&) {
    result.failed = true;
    result.messages << QStringLiteral("Error!");
  }
  return result;
}

AddResult PriceTagList::addByPurchase(shell::Db& db, const QString& number, const QList<int>& keys) {
  AddResult result;
  if (number.trimmed().isEmpty() || number.size() > kNumberLength) return result;
  try {
    decimalPoint_ = QLocale().decimalPoint().at(0);
    const QString sql = QStringLiteral("select ") + goodsColumnList(QStringLiteral("a.")) +
                        QStringLiteral(
                            ", b.FKOL from TNOMENKL a join TDDPRICHOD b on b.FTOVAR = a.FID "
                            "where a.FUD = 0 and b.FNUMDOC = ? and a.FID = ?");
    for (int key : keys) {
      shell::PreparedQuery q = db.execPrepared(sql, {number, key});
      while (q.next()) {
        // Each line its own count: two lines of 3 and 1 units give four tags.
        const int count = tagCount(q.value(GoodsColumnCount).toDouble());
        if (count <= 0) continue;
        const PriceTagRow row = goodsRow(q.query(), false);
        for (int i = 0; i < count; ++i) append(row, &result);
      }
    }
  } catch (const shell::DbError&) {
    result.failed = true;
    result.messages << QStringLiteral("Error!");
  }
  return result;
}

int PriceTagList::repeat(int row, int count) {
  if (row < 0 || row >= size()) return -1;
  int current = row;
  for (int i = 0; i < count; ++i) {
    const PriceTagRow& from = rows_[current];
    PriceTagRow copy;
    for (const char* column :
         {"FKOD", "FGROUP", "FDESCR", "FIZM", "FKOLUP", "FSTRANA", "FCOMMENT", "FIZGOT", "FSHKOD", "FSKLAD"})
      copy.set(QLatin1String(column), from.value(QLatin1String(column)));
    // Amounts pass through four decimal places, as money does.
    for (const char* column : {"FCENAR", "FCENAZ", "FCENAO"}) {
      const QVariant amount = from.value(QLatin1String(column));
      copy.set(QLatin1String(column),
               amount.isNull() ? QVariant() : QVariant(std::round(amount.toDouble() * 10000.0) / 10000.0));
    }
    copy.set(QStringLiteral("FID"), from.key() + 100000);
    copy.set(QStringLiteral("FUD"), 0);
    const PriceParts parts = splitPrice(from.value(QStringLiteral("FCENAR")).toDouble());
    copy.set(QStringLiteral("FDATAV"), parts.rubles);
    copy.set(QStringLiteral("FSROK"), parts.kopecks);
    rows_.append(copy);
    current = size() - 1;
  }
  return current;
}

void PriceTagList::rename(int row, const QString& name) {
  if (row >= 0 && row < size()) rows_[row].set(QStringLiteral("FDESCR"), name);
}

void PriceTagList::setValue(int row, const QString& column, const QVariant& value) {
  if (row >= 0 && row < size()) rows_[row].set(column, value);
}

void PriceTagList::remove(int row) {
  if (row >= 0 && row < size()) rows_.remove(row);
}

void PriceTagList::sortBy(const QString& column) {
  std::stable_sort(rows_.begin(), rows_.end(), [&](const PriceTagRow& a, const PriceTagRow& b) {
    const QVariant x = a.value(column), y = b.value(column);
    if (x.typeId() == QMetaType::QString || y.typeId() == QMetaType::QString) return x.toString() < y.toString();
    return x.toDouble() < y.toDouble();
  });
}

QString PriceTagList::sourceName() { return QStringLiteral("SQLQuery4"); }

reports::DataSource PriceTagList::source() const {
  reports::DataSource data;
  data.name = sourceName();
  data.fields = PriceTagRow::columns();
  for (const PriceTagRow& row : rows_) data.rows << row.values();
  return data;
}

namespace {

// The columns are fixed-width texts: a field given them padded shows only
// blanks past its end, with the cursor after them.
FirmDetails trimmedFirm(const QSqlQuery& q, int first) {
  return {q.value(first).toString().trimmed(), q.value(first + 1).toString().trimmed(),
          q.value(first + 2).toString().trimmed()};
}

}  // namespace

FirmDetails firmByCode(shell::Db& db, const QString& code) {
  FirmDetails firm;
  QSqlQuery q =
      db.exec(QStringLiteral("select FSHORTNAME, FFULLNAME, FADDRESS from TFIRM where FOBJECT = ?"), {code.trimmed()});
  if (shell::Db::next(q)) firm = trimmedFirm(q, 0);
  return firm;
}

FirmDetails loadFirm(shell::Db& db, const shell::Settings& settings) {
  if (!settings.msklad) return firmByCode(db, settings.firm);
  QSqlQuery q = db.exec(QStringLiteral(
      "select FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS from TFIRM where FPRIZNAK = 0 order by FSHORTNAME"));
  FirmDetails first;
  bool any = false;
  while (shell::Db::next(q)) {
    const FirmDetails firm = trimmedFirm(q, 1);
    if (!any) first = firm, any = true;
    if (q.value(0).toString().startsWith(settings.firm)) return firm;
  }
  return first;
}

QString templateSetting(const shell::Settings& settings, TemplateKind kind) {
  switch (kind) {
    case TemplateKind::BigTag:
      return settings.fcennik;
    case TemplateKind::SmallTag:
      return settings.fcennik2;
    case TemplateKind::BarcodeLabel:
      return settings.fShkod;
  }
  return {};
}

void setFirmVariables(reports::Report& report, const FirmDetails& firm) {
  report.setTitle(QStringLiteral("Ценник"));
  const FirmDetails shown{firm.shortName.trimmed(), firm.fullName.trimmed(), firm.address.trimmed()};
  report.setVariableHandler([shown](const QString& name, QVariant* value) {
    if (name == QLatin1String("firmname"))
      *value = shown.shortName;
    else if (name == QLatin1String("magname"))
      *value = shown.fullName;
    else if (name == QLatin1String("address"))
      *value = shown.address;
    else
      return false;
    return true;
  });
}

bool preparePriceTags(reports::Report& report, const QString& storedPath, const PriceTagList& list,
                      const FirmDetails& firm, reports::PreparedReport* prepared, QString* message) {
  *message = kNoTemplate;
  if (storedPath.trimmed().isEmpty()) return false;
  if (!report.loadFromFile(shell::resolveProgramPath(storedPath.trimmed()))) return false;
  report.clearDataSources();
  report.setDataSource(list.source());
  report.setMasterSource(PriceTagList::sourceName());
  setFirmVariables(report, firm);
  if (!report.prepare(prepared)) return false;
  message->clear();
  return true;
}

}  // namespace pricetags
