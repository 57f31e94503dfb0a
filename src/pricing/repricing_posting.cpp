/*
 * Posts the repricing list: logs old and new prices in TPCN, writes the new ones to the catalogue
 * and adds ledger rows. postRepricing checks the lines, reserves a TPCNDOC header in a transaction
 * of its own, then calls postOnce until an attempt commits, is refused or can't be repeated. Each
 * attempt is a single transaction that first marks the header, so the mark and the prices stand or
 * fall together. Only a commit, or finding the header already marked, sets the document's posted
 * flag.
 */
#include "pricing/repricing_posting.h"

#include "sale/sale_posting.h"
#include "shell/db_error.h"
#include "shell/drill_points.h"
#include "shell/posted_elsewhere.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"
#include "stock/ledger_rows.h"
#include "stock/stock_on_date.h"

#include <QDateTime>
#include <QSet>

namespace stock {

namespace {

constexpr int kBasisWidth = 100;  // TPCN.FOSN

// A list line after its texts have been parsed. The code's text is kept beside the number for the
// price update and for messages.
struct CheckedLine {
  int gridRow = 0;  // FNS: 1 for the first line, skipped lines leave gaps
  QString code;
  int goods = 0;
  shell::Currency retail;
  shell::Currency purchase;
};

// A goods row as read before the attempt's first write, so its prices are the old ones.
struct CatalogueGoods {
  QString name;
  OldPrices prices;
};

// Refuses with its message; nothing has been written.
struct Refusal {
  QString text;
  int line = 0;  // the line at fault, 1 for the first; 0 for none
};

// Runs before anything is written and stops at the first bad line by throwing Refusal. With a
// blank code in the second of three lines, the result holds grid rows 1 and 3. If no line has a
// code, the result is empty and the caller posts nothing.
std::vector<CheckedLine> checkLines(const sale::SaleContext& context, const RepricingDocument& document) {
  std::vector<CheckedLine> lines;
  const QString badFigures = context.mess(26, 2);
  for (int index = 0; index < document.lineCount(); ++index) {
    CheckedLine line;
    line.gridRow = index + 1;
    line.code = document.cell(index, RepricingCode).trimmed();
    if (line.code.isEmpty() || line.code == u"0") continue;
    bool whole = false;
    line.goods = line.code.toInt(&whole);
    if (!whole) throw Refusal{badFigures + QStringLiteral(" (строка %1)").arg(line.gridRow), line.gridRow};
    // Pairs each price column with the field it fills. Retail comes first, so its error is the one
    // reported when both prices are bad.
    for (const auto& [column, price] :
         {std::pair{RepricingRetail, &line.retail}, std::pair{RepricingPurchase, &line.purchase}}) {
      QString text = document.cell(index, column).trimmed();
      text.replace(u',', u'.');
      QString reason;
      const std::optional<shell::Currency> value = shell::readAmount(text, shell::AmountRule::NotNegative, &reason);
      if (!value) {
        // Letters or nothing at all: the list's own message; a number out of
        // range says which.
        if (!shell::Currency::parse(text).has_value() && !reason.contains(QStringLiteral("больше допустимого")))
          throw Refusal{badFigures + QStringLiteral(" (строка %1)").arg(line.gridRow), line.gridRow};
        throw Refusal{QStringLiteral("Строка %1: ").arg(line.gridRow) + reason, line.gridRow};
      }
      *price = *value;
    }
    lines.push_back(line);
  }
  return lines;
}

// The steps run inside postOnce's try block, so a DbError thrown by a probe ends the attempt just
// as one from the database does. An empty probe is skipped.
void step(const RepricingProbe& probe, const char* name) {
  shell::drillPoint(name);
  if (probe) probe(name);
}

// Refused comes with a text for the user, and RolledBack with the conflict flag that decides on a
// retry. PostedBefore means the header was not there to be marked.
enum class AttemptEnd { Committed, Refused, RolledBack, PostedBefore };

// Created anew for each round, so nothing from a failed attempt reaches the result. The old prices
// and the row count are used only after a commit.
struct Attempt {
  QString refusal;
  bool conflict = false;
  QHash<int, OldPrices> oldPrices;
  int rows = 0;
};

// Each return ahead of the commit leaves the posting unit uncommitted, including those that come
// after the header mark or after some lines have been written. Stock and catalogue are read again
// on every call, so a retry works with fresh figures.
AttemptEnd postOnce(shell::Db& db, const std::vector<CheckedLine>& lines, const RepricingHeader& header,
                    const RepricingProbe& probe, Attempt& attempt) {
  try {
    shell::PostingUnit unit(db);
    // The header is marked first, on a condition: of two desks posting the
    // same list the second waits here and then finds it marked.
    QSqlQuery mark =
        db.exec(QStringLiteral("update TPCNDOC set FPOSTED = 1 where FID = ? and FPOSTED = 0"), {header.key});
    // No row is affected when FPOSTED is already 1, or when no header has this key.
    if (mark.numRowsAffected() != 1) return AttemptEnd::PostedBefore;
    // Read once, before the first line: the stock of the window's warehouse
    // on the date, and the catalogue as it stands before this posting.
    QHash<int, shell::Currency> stock;
    {
      const stock::StockStatement onHand = stock::stockOnDate(db, header.warehouse, header.stockDate);
      QSqlQuery query = db.exec(QStringLiteral("select o.FTOVAR, o.FITOGO from (%1) o").arg(onHand.sql), onHand.values);
      while (shell::Db::next(query)) {
        const int goods = query.value(0).toInt();
        // If the statement gives several rows for one goods item, the first one counts.
        if (!stock.contains(goods)) stock.insert(goods, shell::Currency::fromVariant(query.value(1)));
      }
    }
    QHash<int, CatalogueGoods> catalogue;
    {
      // The live catalogue is read whole and filtered here, so the statement doesn't grow with the
      // list. The coalesce lets a null FUD count as not deleted.
      QSet<int> wanted;
      for (const CheckedLine& line : lines) wanted.insert(line.goods);
      QSqlQuery query =
          db.exec(QStringLiteral("select FID, FDESCR, FCENAR, FCENAZ from TNOMENKL where coalesce(FUD, 0) <> 1"));
      while (shell::Db::next(query)) {
        const int goods = query.value(0).toInt();
        if (!wanted.contains(goods)) continue;
        catalogue.insert(
            goods, {query.value(1).toString().trimmed(),
                    {shell::Currency::fromVariant(query.value(2)), shell::Currency::fromVariant(query.value(3))}});
      }
    }
    // Gathers all unknown codes, each once, so that a single message names them together before
    // any price is written.
    QStringList missing;
    for (const CheckedLine& line : lines)
      if (!catalogue.contains(line.goods) && !missing.contains(line.code)) missing << line.code;
    if (!missing.isEmpty()) {
      attempt.refusal = QStringLiteral("Нет товаров с кодами: ") + missing.join(QStringLiteral(", ")) +
                        QStringLiteral(". Переоценка не проведена.");
      return AttemptEnd::Refused;
    }

    // Reserves one key per line in a single call; gen_id returns the last of them. With 3 lines
    // and a result of 120, the keys are 118, 119 and 120. Generators stand outside transactions,
    // so an attempt that is rolled back leaves a gap in the numbers.
    const qint64 count = static_cast<qint64>(lines.size());
    const qint64 last =
        db.scalar(QStringLiteral("select gen_id(GEN_TPCN_ID, %1) from RDB$DATABASE").arg(count)).toLongLong();
    qint64 key = last - count + 1;
    // Taken once, so all log and ledger rows of the attempt carry the same date and time.
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<LedgerRow> ledger;
    ledger.reserve(lines.size());
    for (const CheckedLine& line : lines) {
      // The hash returns a copy, which the const reference keeps alive for this pass of the loop.
      const CatalogueGoods& goods = catalogue.value(line.goods);
      const shell::Currency quantity = stock.value(line.goods);
      // The new sums are worked out before this line's insert. A later line can still be refused
      // after earlier ones were written, and then the whole attempt is given up.
      const std::optional<shell::Currency> sumPurchase = truncatedProduct(quantity, line.purchase);
      const std::optional<shell::Currency> sumRetail = truncatedProduct(quantity, line.retail);
      if (!sumPurchase || !sumRetail) {
        attempt.refusal = QStringLiteral(
                              "Строка %1: сумма остатка по новой цене больше допустимой. Переоценка не "
                              "проведена.")
                              .arg(line.gridRow);
        return AttemptEnd::Refused;
      }
      // Old prices come from the catalogue as read at the start. A code listed twice therefore
      // logs the same old prices both times, and the later line's new prices are the ones that
      // remain.
      db.execPrepared(
          QStringLiteral("insert into TPCN (FID, FTOVAR, FCENARO, FCENAZO, FCENARN, FCENAZN, FKOL, "
                         "FSUMZN, FSUMRN, FSUMZO, FSUMRO, FDATE, FTIME, FDESCR, FOSN) values (?, ?, ?, ?, "
                         "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {key, line.goods, goods.prices.retail.toVariant(), goods.prices.purchase.toVariant(), line.retail.toVariant(),
           line.purchase.toVariant(), quantity.toVariant(), sumPurchase->toVariant(), sumRetail->toVariant(),
           quantity.toDouble() * goods.prices.purchase.toDouble(), quantity.toDouble() * goods.prices.retail.toDouble(),
           now.date(), now.time(), goods.name, header.basis});
      step(probe, "repricing-log-written");
      db.execPrepared(QStringLiteral("update TNOMENKL set FCENAR = ?, FCENAZ = ? where FKOD = ?"),
                      {line.retail.toVariant(), line.purchase.toVariant(), line.code});
      step(probe, "repricing-prices-written");
      // The first posting of a goods item in the list holds its old prices.
      if (!attempt.oldPrices.contains(line.goods)) attempt.oldPrices.insert(line.goods, goods.prices);

      LedgerRow row;
      // The log row's key serves as the ledger row's number, which ties the two together.
      row.number = QString::number(key);
      row.date = now.date();
      row.time = now.time();
      row.goods = line.goods;
      row.purchasePrice = line.purchase;
      row.retailPrice = line.retail;
      row.line = line.gridRow;
      row.warehouse = header.warehouse;
      row.firmCode = header.firmCode;
      row.direction = Direction::None;
      row.document = LedgerDocument::Repricing;
      ledger.push_back(row);
      ++key;
    }
    // Ledger rows are written in one call after the loop, once every line has passed its checks.
    writeLedgerRows(db, ledger);
    step(probe, "repricing-ledger-written");
    step(probe, "repricing-before-commit");
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    attempt.rows = static_cast<int>(lines.size());
    return AttemptEnd::Committed;
  } catch (const LedgerRowFailed& failed) {
    // This exception carries the database error inside it, so the conflict is read through
    // error().
    attempt.conflict = failed.error().isUpdateConflict();
  } catch (const shell::DbError& error) {
    attempt.conflict = error.isUpdateConflict();
  }
  return AttemptEnd::RolledBack;
}

}  // namespace

// Both factors are scaled whole numbers, so their product is divided by the scale once. The
// 128-bit type holds the product before that division. At four decimals, 2.5 * 3.3333 is 25000 *
// 33333 / 10000 = 83332, or 8.3332 with the last half unit cut off. Negative stock is cut towards
// zero as well.
std::optional<shell::Currency> truncatedProduct(shell::Currency stock, shell::Currency price) {
  const __int128 product = static_cast<__int128>(stock.units()) * price.units() / shell::Currency::kScale;
  const std::int64_t limit = shell::Currency::limit().units();
  if (product > limit || product < -limit) return std::nullopt;
  return shell::Currency::fromUnits(static_cast<std::int64_t>(product));
}

// An empty list, or one without a usable code, returns the untouched result and shows no message.
// In the other cases the user is told the outcome once, whatever the number of attempts.
RepricingResult postRepricing(const sale::SaleContext& context, RepricingDocument& document,
                              const RepricingHeader& header, const RepricingProbe& probe) {
  RepricingResult result;
  if (document.isEmpty()) return result;
  if (document.posted()) {
    result.status = RepricingStatus::PostedBefore;
    context.tell(QStringLiteral("Проведено ранее!"));
    return result;
  }
  // Captures the result by reference, so a line number set beforehand is returned with the
  // refusal.
  const auto refuse = [&](const QString& text) {
    result.status = RepricingStatus::Refused;
    context.tell(text);
    return result;
  };
  std::vector<CheckedLine> lines;
  try {
    lines = checkLines(context, document);
  } catch (const Refusal& refusal) {
    result.line = refusal.line;
    return refuse(refusal.text);
  }
  // A basis of exactly 100 characters passes, and one of 101 is refused.
  if (header.basis.size() > kBasisWidth)
    return refuse(QStringLiteral("Основание длиннее %1 знаков. Переоценка не проведена.").arg(kBasisWidth));
  if (lines.empty()) return result;

  shell::Db& db = context.db();
  RepricingHeader stored = header;
  if (document.header() == 0) {
    // A header of its own for the list, kept by the document from now on.
    try {
      // The header is committed before the posting starts, so a failed attempt doesn't take it
      // away. The document gets the key only after that commit; if the insert fails it stays 0,
      // and the next press reserves a header again.
      shell::PostingUnit unit(db);
      const qint64 key = db.idCounter(QStringLiteral("GEN_TPCNDOC_ID"));
      db.exec(QStringLiteral("insert into TPCNDOC (FID, FPOSTED) values (?, 0)"), {key});
      unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
      document.setHeader(static_cast<int>(key));
    } catch (const shell::DbError&) {
      result.status = RepricingStatus::Failed;
      context.tell(context.mess(26, 2));
      return result;
    }
  }
  // The caller's header is const, so the key goes into a copy, whether it was reserved just now or
  // on an earlier press.
  stored.key = document.header();
  // Only an update conflict leads to another round, and only while attempts remain and no
  // transaction is open. The lines were checked once and are reused as they are.
  for (int round = 1;; ++round) {
    result.attempts = round;
    Attempt attempt;
    const AttemptEnd end = postOnce(db, lines, stored, probe, attempt);
    if (end == AttemptEnd::Committed) {
      // Set only after the commit, so a failed attempt leaves the list open for posting.
      document.markPosted();
      result.status = RepricingStatus::Posted;
      result.rows = attempt.rows;
      result.oldPrices = attempt.oldPrices;
      context.tell(context.mess(26, 1));
      return result;
    }
    if (end == AttemptEnd::Refused) return refuse(attempt.refusal);
    if (end == AttemptEnd::PostedBefore) {
      // The list was unposted when this window took it: another desk posted it meanwhile.
      document.markPosted();
      result.status = RepricingStatus::PostedBefore;
      context.tell(QStringLiteral("Проведено ранее!\n") + shell::postedElsewhereText(QString::number(stored.key)));
      return result;
    }
    // A conflict ended the transaction (the posting unit saw to it): a new
    // one sees the other desk's work.
    if (attempt.conflict && !db.inTransaction() && round < sale::kPostingAttempts) {
      shell::pauseBeforeRetry(round);
      continue;
    }
    // The document stays unposted but keeps its header, so another press tries to mark the same
    // TPCNDOC row.
    result.status = RepricingStatus::Failed;
    context.tell(context.mess(26, 2));
    return result;
  }
}

}  // namespace stock
