// Wholesale repricing: the goods list of the page "Переоценка", its stored form in the journal, the picker's rows,
// and posting the new wholesale prices with their journal entry.
#pragma once

#include "sale/sale_context.h"
#include "wholesale/wholesale_journal.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace wholesale {

// One row of StringGrid3: goods key, name, new wholesale price as typed.
struct RepricingRow {
  QString key;
  QString name;
  QString price;
};

// The grid below its title row (row 1 is rows[0]) and the basis Edit7.
struct RepricingSheet {
  std::vector<RepricingRow> rows;
  QString basis;
  // The grid row a picked goods item goes to. It follows the grid's last
  // row, so a pick after an opened entry or a deleted row lands right after
  // the rows shown and never outside the grid.
  int nextRow() const { return static_cast<int>(rows.size()) + 1; }
  int rowCount() const { return static_cast<int>(rows.size()) + 1; }  // with the title row

  void clear();  // SpeedButton18Click: no rows, no basis
  // "Удалить строку": grid row `row` (1 and up); false outside the rows.
  bool removeRow(int row);
  // A picked item at the next row, unless its key is listed already; true when added.
  bool addPicked(const QString& key, const QString& name, const QString& price);
};

// FPCN: a blank, then "key=price" for every row whose key is neither empty
// nor "0", joined by ","; keys trimmed, prices with "." for a decimal comma,
// so that the list reads back unambiguously.
QString repricingGoodsList(const RepricingSheet& sheet);
inline constexpr int kGoodsListWidth = 2400;

// The items of a stored list, keys trimmed. A list written with decimal
// commas ("12=150,5,13=99") is read tolerantly: a piece without "=" goes on
// with the price before it.
std::vector<RepricingRow> parseGoodsList(const QString& list);

// The picker's "Переоценка" destination: goods `id` with its name and
// present wholesale price at the next row, unless listed. False when the
// goods are listed already or unknown. Throws shell::DbError.
bool pickForRepricing(shell::Db& db, RepricingSheet& sheet, qint64 id);

// Opening a repricing entry: the sheet emptied, the entry's basis, and one
// row per stored item with the goods' name read by its key.
// Throws shell::DbError.
void openRepricingEntry(shell::Db& db, const JournalEntry& entry, RepricingSheet& sheet);

enum class RepricingStatus { Posted, Refused, Failed };

// SpeedButton13Click: every listed price checked (a number, 0 and up,
// within what the program holds) and every key naming live goods, else a
// message and nothing written; a list over 2,400 characters only warns and
// is stored cut. Then in one unit FCENAO of each row's goods (by FKOD) and
// the journal entry (FCODEDOC 2, FREG1 1), committed retaining, and
// "Проведено". A database failure takes the unit back with "В коде или в
// цене присутствуют посторонние символы". `key` gets the entry's key.
RepricingStatus postRepricing(const sale::SaleContext& context, const RepricingSheet& sheet, qint64* key = nullptr);

}  // namespace wholesale
