#include "inventory/stocktaking_posting.h"

#include "inventory/stocktaking_books.h"
#include "shell/drill_points.h"
#include "shell/posted_elsewhere.h"
#include "shell/posting_unit.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace stock {

namespace {

const QString kInsertLine = QStringLiteral(
    "insert into TINVS (FID, FNUMDOC, FNS, FTOVAR, FDESCR, FKOLPC, FKOLF, FKOLD, FCENAR, FSUMRS, FSUMRD, FCENAZ, "
    "FSUMZS) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

void insertLine(shell::Db& db, qint64 number, const StocktakingLine& line, const QString& name) {
  db.execPrepared(kInsertLine,
                  {line.id, number, line.ns, line.goods, name, line.book.toVariant(), line.counted.toVariant(),
                   line.difference.toVariant(), line.retailPrice.toVariant(), line.retailSum.toVariant(),
                   line.retailDifference.toVariant(), line.purchasePrice.toVariant(), line.purchaseSum.toVariant()});
}

// The state another desk left the header in: posted, unposted, or gone.
QString headerStateText(shell::Db& db, qint64 number) {
  const QVariant state = db.scalar(QStringLiteral("select coalesce(FREG, 0) from TINV where FID = ?"), {number});
  if (!state.isValid())
    return QStringLiteral("Ревизия № %1 не найдена в базе: её удалили с другого рабочего места.").arg(number);
  // Unposted when this window took it: another desk posted it meanwhile.
  if (state.toInt() != 0) return kPostedBeforeText + u'\n' + shell::postedElsewhereText(QString::number(number));
  return {};
}

// After an update conflict with another desk, which ended the transaction:
// what that desk made of the list, read afresh. Still unposted, it is that
// desk's save or posting in flight. Empty when even the look fails.
QString conflictText(shell::Db& db, qint64 number) {
  try {
    const QString state = headerStateText(db, number);
    return state.isEmpty() ? shell::postingElsewhereText(QString::number(number)) : state;
  } catch (const shell::DbError&) {
    return {};
  }
}

// Another desk wrote the ledger of goods this posting writes (a sale of
// them, say) while it ran: the busy goods, not the document, are named.
QString goodsBusyText(qint64 number, const QString& goods) {
  return kNotPostedText + u'\n' +
         (goods.isEmpty() ? QStringLiteral("Остатки тех же товаров")
                          : QStringLiteral("Остаток товара с кодом %1").arg(goods)) +
         QStringLiteral(
             " в это же время изменило другое рабочее место (продажа или другой документ с этим товаром). Здесь "
             "ничего не записано: ревизия № %1 сохранена непроведённой. Проведите её ещё раз.")
             .arg(number);
}

QString countOverLimitText(const StocktakingDocument& document, int index) {
  const StocktakingLine& line = document.lines[static_cast<std::size_t>(index)];
  return QStringLiteral("Error-%1: количество в строке %2 (%3) должно быть меньше %4.")
      .arg(line.counted.toString())
      .arg(line.ns)
      .arg(line.name.trimmed())
      .arg(kCountLimit);
}

// The first save's writes; the number taken is returned.
qint64 writeFirstSave(shell::Db& db, const StocktakingDocument& document) {
  const StocktakingHeader& h = document.header;
  const qint64 number = db.idCounter(QStringLiteral("GEN_TINV_ID"));
  db.exec(QStringLiteral("insert into TINV (FID, FDATE, FTIME, FFIRM, FSKLAD, FOSN, FAVTOR, FSUMD, FSUMR, FSUMZ, FREG) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
          {number, h.date, h.time, h.firm, h.warehouse, h.basis.left(40), h.author.left(40),
           roundedToCents(h.sumDifference).toVariant(), roundedToCents(h.sumRetail).toVariant(),
           h.sumPurchase.toVariant()});
  for (const StocktakingLine& line : document.lines) insertLine(db, number, line, withoutFirstMark(line.name));
  return number;
}

// A later save: the header while unposted, the lines kept, added and removed.
// An empty text when written, else why not.
QString writeLaterSave(shell::Db& db, const StocktakingDocument& document, const QDate& date, const QTime& time) {
  const StocktakingHeader& h = document.header;
  const int updated =
      db.exec(QStringLiteral("update TINV set FSKLAD = ?, FFIRM = ?, FSUMD = ?, FSUMR = ?, FSUMZ = ?, FREG = 0, "
                             "FAVTOR = ?, FDATE = ?, FTIME = ? where FID = ? and coalesce(FREG, 0) = 0"),
              {h.warehouse, h.firm, roundedToCents(h.sumDifference).toVariant(),
               roundedToCents(h.sumRetail).toVariant(), h.sumPurchase.toVariant(), h.author.left(40), date, time, h.id})
          .numRowsAffected();
  if (updated == 0) return headerStateText(db, h.id);

  QSet<qint64> stored;
  QSqlQuery query = db.exec(QStringLiteral("select FID from TINVS where FNUMDOC = ?"), {h.id});
  while (shell::Db::next(query)) stored.insert(query.value(0).toLongLong());
  QSet<qint64> kept;
  for (const StocktakingLine& line : document.lines) {
    kept.insert(line.id);
    if (stored.contains(line.id)) {
      db.execPrepared(
          QStringLiteral("update TINVS set FKOLF = ?, FKOLD = ?, FSUMRS = ?, FSUMRD = ?, FCENAZ = ?, "
                         "FSUMZS = ? where FID = ?"),
          {line.counted.toVariant(), line.difference.toVariant(), line.retailSum.toVariant(),
           line.retailDifference.toVariant(), line.purchasePrice.toVariant(), line.purchaseSum.toVariant(), line.id});
    } else {
      insertLine(db, h.id, line, withoutFirstMark(line.name));
    }
  }
  for (qint64 id : stored)
    if (!kept.contains(id))
      db.execPrepared(QStringLiteral("delete from TINVS where FID = ? and FNUMDOC = ?"), {id, h.id});
  return {};
}

// FUP: the difference in packages, halves to even; a size of 0 or less
// (or goods missing) counts as 1.
int packagesOf(Currency difference, Currency packSize) {
  if (packSize <= Currency()) packSize = Currency::fromInt(1);
  const Currency packages = difference.divided(packSize).rounded(0, shell::Rounding::HalfEven);
  return static_cast<int>(packages.units() / Currency::kScale);
}

// A posting stopped with its reason in `refusal`.
struct Refused {};

// The counts set against the book as it is now, not as "Получить остатки"
// read it: goods sold or received since would otherwise be written off or
// added a second time. The goods that get a ledger row are locked first (no
// desk moves them until this posting commits) and their book read again
// after the lock. The lines and header are stored with those books. An empty
// text, else why the posting cannot go on.
QString setAgainstBooksNow(shell::Db& db, StocktakingDocument& document) {
  bool current = false;
  QHash<int, Currency> books = booksNow(db, document, &current);
  std::vector<std::size_t> changed = setBooks(document, books);
  if (current) {
    std::vector<LedgerRow> pairs;
    for (const StocktakingLine& line : document.lines) {
      if (line.goods == 0 || (line.difference.isZero() && !document.forAll)) continue;
      LedgerRow pair;
      pair.goods = line.goods;
      pair.warehouse = document.header.warehouse;
      pairs.push_back(pair);
    }
    lockLedgerPairs(db, pairs);
    for (const LedgerRow& pair : pairs)
      books.insert(pair.goods, currentStock(db, pair.warehouse, pair.goods).value_or(Currency()));
    for (const std::size_t i : setBooks(document, books))
      if (std::find(changed.begin(), changed.end(), i) == changed.end()) changed.push_back(i);
  }
  if (const int over = document.firstLineOverLimit(); over >= 0)
    return countOverLimitText(document, over) + u'\n' + kNotPostedText;
  for (const std::size_t i : changed) {
    const StocktakingLine& line = document.lines[i];
    db.execPrepared(QStringLiteral("update TINVS set FKOLPC = ?, FKOLD = ?, FSUMRS = ?, FSUMRD = ? where FID = ?"),
                    {line.book.toVariant(), line.difference.toVariant(), line.retailSum.toVariant(),
                     line.retailDifference.toVariant(), line.id});
  }
  if (!changed.empty()) {
    const StocktakingHeader& h = document.header;
    db.exec(QStringLiteral("update TINV set FSUMD = ?, FSUMR = ?, FSUMZ = ? where FID = ?"),
            {roundedToCents(h.sumDifference).toVariant(), roundedToCents(h.sumRetail).toVariant(),
             h.sumPurchase.toVariant(), h.id});
  }
  return {};
}

}  // namespace

StocktakingOutcome SaveInv(const StocktakingContext& context, StocktakingDocument& document) {
  shell::Session& session = context.session();
  if (session.inv_posted) {
    context.tell(kPostedBeforeText);
    return StocktakingOutcome::Refused;
  }
  document.Itogo();
  if (const int over = document.firstLineOverLimit(); over >= 0) {
    context.tell(countOverLimitText(document, over) + u'\n' + kNotSavedText);
    return StocktakingOutcome::Refused;
  }
  shell::Db& db = context.db();
  QString refusal;
  QString failure;
  qint64 number = document.header.id;
  const QDate today = QDate::currentDate();
  const QTime now = QTime::currentTime();
  try {
    shell::PostingUnit unit(db);
    if (!session.inv_saved) {
      number = writeFirstSave(db, document);
    } else {
      refusal = writeLaterSave(db, document, today, now);
    }
    if (refusal.isEmpty()) unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  } catch (const shell::DbError& error) {
    failure = error.text();
    // A stored list another desk saved or posted meanwhile.
    if (error.isUpdateConflict() && session.inv_saved) refusal = conflictText(db, number);
  }
  // Told only now: no message waits while the unit is open.
  if (!refusal.isEmpty()) {
    context.tell(refusal);
    return StocktakingOutcome::Refused;
  }
  if (!failure.isEmpty()) {
    context.tell(kNotSavedText + u'\n' + failure);
    return StocktakingOutcome::Failed;
  }
  if (!session.inv_saved) {
    document.header.id = number;
    for (StocktakingLine& line : document.lines) line.name = withoutFirstMark(line.name);
  } else {
    document.header.date = today;
    document.header.time = now;
  }
  session.inv_saved = true;
  context.tell(kSavedText);
  return StocktakingOutcome::Done;
}

std::vector<LedgerRow> stocktakingLedgerRows(shell::Db& db, qint64 number, int warehouse, const QString& firmCode,
                                             bool forAll, const QDate& date, const QTime& time, QStringList* skipped) {
  std::vector<LedgerRow> rows;
  QSqlQuery query =
      db.exec(QStringLiteral("select s.FNS, s.FTOVAR, s.FKOLD, s.FCENAZ, s.FCENAR, s.FSUMRD, n.FKOLUP from TINVS s "
                             "left join TNOMENKL n on n.FID = s.FTOVAR where s.FNUMDOC = ? order by s.FID"),
              {number});
  while (shell::Db::next(query)) {
    const int ns = query.value(0).toInt();
    const int goods = query.value(1).toInt();
    const Currency difference = Currency::fromVariant(query.value(2));
    if (difference.isZero() && !forAll) continue;
    if (goods == 0) {
      // A balance row whose goods left the catalogue: no ledger row can
      // name it, so it is listed instead of posted as goods 0.
      if (skipped) *skipped << QString::number(ns);
      continue;
    }
    LedgerRow row;
    row.number = QString::number(number);
    row.date = date;
    row.time = time;
    row.goods = goods;
    row.quantity = difference < Currency() ? -difference : difference;
    row.purchasePrice = Currency::fromVariant(query.value(3));
    row.retailPrice = Currency::fromVariant(query.value(4));
    row.retailSum = Currency::fromVariant(query.value(5));
    if (!difference.isZero()) {
      row.packages = packagesOf(difference, Currency::fromVariant(query.value(6)));
      row.purchaseSum = difference.multiplied(row.purchasePrice).rounded(2, shell::Rounding::HalfEven);
    }
    row.line = ns;
    row.warehouse = warehouse;
    row.firmCode = firmCode.trimmed();
    row.direction = difference > Currency()   ? Direction::In
                    : difference < Currency() ? Direction::Out
                                              : Direction::None;
    row.document = LedgerDocument::Stocktaking;
    rows.push_back(row);
  }
  return rows;
}

StocktakingOutcome ProvedInv(const StocktakingContext& context, StocktakingDocument& document) {
  shell::Session& session = context.session();
  if (session.inv_posted) {
    context.tell(kPostedBeforeText);
    return StocktakingOutcome::Refused;
  }
  if (!session.inv_saved || document.header.id == 0) {
    context.tell(kNotPostedText + QStringLiteral("\nРевизия не сохранена."));
    return StocktakingOutcome::Refused;
  }
  if (const int over = document.firstLineOverLimit(); over >= 0) {
    context.tell(countOverLimitText(document, over) + u'\n' + kNotPostedText);
    return StocktakingOutcome::Refused;
  }
  shell::Db& db = context.db();
  const qint64 number = document.header.id;
  QString refusal;
  QString failure;
  bool conflict = false;
  bool marked = false;  // the header is this transaction's: a conflict after it is over goods
  QString busyGoods;
  QStringList skipped;
  StocktakingDocument posted = document;
  try {
    shell::PostingUnit unit(db);
    marked = db.exec(QStringLiteral("update TINV set FREG = 1 where FID = ? and coalesce(FREG, 0) = 0"), {number})
                 .numRowsAffected() > 0;
    if (!marked) {
      refusal = headerStateText(db, number);
      if (refusal.isEmpty()) refusal = kNotPostedText;
    } else {
      shell::drillPoint("stocktaking-marked");
      QSqlQuery clock = db.exec(QStringLiteral("select current_date, current_time from RDB$DATABASE"));
      shell::Db::next(clock);
      const QDate date = clock.value(0).toDate();
      const QTime time = clock.value(1).toTime();
      refusal = setAgainstBooksNow(db, posted);
      if (!refusal.isEmpty()) throw Refused();
      writeLedgerRows(db, stocktakingLedgerRows(db, number, document.header.warehouse, document.header.firmCode,
                                                document.forAll, date, time, &skipped));
      shell::drillPoint("stocktaking-ledger-written");
      shell::drillPoint("stocktaking-before-commit");
      unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
      shell::drillPoint("stocktaking-committed");
    }
  } catch (const Refused&) {
    // Told below; the unit took everything back.
  } catch (const LedgerRowFailed& failed) {
    failure = QStringLiteral("Ошибка в запросе к БД, код товара %1: %2").arg(failed.goods(), failed.error().text());
    conflict = failed.error().isUpdateConflict();
    busyGoods = failed.goods();
  } catch (const shell::DbError& error) {
    failure = error.text();
    conflict = error.isUpdateConflict();
  }
  if (conflict) {
    // Another desk posted it, or is posting it, or wrote the same goods:
    // nothing was written here.
    if (const QString text = marked ? goodsBusyText(number, busyGoods) : conflictText(db, number); !text.isEmpty()) {
      context.tell(text);
      return StocktakingOutcome::Refused;
    }
  }
  if (!refusal.isEmpty()) {
    context.tell(refusal);
    return StocktakingOutcome::Refused;
  }
  if (!failure.isEmpty()) {
    context.tell(kNotPostedText + u'\n' + failure);
    return StocktakingOutcome::Failed;
  }
  document = std::move(posted);
  session.inv_posted = true;
  if (!skipped.isEmpty())
    context.tell(QStringLiteral("Строки без товара в номенклатуре не проведены (N стр.): ") +
                 skipped.join(QStringLiteral(", ")));
  context.tell(kPostedText);
  return StocktakingOutcome::Done;
}

StocktakingOutcome postCommand(const StocktakingContext& context, StocktakingDocument& document,
                               const std::function<void()>& afterAttempt) {
  if (!context.question(kBackupCaption, kBackupQuestion)) return StocktakingOutcome::Refused;
  if (context.session().inv_posted) {
    context.tell(kPostedBeforeText);
    if (afterAttempt) afterAttempt();
    return StocktakingOutcome::Refused;
  }
  // Goods that moved since the fill are named before anything is written:
  // the posting sets the counts against the book as it is then.
  std::vector<MovedGoods> moved;
  try {
    moved = movedSinceFill(context.db(), document, booksNow(context.db(), document));
  } catch (const shell::DbError&) {
    // The posting reads the books again and tells what stops it.
  }
  if (!moved.empty() && !context.question(kMovedCaption, movedGoodsQuestion(moved))) {
    if (afterAttempt) afterAttempt();
    return StocktakingOutcome::Refused;
  }
  // Saved every time, so that the rows posted are the lines stored.
  StocktakingOutcome outcome = SaveInv(context, document);
  if (outcome == StocktakingOutcome::Done) {
    shell::drillPoint("stocktaking-saved");
    outcome = ProvedInv(context, document);
  }
  if (afterAttempt) afterAttempt();
  if (outcome == StocktakingOutcome::Done) context.tell(kRestartText);
  return outcome;
}

}  // namespace stock
