// Client cards without the window: card codes and where a code is in use, the search, saving and adding, and the
// top-up by card with its cash rows.
#include "sale/client_cards.h"
#include "sale_fixture.h"
#include "support/cash_rows.h"
#include "support/test_values.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <ostream>

namespace saletest {
namespace {

using sale::CardTopUpResult;
using sale::ClientCard;
using shell::Currency;

// Fixture for the card tests. The tests add clients, call the sale functions on the same
// connection and read the tables back as joined text, so a column's order in the query matters as
// much as its value.
class ClientCards : public SaleFixture {
 protected:
  // This reaches the cash rows through topUp's bookPartner and comes back as fpost in tkassa, the
  // "1" after the client's key 20 in the expected row.
  ClientCards() { services.settings.firm2 = QStringLiteral("1"); }

  // Each client starts with discount 5, fskidkam 12.5 and doc7 'было', which later tests look for
  // to prove that a column was left alone.
  void addClient(qint64 fid, const QString& name, const QString& barcode = QString(), double fschet = 0, int fud = 0) {
    // The statement binds fud before fschet, the reverse of this function's parameters; keep the
    // value list in the order of the columns.
    db().exec(
        QStringLiteral("insert into tvip (fid, fobject, fshortname, fshkod, fskidka, fud, fskidkam, fschet, doc7) "
                       "values (?, ?, ?, ?, 5, ?, 12.5, ?, 'было')"),
        {fid, QString::number(fid), name, barcode, fud, fschet});
    // Committed so that the client is still there if the operation under test rolls its
    // transaction back.
    db().commit();
  }

  // Columns of the rows of a query as "a|b|c", rows joined by "; ".
  std::string rows(const QString& sql, const QVariantList& values = {}) {
    return testsupport::queryRows(db(), sql, values);
  }

  // Builds a top-up with everything but the client, the typed text and the delimiter fixed, so
  // that the expected rows can be written out in full.
  sale::CardTopUp topUp(qint64 fid, const char* typed, QChar delimiter = u'.') {
    sale::CardTopUp t;
    t.fid = fid;
    // The typed text may be Cyrillic, as "сто" is in the refusal test, so it has to be decoded as
    // UTF-8.
    t.typedAmount = QString::fromUtf8(typed);
    t.delimiter = delimiter;
    t.warehouse = 3;
    t.author = QStringLiteral("Кассир");
    t.bookPartner = services.settings.firm2;
    t.directionWord = QStringLiteral("Приход");
    // A fixed clock: doc7 shows this as 03.03.2025_14:05, without the seconds, and tkassap's fdate
    // is its day.
    t.now = QDateTime(QDate(2025, 3, 3), QTime(14, 5, 30));
    return t;
  }
};

// ---- Card codes ---------------------------------------------------------------

TEST_F(ClientCards, CardCodeIsNineNineNineTheKeyFilledWithSevensAndTheCheckDigit) {
  // Key 15 gives 999 and 157777777. Weighting the twelve digits 1 and 3 in turn gives 44 + 3 x 38
  // = 158, and 2 brings that to a multiple of ten, hence the final 2.
  const std::vector<std::pair<qint64, const char*>> cases = {
      {15, "9991577777772"},        {1, "9991777777770"},
      {17, "9991777777770"},                                        // the same twelve digits as key 1
      {123456789, "9991234567890"}, {1234567890, "9991234567890"},  // cut to its first nine digits
  };
  for (const auto& [fid, code] : cases) EXPECT_EQ(text(sale::clientCardCode(fid)), code) << fid;
}

struct InUseCase {
  const char* name;
  const char* setup;   // a row holding the code 4600000000001
  const char* holder;  // what the refusal names
};
// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const InUseCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes in through WithParamInterface because the fixture already derives from a
// test class; TestWithParam would bring in a second one.
class CodeInUse : public ClientCards, public testing::WithParamInterface<InUseCase> {};

TEST_P(CodeInUse, IsRefusedWhereverTheSaleWouldFindIt) {
  db().exec(QString::fromUtf8(GetParam().setup));
  db().commit();
  addClient(40, QStringLiteral("Иванов"));
  // The spaces around the code must not hide the clash, and key 40 is the client being edited,
  // whose own row does not count.
  const QString refusal = sale::barcodeInUse(db(), services.messages, QStringLiteral(" 4600000000001 "), 40);
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("Такой штрих-код уже есть"))) << text(refusal);
  EXPECT_TRUE(refusal.contains(QString::fromUtf8(GetParam().holder))) << text(refusal);
  // A code differing only in its last digit is free, and an empty refusal means free.
  EXPECT_EQ(text(sale::barcodeInUse(db(), services.messages, QStringLiteral("4600000000002"), 40)), "");
}

// Each setup puts the same code in a different table. The other client is marked deleted (fud 1)
// and still holds its code. The lambda turns the case names into test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Places, CodeInUse,
    testing::Values(
        InUseCase{"Goods", "update tnomenkl set fshkod = '4600000000001' where fid = 6", "6"},
        InUseCase{"ExtraBarcode", "insert into tshkod (fid, fkod, fshkod) values (1, '5', '4600000000001')", "5"},
        InUseCase{"PackingLabel",
                  "insert into tfasovka (fid, ftovar, fkolvo, fshkod) values (1, 5, 1000, '4600000000001')", "фасовки"},
        InUseCase{"AnotherClient",
                  "insert into tvip (fid, fobject, fshortname, fshkod, fud) values (41, '41', 'Петров', "
                  "'4600000000001', 1)",
                  "Петров"}),
    [](const testing::TestParamInfo<InUseCase>& info) { return info.param.name; });

TEST_F(ClientCards, TheClientsOwnCodeIsNoClashButKeySeventeenClashesWithKeyOne) {
  addClient(1, QStringLiteral("Первый"), sale::clientCardCode(1));
  addClient(17, QStringLiteral("Семнадцатый"));
  // The row holding this code is the client's own, left out by the last argument; passing another
  // key here would report a clash.
  EXPECT_EQ(text(sale::barcodeInUse(db(), services.messages, sale::clientCardCode(1), 1)), "");
  // Keys 1 and 17 both fill up to 177777777, so their codes are equal, and the refusal names the
  // client who already has it.
  EXPECT_EQ(text(sale::barcodeInUse(db(), services.messages, sale::clientCardCode(17), 17)),
            "Такой штрих-код уже есть у клиента Первый (код 1)");
}

// ---- Search and the fields' keys ----------------------------------------------------

TEST_F(ClientCards, SearchByKeyBelowSevenCharactersElseByTheBeginningOfTheCardCode) {
  // Row 2 has no code and no case expects it. If the comparison were turned round, to ask whether
  // the typed text begins with the card's code, the empty code would match 4600000000001 and
  // return 2.
  std::vector<ClientCard> cards(3);
  cards[0].fid = 3;
  cards[0].fshkod = QStringLiteral("9993777777774");
  cards[1].fid = 15;
  cards[1].fshkod = QStringLiteral("9991577777772");
  cards[2].fid = 1577777;
  // The length alone picks the way of searching: "999" is looked up as a key and finds nobody
  // although two codes begin with it, while "9993777" finds row 0 by its code. One leading "!" is
  // dropped first, and -1 means no row.
  const std::vector<std::pair<const char*, int>> cases = {
      {"15", 1},
      {"!15", 1},
      {"3", 0},
      {"abc", -1},
      {"", -1},
      {"16", -1},
      {"9991577", 1},  // seven characters: a code, not the key 9991577
      {"!9991577777772", 1},
      {"999", -1},
      {"9993777", 0},
      {"4600000000001", -1},
  };
  for (const auto& [typed, row] : cases) EXPECT_EQ(sale::findClientRow(cards, QString::fromUtf8(typed)), row) << typed;
}

TEST_F(ClientCards, BarcodeFieldAndPercentKeys) {
  EXPECT_EQ(text(sale::cleanedCardBarcode(QStringLiteral("!9991577777772"))), "9991577777772");
  // Five characters come back untouched, both marks included, so the "!" is not stripped from just
  // any text. Fourteen characters without the mark, as in the next check, give an empty field.
  EXPECT_EQ(text(sale::cleanedCardBarcode(QStringLiteral("!!123"))), "!!123");
  EXPECT_EQ(text(sale::cleanedCardBarcode(QStringLiteral("99915777777721"))), "");

  EXPECT_EQ(sale::filterPercentKey(QStringLiteral("1"), u'5').key, QChar(u'5'));
  // A key that is no digit is not swallowed but turned into 0, the comma included.
  EXPECT_EQ(sale::filterPercentKey(QStringLiteral("1"), u'a').key, QChar(u'0'));
  EXPECT_EQ(sale::filterPercentKey(QStringLiteral("1"), u',').key, QChar(u'0'));
  // The reset depends on the text already in the field: two characters still take a digit, three
  // start the field over.
  EXPECT_FALSE(sale::filterPercentKey(QStringLiteral("10"), u'5').reset);
  EXPECT_TRUE(sale::filterPercentKey(QStringLiteral("100"), u'5').reset);
}

// ---- Adding, saving, deleting -----------------------------------------------------------

TEST_F(ClientCards, ANewClientTakesAKeyNoRowHoldsYet) {
  // The key the generator would hand out next. A row is put there by hand, so adding a client must
  // step past it instead of failing on a duplicate key.
  const qint64 next = db().generatorValue(QStringLiteral("GEN_TVIP_ID")) + 1;
  addClient(next, QStringLiteral("Вписан раньше"));
  const qint64 fid =
      sale::addClient(db(), {QStringLiteral("Сидоров"), QStringLiteral(" 777 "), QStringLiteral("паспорт"), QString()});
  EXPECT_GT(fid, next);
  EXPECT_EQ(rows(QStringLiteral("select fobject, fshortname, fshkod, fskidka, fschet, fud, doc1, doc2 from tvip "
                                "where fid = ?"),
                 {fid}),
            text(QStringLiteral("%1|Сидоров|777|0|0|0|паспорт|").arg(fid)));
}

TEST_F(ClientCards, SavingWritesTheFieldsRestoresADeletedClientAndLeavesTheAccount) {
  addClient(7, QStringLiteral("Старое"), QStringLiteral("111"), 300, 1);
  sale::ClientEdits edits;
  edits.fid = 7;
  edits.name = QStringLiteral(" Новое ");
  edits.barcode = QStringLiteral("9997777777771");
  edits.percent = QStringLiteral("2,5");
  // Eight values fill doc1 to doc8 in order, so the seventh replaces the 'было' that addClient
  // wrote.
  edits.docs = QStringList{"д1", "д2", "д3", "д4", "д5", "д6", "д7", "4"};
  EXPECT_EQ(text(sale::saveClient(db(), services.messages, edits)), "");
  // Name is trimmed, "2,5" is read as 2.5 and fud goes from 1 to 0, while the account of 300 and
  // fskidkam stay, since saving does not write them.
  EXPECT_EQ(rows(QStringLiteral("select fobject, fshortname, fshkod, fskidka, fud, fschet, fskidkam, doc1, doc6, "
                                "doc7, doc8 from tvip where fid = 7")),
            "7|Новое|9997777777771|2.5|0|300|12.5|д1|д6|д7|4");
}

TEST_F(ClientCards, SavingRefusesANewCodeInUseOrAPercentThatIsNoNumber) {
  addClient(1, QStringLiteral("Первый"), QStringLiteral("555"));
  addClient(2, QStringLiteral("Второй"), QStringLiteral("555"));  // an old duplicate
  sale::ClientEdits edits;
  edits.fid = 2;
  edits.name = QStringLiteral("Второй изменен");
  edits.barcode = QStringLiteral("555");
  edits.percent = QStringLiteral("3");
  // Client 1 holds 555 too, so checking an unchanged code would make this client impossible to
  // save.
  EXPECT_EQ(text(sale::saveClient(db(), services.messages, edits)), "");  // the code it had is kept

  // The name and percent of client 2 stay in the edits on purpose: had either refused save written
  // anything, row 1 would no longer read Первый and 5 below.
  edits.fid = 1;
  edits.barcode = QStringLiteral("4600000000001");
  db().exec(QStringLiteral("update tnomenkl set fshkod = '4600000000001' where fid = 5"));
  EXPECT_FALSE(sale::saveClient(db(), services.messages, edits).isEmpty());
  // Back to the client's own code, so that the percent is the only reason left to refuse.
  edits.barcode = QStringLiteral("555");
  edits.percent = QStringLiteral("пять");
  EXPECT_EQ(text(sale::saveClient(db(), services.messages, edits)), "\"пять\" is an invalid float");
  EXPECT_EQ(rows(QStringLiteral("select fshortname, fshkod, fskidka from tvip order by fid")),
            "Первый|555|5; Второй изменен|555|3");
}

TEST_F(ClientCards, DeletingMarksTheRowAndTheListsFollowTheMark) {
  addClient(1, QStringLiteral("Б"));
  addClient(2, QStringLiteral("А"));
  addClient(3, QStringLiteral("В"), QString(), 0, 1);
  sale::deleteClient(db(), 1);
  auto names = [this](sale::ClientListKind kind, sale::ClientSort sort) {
    QStringList list;
    for (const ClientCard& card : sale::readClientCards(db(), kind, sort)) list << card.fshortname;
    return text(list.join(u','));
  };
  EXPECT_EQ(names(sale::ClientListKind::NotDeleted, sale::ClientSort::Name), "А");
  EXPECT_EQ(names(sale::ClientListKind::Deleted, sale::ClientSort::Name), "Б,В");
  EXPECT_EQ(names(sale::ClientListKind::Live, sale::ClientSort::Account), "А");
  // Deletion only sets the mark; all three rows remain in the table.
  EXPECT_EQ(count(QStringLiteral("tvip")), 3);
}

// ---- Top-up by card -----------------------------------------------------------------------

struct TopUpCase {
  const char* name;
  double before;
  const char* typed;
  char delimiter;
  const char* account;  // fschet|doc7
  const char* receipt;  // fsumdoc
};
void PrintTo(const TopUpCase& c, std::ostream* os) { *os << c.name; }

class CardTopUps : public ClientCards, public testing::WithParamInterface<TopUpCase> {};

TEST_P(CardTopUps, RaiseTheAccountAndWriteACardPaidReceipt) {
  const TopUpCase& c = GetParam();
  // Cash from the day before makes the running total visible: a receipt of 150 must show fitogo
  // 1150, not 150.
  testsupport::addCash(db(), fiscal::CashDirection::Receipt, Currency::fromInt(1000), QDate(2025, 3, 2));
  addClient(20, QStringLiteral("Петров"), QString(), c.before);

  const CardTopUpResult result = sale::topUpByCard(db(), topUp(20, c.typed, QChar::fromLatin1(c.delimiter)));
  ASSERT_EQ(result.outcome, CardTopUpResult::Outcome::Written) << text(result.refusal);
  EXPECT_EQ(rows(QStringLiteral("select fschet, doc7 from tvip where fid = 20")), c.account);
  // The receipt's key doubles as its number in both tables, which is how the tkassa row is found
  // below.
  const QString k = QString::number(result.receiptKey);
  const Currency amount = *Currency::parse(QString::fromLatin1(c.receipt));
  const QString itogo = (Currency::fromInt(1000) + amount).toString();
  // Here ffirm and fpost both hold the client's name, and the closing 1 is fbeznal; in tkassa the
  // same two columns hold the client's key and the book partner.
  EXPECT_EQ(
      rows(QStringLiteral("select fnumdoc, fdocsclad, fsumdoc, fitogo, fdate, ffirm, fpost, fsclad, "
                          "favtor, ffio, fud, fz, fbeznal from tkassap where fid = ?"),
           {result.receiptKey}),
      text(QStringLiteral("%1|0|%2|%3|2025-03-03|Петров|Петров|3|Кассир||0|0|1").arg(k, amount.toString(), itogo)));
  EXPECT_EQ(rows(QStringLiteral("select fnumdoc, fdocsclad, fsumdoc, fitogo, ffirm, fpost, fsclad, favtor, ffio, "
                                "foborot from tkassa where fnumdoc = ?"),
                 {k}),
            text(QStringLiteral("%1|0|%2|%3|20|1|3|Кассир||Приход").arg(k, amount.toString(), itogo)));
}

// In doc7 the amount takes the delimiter of the setting and the balance always has a point, as in
// "+7,5=7.5". From -20, a top-up of 500 ends at 500, not 480. With 0.125 only the account is
// rounded; the receipt keeps 0.125.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardTopUps,
    testing::Values(
        TopUpCase{"OnABalance", 20, "150", '.', "170|+150=170-03.03.2025_14:05", "150"},
        TopUpCase{"OnANegativeBalance", -20, "500", '.', "500|+500=500-03.03.2025_14:05", "500"},
        TopUpCase{"CommaTypedPointSetting", 0.5, "10,25", '.', "10.75|+10.25=10.75-03.03.2025_14:05", "10.25"},
        TopUpCase{"PointTypedCommaSetting", 0, "7.5", ',', "7.5|+7,5=7.5-03.03.2025_14:05", "7.5"},
        // The account keeps kopecks: halves go to the even neighbour.
        TopUpCase{"BalanceRoundedToHundredths", 0, "0.125", '.', "0.12|+0.125=0.12-03.03.2025_14:05", "0.125"}),
    [](const testing::TestParamInfo<TopUpCase>& info) { return info.param.name; });

TEST_F(ClientCards, ATopUpOfNothingOrNoNumberWritesNothing) {
  addClient(20, QStringLiteral("Петров"), QString(), 20);
  // Zero is a valid number with nothing to write, so it has an outcome of its own, whereas -50 is
  // refused with the same message as text.
  EXPECT_EQ(sale::topUpByCard(db(), topUp(20, "0")).outcome, CardTopUpResult::Outcome::Nothing);
  for (const char* typed : {"", "сто", "-50"}) {
    const CardTopUpResult result = sale::topUpByCard(db(), topUp(20, typed));
    EXPECT_EQ(result.outcome, CardTopUpResult::Outcome::Refused) << typed;
    EXPECT_TRUE(result.refusal.endsWith(QStringLiteral("is an invalid float"))) << typed;
  }
  EXPECT_EQ(rows(QStringLiteral("select fschet, doc7 from tvip")), "20|было");
  EXPECT_EQ(count(QStringLiteral("tkassap")) + count(QStringLiteral("tkassa")), 0);
}

TEST_F(ClientCards, ATopUpTheDatabaseRefusesHalfwayLeavesTheAccountAsItWas) {
  addClient(20, QStringLiteral("Петров"), QString(), 20);
  // The condition holds for every row, so the insert into tkassa fails each time.
  failOn(QStringLiteral("tkassa"), QStringLiteral("before insert"), QStringLiteral("1 = 1"));
  EXPECT_THROW(sale::topUpByCard(db(), topUp(20, "100")), shell::DbError);
  // Commits whatever the failed call left pending, so a half-done top-up would be kept and show up
  // in the checks below.
  db().commit();
  EXPECT_EQ(rows(QStringLiteral("select fschet, doc7 from tvip")), "20|было");
  EXPECT_EQ(count(QStringLiteral("tkassap")), 0);
}

}  // namespace
}  // namespace saletest
