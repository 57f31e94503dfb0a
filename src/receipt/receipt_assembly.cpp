/*
 * Posts a receipt as an assembly: its lines go to the stock ledger, and one new product, priced
 * from the receipt's totals, enters the same warehouse. sborka2 first checks and saves the
 * receipt, asks the operator for the product's name and quantity and builds its goods card in
 * memory. It then hands the database work to runPosting as one attempt, in which each step relies
 * on those before it. Failures inside are recorded in the PostingAttempt, and settleRun decides
 * from the run whether the posting succeeded.
 */
#include "receipt/receipt_assembly.h"

#include "catalog/ean13.h"
#include "catalog/goods_record.h"
#include "catalog/goods_saving.h"
#include "receipt/receipt_lines.h"
#include "shell/db.h"
#include "shell/drill_points.h"

namespace receipt {

namespace {

// The goods group under which the assembled product's card is filed.
constexpr int kAssemblyGroup = 2;

// Qt binds a null QString as SQL NULL; this keeps such a text column at an empty string instead.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// The card's columns as the card's own save writes a new item.
QVariant cardValue(const catalog::GoodsRecord& g, const QString& column) {
  // Maps a column name to the record member that fills it, built once on first use. A column added
  // to the card's save needs an entry here as well, or its value will be missing from the insert.
  static const QHash<QString, std::function<QVariant(const catalog::GoodsRecord&)>> values = {
      {QStringLiteral("FID"), [](const auto& r) { return QVariant(r.FID); }},
      {QStringLiteral("FKOD"), [](const auto& r) { return text(r.FKOD); }},
      {QStringLiteral("FGROUP"), [](const auto& r) { return QVariant(r.FGROUP); }},
      {QStringLiteral("FDESCR"), [](const auto& r) { return text(r.FDESCR); }},
      {QStringLiteral("FIZM"), [](const auto& r) { return text(r.FIZM); }},
      {QStringLiteral("FKOLUP"), [](const auto& r) { return r.FKOLUP.toVariant(); }},
      {QStringLiteral("FDATAV"), [](const auto& r) { return text(r.FDATAV); }},
      {QStringLiteral("FSTRANA"), [](const auto& r) { return text(r.FSTRANA); }},
      {QStringLiteral("FSHKOD"), [](const auto& r) { return text(r.FSHKOD); }},
      {QStringLiteral("FIZGOT"), [](const auto& r) { return text(r.FIZGOT); }},
      {QStringLiteral("FSROK"), [](const auto& r) { return text(r.FSROK); }},
      {QStringLiteral("FCENAR"), [](const auto& r) { return r.FCENAR.toVariant(); }},
      {QStringLiteral("FCENAZ"), [](const auto& r) { return r.FCENAZ.toVariant(); }},
      {QStringLiteral("FUD"), [](const auto& r) { return QVariant(r.FUD); }},
      {QStringLiteral("FSHKOD2"), [](const auto& r) { return text(r.FSHKOD2); }},
      {QStringLiteral("FSKLAD"), [](const auto& r) { return QVariant(r.FSKLAD); }},
      {QStringLiteral("FSKIDKA"), [](const auto& r) { return r.FSKIDKA.toVariant(); }},
      {QStringLiteral("FMINOST"), [](const auto& r) { return r.FMINOST.toVariant(); }},
      {QStringLiteral("FEMK"), [](const auto& r) { return r.FEMK.toVariant(); }},
      {QStringLiteral("FCOMMENT"), [](const auto& r) { return text(r.FCOMMENT); }},
      {QStringLiteral("FDEL"), [](const auto& r) { return QVariant(r.FDEL); }},
      {QStringLiteral("FCENAO"), [](const auto& r) { return r.FCENAO.toVariant(); }},
      {QStringLiteral("FWEBDESCR"), [](const auto& r) { return text(r.FWEBDESCR); }},
      {QStringLiteral("FIDIM"),
       [](const auto& r) { return r.FIDIM ? QVariant(*r.FIDIM) : QVariant(QMetaType::fromType<int>()); }},
      {QStringLiteral("FSTATUS"), [](const auto& r) { return text(r.FSTATUS); }},
  };
  const auto found = values.constFind(column);
  // An unknown column gives an invalid QVariant, which is bound as NULL and raises no error here.
  return found == values.constEnd() ? QVariant() : (*found)(g);
}

}  // namespace

// Names, markers and values grow from the same column list, so they stay in step. The column names
// become part of the statement's text, while the values are bound.
void insertGoodsCard(shell::Db& db, const catalog::GoodsBuild& build) {
  QStringList markers;
  QVariantList values;
  for (const QString& column : build.columns) {
    markers << QStringLiteral("?");
    values << cardValue(build.record, column);
  }
  db.exec(QStringLiteral("insert into TNOMENKL (%1) values (%2)")
              .arg(build.columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", "))),
          values);
}

// `product` is a copy that the caller has filled with number, date, goods, quantity and warehouse;
// prices, sums and direction are set here. On failure the reason is left in `attempt` and the
// result is false.
bool writeProductInflow(const ReceiptContext& context, shell::Db& db, stock::LedgerRow product,
                        const catalog::GoodsBuild& build, PostingAttempt& attempt) {
  product.packages = 1;
  product.purchasePrice = build.record.FCENAZ;
  product.retailPrice = build.record.FCENAR;
  // A price within the limit can still pass it once multiplied by the quantity, so both sums are
  // checked before the ledger is touched.
  const std::optional<Currency> purchaseSum = product.purchasePrice.checkedProduct(product.quantity, 2);
  const std::optional<Currency> retailSum = product.retailPrice.checkedProduct(product.quantity, 2);
  if (!purchaseSum || !retailSum) {
    attempt.fail(QStringLiteral("Сумма сборного товара больше допустимого ") + Currency::limit().toString());
    return false;
  }
  product.purchaseSum = *purchaseSum;
  product.retailSum = *retailSum;
  product.line = 1;
  product.direction = stock::Direction::In;
  product.document = stock::LedgerDocument::Receipt;
  try {
    stock::writeLedgerRows(db, {product});
  } catch (const stock::LedgerRowFailed& failed) {
    attempt.fail(context.mess(50) + QStringLiteral(" (товар ") + failed.goods() + u')', &failed.error());
    return false;
  }
  return true;
}

PostingResult sborka2(const ReceiptContext& context, ReceiptDocument& document, const AssemblyDialogs& dialogs,
                      const AssemblyCard& card, const PostingHooks& hooks) {
  PostingResult result;
  // Declining the question returns the result as it was constructed, without a message.
  if (!context.question({context.mess(23), context.mess(22)})) return result;
  if (document.doc_posted) {
    context.tell(context.mess(21));
    return result;
  }
  // The totals worked out here later become the product's prices, so this must come before the
  // card fields are filled.
  try {
    Itogo(context, document);
  } catch (const shell::DbError&) {
    // The side labels only; the sums were worked out.
  }
  if (document.ed_post.trimmed().isEmpty() || document.ed_firm.trimmed().isEmpty()) {
    context.tell(context.mess(20));
    return result;
  }
  if (refuseZeroQuantity(context, document, result)) return result;
  // Set before the save, so that the receipt is stored as an assembly.
  document.cbx_s_p = Assembly;
  if (!saveForPosting(context, document, result)) return result;
  const QString number = result.number;
  // Used once the receipt has been saved: stopping here leaves it saved but not posted, and the
  // result still carries its number.
  const auto cancelled = [&](const QString& text) {
    result.status = PostingStatus::Failed;
    result.reason = text;
    context.tell(text);
    return result;
  };

  // The product's key and the operator's answers come before the posting
  // unit: no box waits for the operator while it is open.
  int key = 0;
  try {
    key = catalog::nextGoodsKey(context.db());
  } catch (const shell::DbError& error) {
    return cancelled(context.mess(29) + QStringLiteral(": ") + error.text());
  }
  // Without an input dialog the answer is empty, which the callers treat like a cancelled box.
  const auto ask = [&](const QString& caption, const QString& prompt, const QString& proposed) {
    return dialogs.input ? dialogs.input(caption, prompt, proposed) : std::nullopt;
  };
  const std::optional<QString> name =
      ask(context.mess(25), context.mess(26) + QString::number(key) + context.mess(27), QString());
  // A missing answer cancels here; whatever text was typed goes on to buildGoodsRecord.
  if (!name) return cancelled(context.mess(29));
  const std::optional<QString> quantityText = ask(context.mess(65), context.mess(66), QStringLiteral("1"));
  if (!quantityText) return cancelled(context.mess(29));
  bool whole = false;
  const int quantity = quantityText->trimmed().toInt(&whole);
  // "3" passes, also with blanks around it; "0", "-1", "2.5" and an empty answer are refused.
  if (!whole || quantity <= 0)
    return cancelled(QStringLiteral("Количество - ") + quantityText->trimmed() +
                     QStringLiteral(": нужно целое число больше нуля. ") + context.mess(29));

  catalog::GoodsCardFields fields;
  fields.FDESCR = *name;
  fields.FCENAZ = document.ed_itog_z;
  fields.FCENAR = document.ed_itog_r;
  fields.FIZM = card.unit;
  fields.FKOLUP = QStringLiteral("1");
  // If no barcode can be formed from the key, the card gets an empty one and the assembly goes on.
  fields.FSHKOD = catalog::internalBarcode(QString::number(key)).value_or(QString());
  fields.FIZGOT = fields.FSTRANA = fields.FDATAV = QStringLiteral(" ");
  // The receipt's number serves as the product's series, which ties the item to the receipt that
  // made it.
  fields.FSROK = number;
  catalog::GoodsSaveContext cardContext;
  cardContext.isNew = true;
  cardContext.fid = key;
  cardContext.groupFid = kAssemblyGroup;
  cardContext.skladFid = card.warehouse;
  // Built before the posting starts, so a card that is refused costs no database work.
  const catalog::GoodsBuild build = catalog::buildGoodsRecord(fields, cardContext, {});
  if (!build.ok) return cancelled(build.error);

  const PostingRun run = runPosting(context, hooks, [&](PostingAttempt& attempt) {
    shell::Db& db = context.db();
    try {
      // The rows are locked before the stock is read, so that the amounts checked below are still
      // true when the ledger is written.
      lockMovedRows(db, number, {document.warehouse}, false);
    } catch (const shell::DbError& error) {
      return attempt.fail(QStringLiteral("Остатки этих товаров изменены другим рабочим местом."), &error);
    }
    try {
      // A non-empty answer is itself the reason for refusal and stops the attempt before any
      // ledger row is written.
      const QString elsewhere = markJournalPosted(db, number);
      if (!elsewhere.isEmpty()) return attempt.fail(elsewhere);
    } catch (const shell::DbError& error) {
      return attempt.fail(context.mess(6), &error);
    }
    std::vector<stock::LedgerRow> rows;
    try {
      // The check runs just when the stop_ost setting is on, and before the ledger rows change the
      // stock. stockShort sets this refusal apart from a database failure.
      if (context.settings().stop_ost && !missingStock(db, number, document.warehouse).isEmpty()) {
        attempt.stockShort = true;
        return attempt.fail(context.mess(63));
      }
      rows = receiptLedgerRows(db, number, Assembly, 0, QTime::currentTime());
      stock::writeLedgerRows(db, rows);
      shell::drillPoint("receipt-ledger-written");
    } catch (const stock::LedgerRowFailed& failed) {
      return attempt.fail(context.mess(50) + QStringLiteral(" (товар ") + failed.goods() + u')', &failed.error());
    } catch (const shell::DbError& error) {
      return attempt.fail(context.mess(50), &error);
    }
    try {
      // The card goes in before the ledger row that carries its key.
      insertGoodsCard(db, build);
    } catch (const shell::DbError& error) {
      return attempt.fail(QStringLiteral("Карточка сборного товара не записана: ") + error.text(), &error);
    }
    // The product enters the receipt's warehouse at the card's prices.
    stock::LedgerRow product;
    product.number = number;
    // Taking the date from the first ledger row keeps the product on the same day as its parts;
    // today's date serves when there are no rows.
    product.date = rows.empty() ? QDate::currentDate() : rows.front().date;
    product.time = QTime::currentTime();
    product.goods = key;
    product.quantity = Currency::fromInt(quantity);
    product.warehouse = document.warehouse;
    product.firmCode = document.ownFirmCode();
    // This is the last step, so the returned bool is not needed: a failure is already recorded in
    // `attempt`.
    writeProductInflow(context, db, product, build, attempt);
  });
  // `result` is passed in to be filled, so on failure it can be returned as it is, and the window
  // stays open.
  if (!settleRun(context, document, run, result)) return result;
  context.tell(context.mess(28));
  if (hooks.closeWindow) hooks.closeWindow();
  return result;
}

}  // namespace receipt
