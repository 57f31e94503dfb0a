/*
 * Changes wholesale prices for a sheet of goods and records the change as one journal entry. Rows
 * reach the sheet by picking goods or by reopening an entry, whose stored text is parsed back into
 * rows. Posting checks the whole sheet first, then updates the prices and inserts the journal row
 * in one unit, so neither is kept without the other.
 */
#include "wholesale/wholesale_repricing.h"

#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"

namespace wholesale {

namespace {

// Rows with a blank or "0" key are placeholders: they are left out of both the stored list and the
// price changes.
bool listed(const RepricingRow& row) {
  const QString key = row.key.trimmed();
  return !key.isEmpty() && key != QStringLiteral("0");
}

// Shown for an unreadable price and also when the database fails during posting.
const QString kBadFigures = QStringLiteral("В коде или в цене присутствуют посторонние символы");

}  // namespace

void RepricingSheet::clear() {
  rows.clear();
  basis.clear();
}

// Rows count from 1 here, so row 1 erases element 0; anything outside the sheet is refused.
bool RepricingSheet::removeRow(int row) {
  if (row < 1 || row > static_cast<int>(rows.size())) return false;
  rows.erase(rows.begin() + (row - 1));
  return true;
}

// A key already on the sheet is refused and its existing price is kept.
bool RepricingSheet::addPicked(const QString& key, const QString& name, const QString& price) {
  for (const RepricingRow& row : rows)
    if (row.key.trimmed() == key.trimmed()) return false;
  rows.push_back({key.trimmed(), name, price});
  return true;
}

// Writes " 15=120.50,27=80" for two rows. A decimal comma must become a point because the comma
// separates items; parseGoodsList reads this text back.
QString repricingGoodsList(const RepricingSheet& sheet) {
  QStringList items;
  for (const RepricingRow& row : sheet.rows) {
    if (!listed(row)) continue;
    QString price = row.price.trimmed();
    price.replace(u',', u'.');
    items << row.key.trimmed() + u'=' + price;
  }
  return u' ' + items.join(u',');
}

// A piece without "=" continues the price before it: "15=120,50,27=80" splits into three pieces
// and yields 15 at "120,50" and 27 at "80". Such a piece before any row is dropped.
std::vector<RepricingRow> parseGoodsList(const QString& list) {
  std::vector<RepricingRow> rows;
  const QStringList pieces = list.split(u',');
  for (const QString& piece : pieces) {
    const qsizetype equals = piece.indexOf(u'=');
    if (equals < 0) {
      // A decimal comma of an older list: the rest of the price before.
      if (!rows.empty()) rows.back().price += u',' + piece.trimmed();
      continue;
    }
    const QString key = piece.left(equals).trimmed();
    if (key.isEmpty()) continue;
    rows.push_back({key, QString(), piece.mid(equals + 1).trimmed()});
  }
  return rows;
}

bool pickForRepricing(shell::Db& db, RepricingSheet& sheet, qint64 id) {
  const QString key = QString::number(id);
  // Checked before the query, so a repeated pick costs no database read.
  for (const RepricingRow& row : sheet.rows)
    if (row.key.trimmed() == key) return false;
  shell::PreparedQuery goods =
      db.execPrepared(QStringLiteral("select FDESCR, FCENAO from TNOMENKL where FID = ?"), {id});
  if (!goods.next()) return false;
  return sheet.addPicked(key, goods.value(0).toString().trimmed(),
                         shell::Currency::fromVariant(goods.value(1)).toString());
}

void openRepricingEntry(shell::Db& db, const JournalEntry& entry, RepricingSheet& sheet) {
  sheet.clear();
  sheet.basis = entry.basis;
  for (RepricingRow& row : parseGoodsList(entry.goodsList)) {
    // A key that is not a whole number, or has no goods record, keeps its row with an empty name.
    bool whole = false;
    const qint64 id = row.key.toLongLong(&whole);
    if (whole) {
      shell::PreparedQuery goods = db.execPrepared(QStringLiteral("select FDESCR from TNOMENKL where FID = ?"), {id});
      if (goods.next()) row.name = goods.value(0).toString().trimmed();
    }
    sheet.rows.push_back(std::move(row));
  }
}

// Refused means a check stopped the posting before any write; Failed means a database error. The
// caller's key is set only after the commit.
RepricingStatus postRepricing(const sale::SaleContext& context, const RepricingSheet& sheet, qint64* key) {
  if (sheet.rows.empty()) return RepricingStatus::Refused;
  shell::Db& db = context.db();
  struct Change {
    QString key;
    shell::Currency price;
  };
  // Prices are all parsed before anything is written, so one bad price refuses the whole sheet.
  std::vector<Change> changes;
  for (const RepricingRow& row : sheet.rows) {
    if (!listed(row)) continue;
    const std::optional<shell::Currency> price = shell::readAmount(row.price, shell::AmountRule::NotNegative);
    if (!price) {
      context.tell(kBadFigures);
      return RepricingStatus::Refused;
    }
    changes.push_back({row.key.trimmed(), *price});
  }

  // Missing codes are collected, not stopped at the first, so one message names them all. Goods
  // with FUD = 1 count as missing.
  QStringList unknown;
  try {
    for (const Change& change : changes) {
      const QVariant found = db.scalarPrepared(
          QStringLiteral("select count(*) from TNOMENKL where FKOD = ? and coalesce(FUD, 0) <> 1"), {change.key});
      if (found.toInt() == 0) unknown << change.key;
    }
  } catch (const shell::DbError&) {
    context.tell(kBadFigures);
    return RepricingStatus::Failed;
  }
  if (!unknown.isEmpty()) {
    context.tell(QStringLiteral("Нет товаров с кодами: ") + unknown.join(QStringLiteral(", ")) +
                 QStringLiteral(". Переоценка не проведена."));
    return RepricingStatus::Refused;
  }

  const QString list = repricingGoodsList(sheet);
  // Only a notice: posting goes on, every price is updated, and the journal keeps the first
  // kGoodsListWidth characters of the list.
  if (list.size() > kGoodsListWidth) context.tell(QStringLiteral("Слишком длинный перечень товаров."));

  const shell::Settings& settings = context.settings();
  try {
    // Leaving this block by an exception before the commit takes back the price updates together
    // with the journal row.
    shell::PostingUnit unit(db);
    for (const Change& change : changes)
      db.execPrepared(QStringLiteral("update TNOMENKL set FCENAO = ? where FKOD = ?"),
                      {change.price.toVariant(), change.key});
    const qint64 entry = db.idCounter(QStringLiteral("GEN_TJOPT_ID"));
    // FREG1 = 1 enters the row as already posted, and its number repeats its key. The goods list
    // goes into FPCN, where basis and user name are cut to 60 characters for their own columns.
    db.exec(QStringLiteral("insert into TJOPT (FID, FNUMDOC, FDATE, FTIME, FREG1, FCODEDOC, FPCN, FCLIENT, FFIRM, "
                           "FSKLAD, FOSN, FAVTOR, FUD) values (?, ?, current_date, current_time, 1, 2, ?, 0, ?, ?, ?, "
                           "?, 0)"),
            {entry, QString::number(entry), list.left(kGoodsListWidth), settings.firm.trimmed().toInt(),
             settings.sklad.trimmed().toInt(), sheet.basis.left(60), context.services.session.user_name.left(60)});
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    if (key) *key = entry;
  } catch (const shell::DbError&) {
    context.tell(kBadFigures);
    return RepricingStatus::Failed;
  }
  context.tell(QStringLiteral("Проведено"));
  return RepricingStatus::Posted;
}

}  // namespace wholesale
