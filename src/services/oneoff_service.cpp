/*
 * Sells a single service through the cash desk, prints its receipt again on request and reads the
 * ready-made service texts from a file. Posting and reprint put the typed fields through the same
 * check, so a bad quantity or price stops either before the register or the cash book is touched.
 * Posting ties the cash order, its book row and the receipt into one posting unit, and the order's
 * key becomes the number on the receipt. The reprint relies on the caller to keep that number. In
 * a posting the order of printing and writing depends on whether the database is embedded or on a
 * server.
 */
#include "services/oneoff_service.h"

#include "fiscal/cash_book.h"
#include "fiscal/pending_receipt.h"
#include "sale/sale_posting.h"
#include "services/service_receipts.h"
#include "shell/code_pages.h"
#include "shell/db_error.h"
#include "shell/drill_points.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace services {

namespace {

using shell::Currency;

// The typed price and quantity once parsed, with their product. The amount may be used only while
// the problem text is empty, as a failed check returns with the fields half filled.
struct Checked {
  Currency price;
  int quantity = 0;
  Currency amount;
  QString problem;
};

// Stops at the first problem, quantity before price, so the operator reads one message at a time.
Checked check(const QString& priceText, const QString& quantityText) {
  Checked c;
  bool whole = false;
  c.quantity = quantityText.trimmed().toInt(&whole);
  // Text that is no whole number, such as "1.5" or an empty field, clears the flag and is refused
  // together with 0 and negative quantities.
  if (!whole || c.quantity <= 0) {
    c.problem = QStringLiteral("Количество должно быть целым числом больше 0: «%1»").arg(quantityText.trimmed());
    return c;
  }
  QString reason;
  const std::optional<Currency> price = shell::readAmount(priceText, shell::AmountRule::NotNegative, &reason);
  if (!price) {
    c.problem = QStringLiteral("Цена: ") + reason;
    return c;
  }
  c.price = *price;
  const std::optional<Currency> amount = price->checkedProduct(Currency::fromInt(c.quantity));
  // A product that could not be formed and one beyond the limit get the same message.
  if (!amount || !amount->withinLimit()) {
    c.problem = QStringLiteral("Сумма услуги больше допустимой");
    return c;
  }
  if (amount->isZero()) {
    c.problem = QStringLiteral("Сумма услуги равна 0: укажите цену");
    return c;
  }
  // One hundredth of the currency scale is a kopeck. The test is on the product and not on the
  // price, and zero has already been answered above with its own text.
  if (*amount < Currency::fromUnits(Currency::kScale / 100)) {
    c.problem = QStringLiteral("Сумма услуги %1 меньше копейки: укажите цену").arg(amount->toString());
    return c;
  }
  c.amount = *amount;
  return c;
}

}  // namespace

// The caller supplies the moment: a posting passes the time taken before its first round, which is
// also the time of the cash document, and a reprint passes the current time.
QString oneOffLogLine(const QDateTime& moment, bool reprint, const QString& number, const QString& service,
                      const QString& priceText, int quantity) {
  return moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" ---") +
         (reprint ? QStringLiteral(" C= ") : QStringLiteral(" USL = ")) + number + u',' + service + u',' + priceText +
         u',' + QString::number(quantity > 0 ? quantity : 0);
}

// Runs in three stages: the fields and names are gathered, the unit is tried in up to five rounds,
// and the result is logged and told. A refused receipt is no failure here: it is cancelled, the
// rows are still committed and the status says that the receipt is missing.
OneOffResult postOneOffService(const sale::SaleContext& context, fiscal::FiscalContext& fiscal,
                               const OneOffInput& input) {
  OneOffResult result;
  // Returns a copy of the result as it stands, so the status has to be set before the call. The
  // refusals of input leave it at NotStarted.
  const auto tell = [&](const QString& text) {
    result.message = text;
    context.tell(text);
    return result;
  };
  const QString service = input.service.trimmed();
  const QString priceText = input.priceText.trimmed();
  if (service.isEmpty()) return tell(QStringLiteral("Не указана услуга"));
  const Checked checked = check(priceText, input.quantityText);
  if (!checked.problem.isEmpty()) return tell(checked.problem);

  shell::Db& db = context.db();
  const shell::Settings& s = context.settings();
  fiscal::CashDocument cash;
  cash.direction = fiscal::CashDirection::Receipt;
  cash.amount = checked.amount;
  cash.documentKey = 0;
  cash.warehouse = 0;
  cash.firmCode = s.firm;
  cash.author = context.services.session.user_name;
  cash.typedName = input.person.trimmed();
  cash.directionWord = context.mess(6, 3);
  cash.card = input.card;
  cash.cashMarked = true;
  // True when the caller had no transaction open. Only then may this function roll back or repeat
  // a round, because otherwise it would undo the caller's own work.
  const bool fresh = !db.inTransaction();
  try {
    cash.firmName =
        db.scalar(QStringLiteral("select fshortname from tfirm where fobject = ?"), {s.firm}).toString().trimmed();
    cash.counterpartyName = mainBuyerName(db, s.pokup);
    // Of several firms with the same short name the one with the lowest key is taken; a name that
    // is not found leaves the counterparty code empty.
    const QVariant buyer = db.scalar(QStringLiteral("select first 1 fid from tfirm where fshortname = ? order by fid"),
                                     {input.buyerName.trimmed()});
    cash.counterpartyCode = buyer.isValid() ? buyer.toString() : QString();
    // The lookups may have opened a transaction. It is ended here so that the loop can begin its
    // own read committed one, which it does only when none is active.
    if (fresh && db.inTransaction()) db.rollback();
  } catch (const shell::DbError& error) {
    result.status = OneOffStatus::Failed;
    return tell(QStringLiteral("Услуга не проведена: ") + error.text());
  }

  const QDateTime now = QDateTime::currentDateTime();
  cash.date = now.date();
  // Rebuilt from hours, minutes and seconds to drop the milliseconds.
  cash.time = QTime(now.time().hour(), now.time().minute(), now.time().second());
  QString error;
  // Declared outside the loop because the decision to repeat needs to know whether the failed
  // round had already printed.
  ReceiptOutcome outcome = ReceiptOutcome::Skipped;
  // On a server the receipt prints with the order's number taken beforehand
  // and the cash book is written after it, in a transaction that waits for
  // another desk's cash and then counts it: no desk waits for this desk's
  // register.
  const bool waitsForDesks = fresh && !shell::ConnectionParams::isEmbeddedHost(db.params().hostName);
  // There the book row also waits for its balance until just after the
  // commit: the book is not held through this posting's commit.
  cash.deferBalance = waitsForDesks;
  // Leaves by break after the commit or by return after a failure. Only an update conflict is
  // repeated, and at most until the fifth round.
  for (int round = 1;; ++round) {
    bool conflict = false;
    try {
      if (waitsForDesks && !db.inTransaction()) db.beginReadCommitted(sale::kPostingLockWaitSeconds);
      shell::PostingUnit unit(db);
      if (fiscal.hooks.processEvents) fiscal.hooks.processEvents();
      if (waitsForDesks) {
        // The key is drawn before the row exists because the receipt needs its number first; the
        // same key is then handed to the cash document. A repeated round draws a new one.
        cash.orderKey = static_cast<int>(db.idCounter(QStringLiteral("GEN_TKASSAP_ID")));
        result.number = QString::number(cash.orderKey);
        outcome = printOneOffReceipt(fiscal, result.number, service, checked.price, checked.quantity);
        if (outcome == ReceiptOutcome::Refused) fiscal::cancelOpenReceipt(fiscal);
        fiscal::writeCashDocument(db, cash);
        shell::drillPoint("oneoff-cash-written");
      } else {
        // With an embedded database, or inside the caller's transaction, the row is written first
        // and its key numbers the receipt, so a failed write ends the round before anything is
        // printed.
        result.number = QString::number(fiscal::writeCashDocument(db, cash).orderKey);
        shell::drillPoint("oneoff-cash-written");
        outcome = printOneOffReceipt(fiscal, result.number, service, checked.price, checked.quantity);
        if (outcome == ReceiptOutcome::Refused) fiscal::cancelOpenReceipt(fiscal);
      }
      unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
      break;
    } catch (const shell::DbError& e) {
      conflict = e.isUpdateConflict();
      error = e.text();
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    // The unit is already gone when control gets here. A failure of this rollback is swallowed so
    // that the operator hears the error that stopped the posting.
    if (fresh && db.inTransaction()) {
      try {
        db.rollback();
      } catch (const shell::DbError&) {
      }
    }
    // A receipt on paper is not printed a second time by a repeat.
    if (conflict && fresh && round < 5 && outcome != ReceiptOutcome::Printed) continue;
    // The key belongs to rows that were not kept, so the caller must not receive it as the number
    // of a posted service.
    result.number.clear();
    result.status = OneOffStatus::Failed;
    if (outcome == ReceiptOutcome::Printed)
      error = QStringLiteral("чек ККМ напечатан, но запись в базу не удалась: ") + error;
    context.services.logs.WriteLog(shell::logTimeStamp(), QStringLiteral("Разовая услуга не проведена: ") + error);
    return tell(QStringLiteral("Услуга не проведена, ничего не записано: ") + error);
  }
  // The balance was deferred when the book row was written, so it is settled now that the commit
  // is done. A failure here is only logged, since the posting itself already stands.
  if (waitsForDesks) {
    if (const QString failure = fiscal::settleCashBookAfterCommit(db); !failure.isEmpty())
      context.services.logs.WriteLog(shell::logTimeStamp(), failure);
  }
  result.amount = checked.amount;
  result.status = OneOffStatus::Posted;
  if (outcome == ReceiptOutcome::Refused) result.status = OneOffStatus::PostedNoReceipt;
  // A log line that cannot be written is reported to the operator but does not change the status.
  if (!context.services.logs.WriteLogP(oneOffLogLine(now, false, result.number, service, priceText, checked.quantity)))
    context.tell(context.mess(3, 53));
  return tell(result.status == OneOffStatus::PostedNoReceipt
                  ? QStringLiteral("Проведено по кассе, чек не напечатан: напечатайте его кнопкой «Чек»")
                  : QStringLiteral("Проведено по кассе.Чек ККМ распечатан?"));
}

// Prints from the fields passed in and not from the stored order; only the number comes from the
// last posting. The fields are therefore checked again, as they may have changed since.
OneOffResult reprintOneOffReceipt(const sale::SaleContext& context, fiscal::FiscalContext& fiscal,
                                  const OneOffInput& input, const QString& lastNumber) {
  OneOffResult result;
  const auto tell = [&](const QString& text) {
    result.message = text;
    context.tell(text);
    return result;
  };
  if (lastNumber.trimmed().isEmpty()) return tell(QStringLiteral("Нет проведённой услуги: чек печатать не по чему"));
  const QString service = input.service.trimmed();
  const QString priceText = input.priceText.trimmed();
  const Checked checked = check(priceText, input.quantityText);
  if (!checked.problem.isEmpty()) return tell(checked.problem);
  result.number = lastNumber.trimmed();
  ReceiptOutcome outcome = ReceiptOutcome::Skipped;
  try {
    outcome = printOneOffReceipt(fiscal, result.number, service, checked.price, checked.quantity);
  } catch (const std::exception& e) {
    result.status = OneOffStatus::Failed;
    return tell(QStringLiteral("Чек не напечатан: ") + QString::fromUtf8(e.what()));
  }
  // Unlike in a posting, a refusal counts as Failed, because the receipt is the whole purpose of
  // this call.
  if (outcome == ReceiptOutcome::Refused) {
    fiscal::cancelOpenReceipt(fiscal);
    result.status = OneOffStatus::Failed;
    return result;
  }
  result.status = OneOffStatus::Posted;
  result.amount = checked.amount;
  context.services.logs.WriteLogP(
      oneOffLogLine(QDateTime::currentDateTime(), true, result.number, service, priceText, checked.quantity));
  return tell(QStringLiteral("Чек ККМ распечатан?"));
}

// One variant per line, in the file's order. Blank lines inside the file are kept.
ServiceVariants readServiceVariants(const QString& programFolder) {
  ServiceVariants variants;
  const QString path = QDir(programFolder).filePath(QStringLiteral("varusl.txt"));
  QFile file(path);
  if (!file.exists()) {
    variants.error = QStringLiteral("Не найден файл с вариантами услуг-") + QDir::toNativeSeparators(path);
    return variants;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    variants.error = QStringLiteral("Не доступен файл с вариантами услуг-") + QDir::toNativeSeparators(path);
    return variants;
  }
  const QByteArray bytes = file.readAll();
  // Stateless makes a multibyte character cut off at the end of the data an error as well, so such
  // bytes also fall through to the Windows code page.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (utf8.hasError()) text = shell::decodeWindows1251(bytes);
  // A byte order mark left in the text would become part of the first variant.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  variants.lines = text.split(u'\n');
  // Splitting "a\nb\n" gives a third, empty entry, which is dropped. An empty file splits into one
  // empty entry and so ends as an empty list.
  if (!variants.lines.isEmpty() && variants.lines.last().isEmpty()) variants.lines.removeLast();
  return variants;
}

// A key without a firm yields an invalid value, which turns into the empty string.
QString mainBuyerName(shell::Db& db, const QString& pokup) {
  return db.scalar(QStringLiteral("select fshortname from tfirm where fobject = ?"), {pokup}).toString().trimmed();
}

}  // namespace services
