#include "sale/sale_saving.h"

#include "fiscal/pending_receipt.h"
#include "fiscal/receipt_fate.h"
#include "sale/line_figures.h"
#include "sale/sale_desk.h"
#include "sale/sale_posting.h"
#include "sale/sales_journal.h"
#include "shell/db.h"
#include "shell/posting_unit.h"

#include <QDate>
#include <QTime>
#include <limits>

namespace sale {

namespace {

// The scanned codes joined by ";", as many whole codes as FSHKOD holds: a
// code cut in the middle would match no barcode when the line is read back.
QString codesFitting(const QString& codes, int width) {
  const QString text = codes.trimmed();
  if (text.size() <= width) return text;
  QString kept;
  for (const QString& code : text.split(u';')) {
    const QString next = kept.isEmpty() ? code : kept + u';' + code;
    if (next.size() > width) break;
    kept = next;
  }
  return kept.isEmpty() ? text.left(width) : kept;
}

int wholeNumber(Currency value) { return static_cast<int>(value.rounded(0).units() / Currency::kScale); }

// The goods key of a line as FTOVAR and FKOD take it: blank is goods 0 with
// an empty code; anything else must be a number that fits FKOD, or the line
// would be stored under another goods' code.
struct LineGoods {
  int key = 0;
  QString code;
};

LineGoods lineGoods(const SaleDocument& document, int row) {
  const QString text = document.cell(row, ColGoods).trimmed();
  if (text.isEmpty()) return {};
  bool ok = false;
  const int key = text.toInt(&ok);
  if (!ok || key < 0 || text.size() > sale_width::FKOD)
    throw SaveRefused(
        QStringLiteral("Строка %1: код товара \"%2\" не помещается в документ (нужно целое число от 0 до %3)")
            .arg(row)
            .arg(text)
            .arg(std::numeric_limits<int>::max()),
        row);
  return {key, text};
}

QString notPostedAgain(const QString& number, std::optional<int> state) {
  return changedElsewhereText(number, state) + QStringLiteral(" Повторно она не сохраняется и не проводится.");
}

// What the replaced sale's journal row holds now, when its update met
// another desk's change; empty for any other failure.
QString replacedSaleGone(shell::Db& db, const shell::DbError& error, const QString& replaced) {
  if (!error.isUpdateConflict() || replaced.trimmed().isEmpty()) return {};
  try {
    const QVariant state =
        db.scalar(QStringLiteral("select max(FREG1) from TJRASCHOD where FNUMDOC = ?"), {replaced.trimmed()});
    if (state.isValid() && !state.isNull() && state.toInt() == 0) return {};
    return notPostedAgain(replaced, state.isNull() ? std::nullopt : std::optional<int>(state.toInt()));
  } catch (const shell::DbError&) {
    return {};
  }
}

// The pending-receipt note moved to the document that replaces the one it
// names, before the save's commit: stopped after the commit, the next start
// finds the receipt with the document that stands; stopped before it, the
// note's new number is in no journal row, and the replaced document it keeps
// stands still. A note that cannot be written leaves the receipt with the
// journal row alone (written with this save).
void moveReceiptNote(const SaleContext& context, const fiscal::Devices& devices, const QString& replaced,
                     const QString& number) {
  std::optional<fiscal::PendingReceipt> note = fiscal::readPendingReceipt(devices);
  if (!note) return;
  note->number = number;
  note->replaces = replaced;
  if (const QString failure = fiscal::writePendingReceipt(devices, *note); !failure.isEmpty())
    context.services.logs.WriteLog(
        shell::logTimeStamp(),
        QStringLiteral("Не перенесена отметка о чеке ККМ продажи № ") + replaced + QStringLiteral(": ") + failure);
}

}  // namespace

void replaceUnpostedSale(shell::Db& db, const QString& number) {
  const int marked =
      db.exec(QStringLiteral("update TJRASCHOD set FUD = 1, FREG1 = 2 where FNUMDOC = ? and FREG1 = 0"), {number})
          .numRowsAffected();
  if (marked > 0) return;
  const QVariant state = db.scalar(QStringLiteral("select max(FREG1) from TJRASCHOD where FNUMDOC = ?"), {number});
  throw SaveRefused(notPostedAgain(number, state.isNull() ? std::nullopt : std::optional<int>(state.toInt())));
}

std::vector<Reservation> findReservations(shell::Db& db, const SaleDocument& document) {
  std::vector<Reservation> found;
  // The document being saved again holds its own goods: it reserves nothing
  // against itself.
  shell::PreparedQuery query = db.execPrepared(
      QStringLiteral(
          "select a.FTOVAR, a.FDESCR, a.FNUMDOC, a.FKOL from TDDRASCHOD a join TJRASCHOD b on a.FNUMDOC = b.FNUMDOC "
          "where b.FREG1 = 0 and a.FNUMDOC is distinct from ?"),
      {document.e_numdoc.trimmed()});
  while (query.next()) {
    const QString goods = query.value(0).toString();
    for (int row = 1; row < document.rowCount(); ++row) {
      if (document.cell(row, ColGoods).trimmed() != goods) continue;
      found.push_back({goods, query.value(1).toString().trimmed(), query.value(2).toString().trimmed(),
                       Currency::fromVariant(query.value(3))});
    }
  }
  return found;
}

QString reservationMessage(const SaleContext& context, const Reservation& reservation) {
  return QStringLiteral("Проверьте журнал продаж, удалите непроведенную продажу. ") + reservation.goods +
         QStringLiteral(" - ") + reservation.name + u'-' + context.mess(3, 66) + QStringLiteral(" - ") +
         reservation.number + context.mess(3, 67) + QStringLiteral(" = ") + reservation.quantity.toString();
}

QString storedBasis(const QString& e_osn, bool generated, const QString& e_numdoc) {
  // The generated text ends "-<old number>-"; what is kept of it is the old number after its dash.
  const QString basis = generated ? u'-' + e_numdoc.trimmed() : e_osn;
  return basis.left(sale_width::FOSN);
}

WrittenSale writeSaleDocument(const SaleContext& context, const SaleDocument& document, const QString& basis) {
  shell::Db& db = context.db();

  // Everything that can be refused is checked before the first key is read.
  int faultyRow = 0;
  if (const QString problem = documentFiguresProblem(document, &faultyRow); !problem.isEmpty())
    throw SaveRefused(problem, faultyRow);
  std::vector<LineGoods> goods;
  for (int row = 1; row < document.rowCount(); ++row) goods.push_back(lineGoods(document, row));
  bool warehouseOk = false;
  const int warehouse = document.warehouseKey().toInt(&warehouseOk);
  if (!warehouseOk) throw SaveRefused(QStringLiteral("Не задан склад продажи"));
  QVariant typedDate;
  if (!document.e_date.trimmed().isEmpty()) {
    typedDate = shell::sqlDate(document.e_date);
    if (typedDate.isNull()) throw SaveRefused(QStringLiteral("Неверная дата документа: ") + document.e_date);
  }

  WrittenSale written;
  written.key = db.idCounter(QStringLiteral("GEN_TDRASCHOD_ID"));
  written.number = QString::number(written.key);
  if (written.number.size() > sale_width::FNUMDOC)
    throw SaveRefused(QStringLiteral("Номер документа ") + written.number + QStringLiteral(" длиннее 9 знаков"));

  const QString lineSql = QStringLiteral(
      "insert into TDDRASCHOD (FID, FNUMDOC, FSHKOD, FTOVAR, FKOD, FDESCR, FKOL, FIZM, FKOLUP, FCENAR, FCENAZ, "
      "FSUMZS, FSUMRS, FUP, FNS, FSKIDKAD, FMARKA) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (int row = 1; row < document.rowCount(); ++row) {
    const LineGoods& line = goods.at(static_cast<size_t>(row - 1));
    const Currency costSum = document.amount(row, ColCostSum);
    const Currency retailSum = document.amount(row, ColSum);
    const Currency discount = document.amount(row, ColDiscount);
    const QString marking = document.cell(row, ColMarking).trimmed();
    const qint64 lineKey = db.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID"));
    db.execPrepared(
        lineSql,
        {lineKey, written.number, codesFitting(document.cell(row, ColCodes), sale_width::FSHKOD), line.key, line.code,
         document.cell(row, ColName).trimmed().left(sale_width::FDESCR), document.amount(row, ColQuantity).toVariant(),
         document.cell(row, ColUnit).left(sale_width::FIZM), document.amount(row, ColPackSize).toVariant(),
         document.amount(row, ColPrice).toVariant(), document.amount(row, ColCost).toVariant(), costSum.toVariant(),
         retailSum.toVariant(), wholeNumber(document.amount(row, ColPacks)),
         wholeNumber(document.amount(row, ColNumber)), discount.toVariant(),
         marking.isEmpty() ? QStringLiteral("is not set") : marking.left(sale_width::FMARKA)});
    written.cost += costSum;
    written.retail += retailSum;
    written.discount += discount;
  }
  if (context.settings().okrug_rub) written.retail = Currency::fromInt(written.retail.units() / Currency::kScale);

  const QString firm = document.firmCode().left(sale_width::FIRM);
  const QString buyer = document.buyerCode().left(sale_width::FIRM);
  QVariantList header = {written.key, written.number, written.cost.toVariant(), written.retail.toVariant()};
  QString dateValue = QStringLiteral("current_date");
  if (typedDate.isValid()) {
    dateValue = QStringLiteral("?");
    header.append(typedDate);
  }
  // The seller's log-in, as the seller field shows it: the sales-by-seller
  // report finds the documents by it.
  const QString seller = sellerName(context.services.session.user_name.trimmed()).left(sale_width::FAVTOR);
  header << buyer << warehouse << basis.left(sale_width::FOSN) << seller << firm;
  db.execPrepared(
      QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FPORDER, "
                     "FOSN, FAVTOR, FPFIRM, FUD) values (?, ?, ?, ?, %1, current_time, ?, ?, 0, ?, ?, ?, 0)")
          .arg(dateValue),
      header);

  const qint64 journalKey = db.idCounter(QStringLiteral("GEN_TJRASCHOD_ID"));
  db.execPrepared(
      QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FUD, FREG1, FREG2, FREG3, "
                     "FREG4, FPFIRM, FSKLAD) values (?, ?, ?, ?, ?, ?, 0, 0, ?, 0, 0, ?, ?)"),
      {journalKey, written.number, written.cost.toVariant(), written.retail.toVariant(),
       typedDate.isValid() ? typedDate : QVariant(QDate::currentDate()), QTime::currentTime(),
       document.isReturn() ? 1 : 0, firm, warehouse});
  return written;
}

SaveOutcome saveSale(const SaleContext& context, SaleDocument& document, const fiscal::Devices* receiptNote) {
  SaveOutcome outcome;
  auto finish = [&document] {
    document.clearLines();
    document.journalView = false;
    document.saved = false;
  };

  if (document.journalView) {
    context.tell(context.mess(3, 17));
    finish();
    return outcome;
  }
  if (document.isEmpty()) {
    context.tell(context.mess(3, 35));
    finish();
    return outcome;
  }

  const QString typedBasis = document.e_osn;
  const auto refuse = [&](const QString& text) {
    document.e_osn = typedBasis;
    context.tell(text);
    document.post_error += u' ' + text + u';';
    outcome.status = SaveStatus::Failed;
    outcome.detail = text;
    return outcome;
  };
  try {
    const shell::Settings& settings = context.settings();
    if (settings.otl && !settings.auto_del_np) {
      const std::vector<Reservation> reserved = findReservations(context.db(), document);
      for (const Reservation& reservation : reserved) context.tell(reservationMessage(context, reservation));
      if (!reserved.empty()) {
        if (!context.question(context.mess(3, 68))) {
          document.post_error = context.mess(44, 1);
          outcome.status = SaveStatus::Declined;
          return outcome;
        }
        document.post_error.clear();
      }
    }

    const bool generated = document.e_osn.isEmpty();
    if (generated) document.e_osn = context.mess(3, 19) + u'-' + document.e_numdoc + u'-';

    shell::PostingUnit unit(context.db());
    // The replaced document leaves the journal only with its successor
    // written (both in this unit or neither), and only while it is still
    // unposted: another desk may have posted it since it was reopened here.
    const QString replaced = document.e_numdoc.trimmed();
    if (!replaced.isEmpty()) replaceUnpostedSale(context.db(), replaced);
    const WrittenSale written =
        writeSaleDocument(context, document, storedBasis(document.e_osn, generated, document.e_numdoc));
    if (!replaced.isEmpty()) {
      // A receipt printed for the replaced document is this one's: the new
      // row keeps its number, so that no posting of it prints a second one.
      // So does the cashier's word on the tape, where the register could not tell.
      context.db().exec(QStringLiteral("update TJRASCHOD set FNUMFR = (select R.FNUMFR from TJRASCHOD R where "
                                       "R.FNUMDOC = ?), FTAPE = (select R.FTAPE from TJRASCHOD R where R.FNUMDOC = ?) "
                                       "where FNUMDOC = ?"),
                        {replaced, replaced, written.number});
      if (const QString noted = receiptNote ? fiscal::notedReceiptOf(*receiptNote, replaced) : QString();
          !noted.isEmpty()) {
        context.db().exec(QStringLiteral("update TJRASCHOD set FNUMFR = ? where FNUMDOC = ? and "
                                         "coalesce(trim(FNUMFR), '') = ''"),
                          {noted, written.number});
        moveReceiptNote(context, *receiptNote, replaced, written.number);
      }
    }
    unit.commit();

    document.sale_doc_id = written.key;
    document.sale_discount_total = written.discount;
    document.saved = true;
  } catch (const SaveRefused& refused) {
    // The operator is put on the line to mend.
    if (refused.row() > 0) document.currentRow = outcome.row = refused.row();
    return refuse(refused.text());
  } catch (const shell::DbError& error) {
    // Another desk changed the replaced row after this transaction began:
    // the conflict ended the transaction, and the row as it is now says what
    // became of the sale.
    if (const QString gone = replacedSaleGone(context.db(), error, document.e_numdoc); !gone.isEmpty())
      return refuse(gone);
    document.e_osn = typedBasis;
    outcome.connectionLost = error.isConnectionLost();
    if (!outcome.connectionLost)
      context.tell(QStringLiteral("error saveraschod: продажа не сохранена.\n") + unsavedSaleText() +
                   QStringLiteral("\nПричина: ") + error.text());
    document.post_error += u' ' + context.mess(44, 2) + u';';
    outcome.status = SaveStatus::Failed;
    outcome.detail = error.text();
    return outcome;
  }

  outcome.status = SaveStatus::Saved;
  finish();
  return outcome;
}

QString unsavedSaleText() {
  return QStringLiteral(
      "Ничего не записано, строки продажи остались на экране. Устраните причину и повторите; если ошибка "
      "повторяется, сообщите администратору.");
}

SaveOutcome deferSale(const SaleContext& context, SaleDocument& document, const fiscal::Devices* receiptNote) {
  const SaveOutcome outcome = saveSale(context, document, receiptNote);
  if (outcome.connectionLost)
    context.tell(shell::connectionLostText() + QStringLiteral(" Продажа не сохранена; её строки остались на экране."));
  context.tell(context.mess(3, 14));
  return outcome;
}

}  // namespace sale
