#include "sale/client_cards.h"

#include "catalog/barcode_store.h"
#include "catalog/ean13.h"
#include "catalog/goods_saving.h"
#include "fiscal/cash_book.h"
#include "fiscal/cash_orders.h"
#include "shell/message_table.h"
#include "shell/posting_unit.h"

namespace sale {

namespace {

constexpr int kDocuments = 8;
constexpr int kKeySearchLength = 7;  // shorter texts are client keys
constexpr int kCardCodeLength = 13;  // EAN-13
constexpr int kCodeBodyLength = 12;

const QString kColumns = QStringLiteral(
    "fid, fobject, fshortname, fshkod, fskidka, fud, fskidkam, fschet, doc1, doc2, doc3, doc4, doc5, doc6, doc7, "
    "doc8");

ClientCard cardOf(const QSqlQuery& q) {
  ClientCard card;
  card.fid = q.value(0).toLongLong();
  card.fobject = q.value(1).toString().trimmed();
  card.fshortname = q.value(2).toString().trimmed();
  card.fshkod = q.value(3).toString().trimmed();
  card.fskidka = Currency::fromVariant(q.value(4));
  card.fud = q.value(5).toInt();
  card.fskidkam = Currency::fromVariant(q.value(6));
  card.fschet = Currency::fromVariant(q.value(7));
  for (int i = 0; i < kDocuments; ++i) card.docs << q.value(8 + i).toString().trimmed();
  return card;
}

QString filterOf(ClientListKind kind) {
  switch (kind) {
    case ClientListKind::Live:
      return QStringLiteral("fud = 0");
    case ClientListKind::Deleted:
      return QStringLiteral("fud = 1");
    case ClientListKind::NotDeleted:
      break;
  }
  return QStringLiteral("fud <> 1");
}

QString orderOf(ClientSort sort) {
  switch (sort) {
    case ClientSort::Account:
      return QStringLiteral("fschet");
    case ClientSort::Barcode:
      return QStringLiteral("fshkod");
    case ClientSort::DiscountSum:
      return QStringLiteral("fskidkam");
    case ClientSort::Name:
      break;
  }
  return QStringLiteral("fshortname");
}

// A text bound to a column: never NULL, so a blank field stays a blank text.
QVariant text(const QString& value) { return value.isNull() ? QString(QLatin1String("")) : value; }

}  // namespace

std::optional<ClientSort> clientSortOfColumn(int column) {
  switch (column) {
    case 0:
      return ClientSort::Name;
    case 1:
      return ClientSort::Account;
    case 2:
      return ClientSort::Barcode;
    case 3:
      return ClientSort::DiscountSum;
    default:
      return std::nullopt;
  }
}

std::vector<ClientCard> readClientCards(shell::Db& db, ClientListKind kind, ClientSort sort) {
  // Both parts come from fixed lists; the key keeps rows of one name in a steady order.
  QSqlQuery q = db.exec(
      QStringLiteral("select %1 from tvip where %2 order by %3 asc, fid").arg(kColumns, filterOf(kind), orderOf(sort)));
  std::vector<ClientCard> cards;
  while (shell::Db::next(q)) cards.push_back(cardOf(q));
  return cards;
}

std::optional<ClientCard> readClientCard(shell::Db& db, qint64 fid) {
  QSqlQuery q = db.exec(QStringLiteral("select %1 from tvip where fid = ?").arg(kColumns), {fid});
  if (!shell::Db::next(q)) return std::nullopt;
  return cardOf(q);
}

reports::DataSource clientCardSource(const std::vector<ClientCard>& cards) {
  reports::DataSource source;
  source.name = QStringLiteral("SQL_firm");
  source.fields = QStringList{QStringLiteral("FID"),      QStringLiteral("FOBJECT"), QStringLiteral("FSHORTNAME"),
                              QStringLiteral("FSHKOD"),   QStringLiteral("FSKIDKA"), QStringLiteral("FUD"),
                              QStringLiteral("FSKIDKAM"), QStringLiteral("FSCHET")};
  for (int i = 1; i <= kDocuments; ++i) source.fields << QStringLiteral("DOC%1").arg(i);
  for (const ClientCard& card : cards) {
    QVector<QVariant> row{card.fid,
                          card.fobject,
                          card.fshortname,
                          card.fshkod,
                          card.fskidka.toDouble(),
                          card.fud,
                          card.fskidkam.toDouble(),
                          card.fschet.toDouble()};
    for (int i = 1; i <= kDocuments; ++i) row << card.doc(i);
    source.rows.append(row);
  }
  return source;
}

// ---- Search -------------------------------------------------------------

QString searchText(const QString& typed) { return typed.startsWith(u'!') ? typed.mid(1) : typed; }

bool searchesByCardCode(const QString& text) { return text.size() >= kKeySearchLength; }

int findClientRow(const std::vector<ClientCard>& cards, const QString& typed) {
  const QString wanted = searchText(typed);
  if (wanted.isEmpty()) return -1;
  if (!searchesByCardCode(wanted)) {
    bool number = false;
    const qint64 fid = wanted.toLongLong(&number);
    if (!number) return -1;
    for (size_t i = 0; i < cards.size(); ++i)
      if (cards[i].fid == fid) return static_cast<int>(i);
    return -1;
  }
  for (size_t i = 0; i < cards.size(); ++i)
    if (cards[i].fshkod.startsWith(wanted)) return static_cast<int>(i);
  return -1;
}

QString cleanedCardBarcode(const QString& text) {
  QString cleaned = text;
  if (cleaned.startsWith(u'!') && !cleaned.contains(QStringLiteral("!!"))) cleaned.remove(0, 1);
  if (cleaned.size() > kCardCodeLength) cleaned.clear();
  return cleaned;
}

PercentKey filterPercentKey(const QString& text, QChar key) {
  PercentKey result;
  result.reset = text.size() > 2;
  const bool passes = key.isDigit() || key == u'\b' || key == u'\r' || key == u'\n';
  result.key = passes ? key : QChar(u'0');
  return result;
}

// ---- Card codes ---------------------------------------------------------

QString clientCardCode(qint64 fid) {
  const QString body = catalog::DopStr((QStringLiteral("999") + QString::number(fid)).left(kCodeBodyLength),
                                       QStringLiteral("7"), kCodeBodyLength);
  return body + catalog::CalcCheckSum(body).value_or(QChar(u'0'));
}

QString barcodeInUse(shell::Db& db, const shell::MessageTable& messages, const QString& barcode, qint64 ownClient) {
  const QString code = barcode.trimmed();
  if (code.isEmpty()) return {};
  // The sale asks the cards first: a client holding the code would take
  // the scan from any goods, and two clients would share one discount.
  shell::PreparedQuery client = db.execPrepared(
      QStringLiteral("select first 1 fid, fshortname from tvip where fshkod = ? and fid <> ?"), {code, ownClient});
  if (client.next())
    return QStringLiteral("Такой штрих-код уже есть у клиента ") + client.value(1).toString().trimmed() +
           QStringLiteral(" (код ") + client.value(0).toString() + u')';
  catalog::BarcodeStore barcodes(db);
  const catalog::BarcodeDuplicates goods = barcodes.duplicatesOf(code);
  if (goods.inMain) return messages.mess(catalog::kGoodformPage, 14) + goods.mainOwner;
  if (goods.inExtra) return messages.mess(catalog::kGoodformPage, 4) + goods.extraOwner;
  shell::PreparedQuery label =
      db.execPrepared(QStringLiteral("select first 1 ftovar from tfasovka where fshkod = ?"), {code});
  if (label.next())
    return QStringLiteral("Такой штрих-код уже есть в таблице фасовки для товара с кодом ") + label.value(0).toString();
  return {};
}

// ---- Changes --------------------------------------------------------------

qint64 addClient(shell::Db& db, const NewClient& client) {
  shell::PostingUnit unit(db);
  // Rows written before the generator was used (an import, another
  // program) may hold keys it has not passed yet.
  qint64 fid = 0;
  do {
    fid = db.idCounter(QStringLiteral("GEN_TVIP_ID"));
  } while (db.scalarPrepared(QStringLiteral("select 1 from tvip where fid = ?"), {fid}).isValid());
  db.exec(QStringLiteral("insert into tvip (fid, fobject, fshortname, fshkod, fskidka, fud, fskidkam, fschet, doc1, "
                         "doc2) values (?, ?, ?, ?, 0, 0, 0, 0, ?, ?)"),
          {fid, QString::number(fid), text(client.name), text(client.barcode.trimmed()),
           text(client.document.trimmed()), text(client.phone.trimmed())});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return fid;
}

QString saveClient(shell::Db& db, const shell::MessageTable& messages, const ClientEdits& edits) {
  const QString percentText = edits.percent.trimmed();
  const std::optional<Currency> percent =
      percentText.isEmpty() ? std::optional<Currency>(Currency()) : fiscal::readTypedAmount(percentText);
  if (!percent) return fiscal::invalidAmountText(percentText);
  const QString barcode = edits.barcode.trimmed();
  const std::optional<ClientCard> stored = readClientCard(db, edits.fid);
  if (!stored) return QStringLiteral("Клиент не найден");
  // A code the client had before is left as it is, even when an older
  // client holds it too: only a new code must be free.
  if (barcode != stored->fshkod)
    if (const QString clash = barcodeInUse(db, messages, barcode, edits.fid); !clash.isEmpty()) return clash;
  QVariantList values{QString::number(edits.fid), text(edits.name.trimmed()), text(barcode), percent->toVariant()};
  for (int i = 0; i < kDocuments; ++i) values << text(edits.docs.value(i).trimmed());
  values << edits.fid;
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("update tvip set fobject = ?, fshortname = ?, fshkod = ?, fskidka = ?, doc1 = ?, doc2 = ?, "
                         "doc3 = ?, doc4 = ?, doc5 = ?, doc6 = ?, doc7 = ?, doc8 = ?, fud = 0 where fid = ?"),
          values);
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return {};
}

void deleteClient(shell::Db& db, qint64 fid) {
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("update tvip set fud = 1 where fid = ?"), {fid});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

// ---- Top-up by card ------------------------------------------------------

CardTopUpResult topUpByCard(shell::Db& db, const CardTopUp& topUp) {
  CardTopUpResult result;
  QString typed = topUp.typedAmount.trimmed();
  typed.replace(u',', topUp.delimiter);
  typed.replace(u'.', topUp.delimiter);
  const std::optional<Currency> amount = fiscal::readTypedAmount(typed);
  if (!amount) {
    result.outcome = CardTopUpResult::Outcome::Refused;
    result.refusal = fiscal::invalidAmountText(typed);
    return result;
  }
  // Nothing paid: the account, its last credit and the till stay as they are.
  if (amount->isZero()) return result;

  // Another desk writing cash or the same card at this moment is waited for,
  // and the top-up written again after it, within the desk's lock wait.
  shell::beginAgainAfterConflicts(db, [&] {
    result = CardTopUpResult();
    shell::PostingUnit unit(db);
    const std::optional<ClientCard> client = readClientCard(db, topUp.fid);
    if (!client) {
      result.outcome = CardTopUpResult::Outcome::Refused;
      result.refusal = QStringLiteral("Клиент не найден");
      return;
    }
    // kassa_beznal with the number "0": a receipt that pays no document.
    // Written first: the cash book's lock comes before the card's, in the
    // order every posting takes them.
    fiscal::CashDocument receipt;
    receipt.direction = fiscal::CashDirection::Receipt;
    receipt.amount = *amount;
    receipt.date = topUp.now.date();
    receipt.time = QTime(topUp.now.time().hour(), topUp.now.time().minute(), topUp.now.time().second());
    receipt.warehouse = topUp.warehouse;
    receipt.firmName = client->fshortname;
    receipt.counterpartyName = client->fshortname;
    // The client's code stands where an order has our firm's; a client
    // written without one is known by its key.
    receipt.firmCode = client->fobject.isEmpty() ? QString::number(client->fid) : client->fobject;
    receipt.counterpartyCode = topUp.bookPartner;
    receipt.author = topUp.author;
    receipt.typedName = QString(QLatin1String(""));
    receipt.directionWord = topUp.directionWord;
    receipt.card = true;
    result.receiptKey = fiscal::writeCashDocument(db, receipt).orderKey;

    // The account as it stands under the card's lock, not as the list read it.
    const Currency stored = fiscal::lockedClientBalance(db, topUp.fid);
    const Currency base = stored.units() > 0 ? stored : Currency();
    result.balance = (base + *amount).rounded(2, shell::Rounding::HalfEven);
    result.history =
        u'+' + typed + u'=' + result.balance.toString() + u'-' + topUp.now.toString(QStringLiteral("dd.MM.yyyy_hh:mm"));
    db.exec(QStringLiteral("update tvip set fschet = ?, doc7 = ? where fid = ?"),
            {result.balance.toVariant(), result.history, topUp.fid});
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    result.outcome = CardTopUpResult::Outcome::Written;
  });
  return result;
}

}  // namespace sale
