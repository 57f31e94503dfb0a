// Price tags: the selection loaders, the scan buffer, the print list and how it is printed.
#pragma once

#include "reports/prepared_report.h"
#include "shell/db.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>

namespace shell {
struct Settings;
}

namespace reports {
class Report;
struct DataSource;
}  // namespace reports

namespace pricetags {

// The retail price's text cut into rubles and kopecks ("125,5" -> "125",
// "50"). The cut is made at whichever separator the text holds, so a point
// locale keeps its kopecks too.
struct PriceParts {
  QString rubles;   // FDATAV
  QString kopecks;  // FSROK
};
PriceParts splitPrice(double price, QChar decimalPoint);
// The same with the locale's own separator.
PriceParts splitPrice(double price);

// The count of tags for a received quantity: nearest whole, halves to even.
int tagCount(double quantity);

// The goods key of a selection item: the text before its first blank.
int itemKey(const QString& item, bool* ok = nullptr);
// "code  name", the code trimmed
QString selectionItem(const QString& code, const QString& name);

// Selection loaders; each returns the items to append, in order. Every value
// is bound: a quote or SQL text in a number or name is plain text.
QStringList groupItems(shell::Db& db, int group);
// Lines of the receipt-type document of that number. The receipt window also
// lists goods marked deleted in the old way (FUD other than 1); the posting
// window lists only live ones.
enum class DocumentOpener { Receipt, Posting, Selection };
QStringList documentItems(shell::Db& db, const QString& number, DocumentOpener opener);
QStringList nameItems(shell::Db& db, const QString& prefix);  // names starting with prefix, case as typed
// Goods by key typed in the code field; empty when none or not a number.
QStringList codeItems(shell::Db& db, const QString& code);
// Goods by main barcode, else by an additional one; empty when not found.
QStringList barcodeItems(shell::Db& db, const QString& barcode);

// The characters a scanner types into the barcode field. Enter ends a scan:
// the buffer empties then, found or not, so one unknown code never spoils
// the next scans.
class ScanBuffer {
 public:
  // Esc empties; any other character is appended. Returns the code to look
  // up when the character ends a scan long enough (or marked with "!").
  QString feed(QChar character);
  void clear() { text_.clear(); }
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// One tag: every column of the goods table, by name. The columns are data
// of one kind each, all held in one string of the row: a text with the
// blanks of a fixed-width column left out (given back on reading), a number
// as its bits. A tag so holds one allocation of its own and a small fixed
// part, as a list of ten thousand tags is memory the program touches first.
// A row reads back exactly the values set.
class PriceTagRow {
 public:
  static const QStringList& columns();         // upper case, as TNOMENKL has them
  static int columnAt(const QString& column);  // -1 when not a column
  QVariant value(const QString& column) const { return valueAt(columnAt(column)); }
  QVariant valueAt(int column) const;
  void set(const QString& column, const QVariant& value);
  void setAt(int column, const QVariant& value);  // by the place in columns()
  QVector<QVariant> values() const;
  // The room a value takes in the row, to reserve for values set together:
  // a row of a long list then holds only its own.
  static qsizetype roomFor(const QVariant& value);
  void reserve(qsizetype room) { data_.reserve(room); }

  int key() const { return valueAt(kFid).toInt(); }
  QString name() const { return valueAt(kDescr).toString(); }

 private:
  static constexpr int kColumnCount = 26;
  static constexpr int kFid = 0;
  static constexpr int kDescr = 3;
  enum class Kind : quint8 { Unset, Null, Text, LongText, Int, LongLong, Double, Other };
  // A value of T in data_ from `at`; one appended to data_.
  template <typename T>
  T read(quint32 at) const;
  template <typename T>
  void write(T value);
  // Each column's kind and the place of its value in data_: a text as its
  // length and trailing blanks (16 bits each, or 32 for a long one) and its
  // characters; a number as its bits; a null value as its type. A value of
  // another type is the column's place in others_.
  std::array<quint32, kColumnCount> at_{};
  QString data_;
  QVector<QVariant> others_;  // values of other types, rare
};

// What an adding command did: rows added and the messages to show (zero
// prices, the error of a failed read).
struct AddResult {
  int added = 0;
  QStringList messages;
  bool failed = false;
};

// The print list. It lives in memory only; nothing of it is written.
class PriceTagList {
 public:
  const QVector<PriceTagRow>& rows() const { return rows_; }
  int size() const { return static_cast<int>(rows_.size()); }
  bool isEmpty() const { return rows_.isEmpty(); }

  // "Добавить отмеченные в список": one row per goods of the keys.
  AddResult addChecked(shell::Db& db, const QList<int>& keys);
  // "Загрузить  "в ассортименте" ": one row per additional barcode.
  AddResult addAssortment(shell::Db& db, const QList<int>& keys);
  // "Добавить в количестве по закупке": per document line, as many rows as
  // that line brought units. A blank number adds nothing.
  AddResult addByPurchase(shell::Db& db, const QString& number, const QList<int>& keys);

  // "Повторы": copies of the row, each from the one before; returns the
  // index of the last copy (-1 when there is no such row).
  int repeat(int row, int count);
  void rename(int row, const QString& name);
  void setValue(int row, const QString& column, const QVariant& value);  // an edit in the grid
  void remove(int row);
  void clear() { rows_.clear(); }
  void sortBy(const QString& column);  // ascending, stable

  // The rows as the templates read them, under the source name "SQLQuery4".
  reports::DataSource source() const;
  static QString sourceName();

 private:
  // A tag of the adding statements' goods columns, read in their order from
  // the statement's current row; the barcodes are the goods' own unless given.
  PriceTagRow goodsRow(const QSqlQuery& q, bool assortment, const QString* barcode = nullptr) const;
  void append(const PriceTagRow& row, AddResult* result);
  void counted(const PriceTagRow& row, AddResult* result);  // the count and a zero price's message
  // The rows from `base` on, read in another order, put in their places.
  void putInOrder(qsizetype base, const QVector<qsizetype>& place);
  QVector<PriceTagRow> rows_;
  QChar decimalPoint_ = QLatin1Char(',');  // the locale's, taken once per adding command
};

// The firm details printed on the tags; loadFirm and firmByCode give them trimmed.
struct FirmDetails {
  QString shortName;  // firmname
  QString fullName;   // magname
  QString address;    // address
};
// The own firm of the settings: with several warehouses the first own firm
// whose code begins with the default firm code, else the firm of that code.
FirmDetails loadFirm(shell::Db& db, const shell::Settings& settings);
FirmDetails firmByCode(shell::Db& db, const QString& code);
// Gives the template's firm variables (firmname, magname, address) from `firm`, trimmed, and the title "Ценник".
void setFirmVariables(reports::Report& report, const FirmDetails& firm);

enum class TemplateKind { BigTag = 0, SmallTag = 1, BarcodeLabel = 2 };
// The stored template setting of the kind ("forms\cennik2.lrf").
QString templateSetting(const shell::Settings& settings, TemplateKind kind);

// Loads the template and fills it from the list with the firm variables.
// False with *message when the setting is blank or the file is missing,
// unreadable or broken: nothing is prepared then.
bool preparePriceTags(reports::Report& report, const QString& storedPath, const PriceTagList& list,
                      const FirmDetails& firm, reports::PreparedReport* prepared, QString* message);

}  // namespace pricetags
