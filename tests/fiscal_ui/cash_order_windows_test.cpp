// The cash order windows as an operator drives them: hand and prepared orders, client accounts, a refused post,
// the opening from the menu, the amount keys and the print variables.
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "fiscal/cash_orders.h"
#include "fiscal/ui/kassa_p.h"
#include "fiscal/ui/kassa_r.h"
#include "reports/ui/print.h"
#include "shell/shell_services.h"
#include "support/locale_for.h"
#include "support/test_database.h"
#include "support/test_values.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <ostream>

namespace {

using fiscal::CashDirection;
using fiscal::CashOrderForm;
using shell::Currency;

// A fixed clock for the windows and the prepared orders, so that stamps such as 12.12.2026_10:00
// in the account notes can be compared as text.
const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 0));

// Both order windows work on one database, one set of services and one CashOrderState, as they do
// side by side in the program. Messages meant for the operator are collected in messages_, so a
// test can compare the whole list.
class OrderWindows : public testing::Test {
 protected:
  OrderWindows() {
    services_.settings.firm = QStringLiteral("1");   // "Моя фирма"
    services_.settings.pokup = QStringLiteral("0");  // "Розничный покупатель"
    services_.settings.forder_p = QStringLiteral(DERADO7RE_FORMS_DIR "/order_prich.lrf");
    services_.settings.forder_r = QStringLiteral(DERADO7RE_FORMS_DIR "/order_rasch.lrf");
    services_.session.user_name = QStringLiteral("Кассир");
    // The windows have different classes, and a braced list needs a single element type, hence the
    // casts to the common base.
    for (CashOrderForm* window : {static_cast<CashOrderForm*>(&kassa_p_), static_cast<CashOrderForm*>(&kassa_r_)}) {
      // Built anew for each window, because it is moved into the window at the end of the pass.
      fiscal::CashOrderNeighbours neighbours;
      neighbours.picker = [this] { return &picker_; };
      neighbours.print = [this] { return &print_; };
      neighbours.now = [] { return kNow; };
      // Records the client instead of redrawing anything, so a test can check which cards were
      // refreshed and how often.
      neighbours.refreshClientCards = [this](qint64 fid) { refreshedClients_ << fid; };
      window->setNeighbours(std::move(neighbours));
    }
  }

  shell::Db& db() { return database_.db(); }
  CashOrderForm& window(CashDirection d) {
    // Casting one branch is enough: the other then converts to the same base reference. Without it
    // the two unrelated window types would have no common type.
    return d == CashDirection::Receipt ? static_cast<CashOrderForm&>(kassa_p_) : kassa_r_;
  }
  // The tests use the result without a null check, so the name has to match a component of the
  // form.
  static QLineEdit* field(CashOrderForm& w, const char* name) {
    return w.component<QLineEdit>(QString::fromLatin1(name));
  }
  static QAbstractButton* button(CashOrderForm& w, const char* name) {
    return w.component<QAbstractButton>(QString::fromLatin1(name));
  }

  // A book standing at `balance` before the test's order.
  void openBook(const char* balance) {
    // The opening balance is itself written as a receipt through the program's own writer. With
    // 1000 here, a receipt of 250.5 must then show a total of 1250.5.
    fiscal::CashDocument d;
    d.amount = money(balance);
    d.date = kNow.date();
    d.time = kNow.time();
    d.firmName = QStringLiteral("Моя фирма");
    d.firmCode = QStringLiteral("1");
    d.directionWord = QStringLiteral("Приход");
    fiscal::writeCashDocument(db(), d);
  }

  qint64 addClient(const char* name, double fschet) {
    // The key is drawn from the generator and returned, so that a test can address this client
    // among several.
    const qint64 fid = db().idCounter(QStringLiteral("GEN_TVIP_ID"));
    db().exec(QStringLiteral("insert into tvip (fid, fshortname, fschet, fud) values (?, ?, ?, 0)"),
              {fid, QString::fromUtf8(name), fschet});
    return fid;
  }

  // The operator's steps of a hand order: a click into the amount, the
  // counterparty from the picker, the amount and the name typed, "Провести".
  void postByHand(CashOrderForm& w, const char* amount, const QString& name = {}) {
    // This click starts the hand order, so it has to come before the counterparty and the amount.
    QTest::mouseClick(field(w, "DBEdit3"), Qt::LeftButton);
    QTest::mouseClick(field(w, "DBEdit2"), Qt::LeftButton);
    // The counterparty is found by name, since its row number depends on the data. The text is
    // trimmed before comparing, and without a match the picker's current row would be chosen.
    for (int row = 0; row < picker_.rowCount(); ++row)
      if (picker_.DBGrid1->model()->index(row, 1).data().toString().trimmed() == u"Розничный покупатель")
        picker_.DBGrid1->setCurrentIndex(picker_.DBGrid1->model()->index(row, 1));
    picker_.DBGrid1Choose();
    // Sent as key presses, so the amount passes the field's key filter; tests that need to get
    // past the filter use setText instead.
    QTest::keyClicks(field(w, "DBEdit3"), QString::fromLatin1(amount));
    if (!name.isEmpty()) testsupport::typeText(field(w, "Edit2"), name);
    // Nothing is checked here. The caller reads messages_ to learn whether the post succeeded.
    QTest::mouseClick(button(w, "SpeedButton4"), Qt::LeftButton);
  }

  // Columns of the rows of a query as "a|b|c", rows joined by "; ".
  std::string rows(const QString& sql) { return testsupport::queryRows(db(), sql); }

  // The order of these members matters: the services take the database, and the picker, the print
  // window and the order windows take the environment and services. Members are destroyed in
  // reverse, so the windows go before what they refer to.
  testsupport::TestDatabase database_;
  shell::ShellServices services_{database_.db()};
  QStringList messages_;
  shell::FormEnvironment environment_{false, [this](const QString& t) { messages_ << t; }};
  catalog::Tf_post picker_{environment_, services_};
  reports::Tf_print print_{environment_, services_};
  // Shared by both windows; it carries the prepared orders and the pending top-up from the
  // preparing call to the post.
  fiscal::CashOrderState state_;
  fiscal::Tf_kassa_r kassa_r_{environment_, services_, state_};
  fiscal::Tf_kassa_p kassa_p_{environment_, services_, state_};
  QList<qint64> refreshedClients_;
};

// The message that marks a successful post. Tests compare it exactly, so an additional message
// also fails them.
const QString kPosted = QStringLiteral("Проведено. Можно распечатать ордер.");

// ---- Hand orders -------------------------------------------------------------

struct HandCase {
  const char* name;
  CashDirection direction;
  const char* table;
  const char* orderRow;  // fdocsclad|fsclad|fnumdoc (K the key)|fsumdoc|fitogo|ffirm|fpost|ffio|favtor|fz
  const char* bookRow;   // fdocsclad|fsclad|fnumdoc|fsumdoc|fitogo|ffirm|fpost|ffio|foborot
};
// GoogleTest finds this overload through the namespace of the type and prints the case by name;
// otherwise a failure would show the raw bytes of the struct.
void PrintTo(const HandCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HandOrders : public OrderWindows, public testing::WithParamInterface<HandCase> {};

// Types the amount with a comma, then compares the order row and the cash book row that come from
// the same post.
TEST_P(HandOrders, WriteBothRowsWithTheBalanceAfterTheLastBookRow) {
  const HandCase& c = GetParam();
  openBook("1000");
  CashOrderForm& w = window(c.direction);
  w.openFromMenu({0, 0});
  postByHand(w, "250,5", QStringLiteral("Иванов"));

  EXPECT_EQ(messages_, QStringList{kPosted});
  // The key is known only after the post, so it is put in place of K in the expected rows. The
  // placeholder is the Latin letter, which leaves the Cyrillic one in "Кассир" alone.
  const QString key = QString::number(w.order().orderKey);
  EXPECT_EQ(rows(QStringLiteral("select fdocsclad, fsclad, fnumdoc, fsumdoc, fitogo, ffirm, fpost, ffio, favtor, fz "
                                "from %1 where fid = (select max(fid) from %1)")
                     .arg(QString::fromLatin1(c.table))),
            text(QString::fromUtf8(c.orderRow).replace(u'K', key)));
  // The greatest fid is the row just written, whatever the opening balance left in the book.
  EXPECT_EQ(rows(QStringLiteral("select fdocsclad, fsclad, fnumdoc, fsumdoc, fitogo, ffirm, fpost, ffio, foborot "
                                "from tkassa where fid = (select max(fid) from tkassa)")),
            text(QString::fromUtf8(c.bookRow).replace(u'K', key)));
  // After the post the window offers printing and no longer posting.
  EXPECT_FALSE(button(w, "SpeedButton4")->isEnabled());
  EXPECT_TRUE(button(w, "SpeedButton5")->isEnabled());
  // The total kept in memory must agree with the one computed from the database.
  EXPECT_EQ(state_.kassa_itogo, fiscal::cashBalance(db()));
}

// From a balance of 1000 the receipt gives 1000 + 250.5 = 1250.5 and the outflow 1000 - 250.5 =
// 749.5. The order row holds the names of the firm and the counterparty, the book row their codes
// 1 and 0.
INSTANTIATE_TEST_SUITE_P(
    Windows, HandOrders,
    testing::Values(HandCase{"Receipt", CashDirection::Receipt, "tkassap",
                             "0|0|K|250.5|1250.5|Моя фирма|Розничный покупатель|Иванов|Кассир|0",
                             "0|0|K|250.5|1250.5|1|0|Иванов|Приход"},
                    // The outflow's order row carries a blank for its number; the book row has the key.
                    HandCase{"Outflow", CashDirection::Outflow, "tkassar",
                             "0|0||250.5|749.5|Моя фирма|Розничный покупатель|Иванов|Кассир|0",
                             "0|0|K|250.5|749.5|1|0|Иванов|Расход"}),
    [](const testing::TestParamInfo<HandCase>& info) { return info.param.name; });

// ---- Prepared orders ---------------------------------------------------------

struct PreparedCase {
  const char* name;
  CashDirection direction;
  // Decides which pair of tables receives the link. It is separate from the direction, because a
  // sale return pays money out and yet links to the sale.
  fiscal::PaidDocument paid;
  const char* orderTable;
  const char* links;  // the paid document's link columns as "header|journal"
};
void PrintTo(const PreparedCase& c, std::ostream* os) { *os << c.name; }

class PreparedOrders : public OrderWindows, public testing::WithParamInterface<PreparedCase> {};

TEST_P(PreparedOrders, KeepTheirDocumentWhenTheAmountIsClickedAndLinkIt) {
  const PreparedCase& c = GetParam();
  openBook("1000");
  // Both pairs of tables get a document 77 with zero links in every case, so a link written to the
  // wrong pair would leave 0 where the key is expected. The journal rows have the keys 5 and 6 and
  // refer to the document through fnumdoc, so matching them by fid would miss them.
  db().exec(QStringLiteral("insert into tdraschod (fid, fporder) values (77, 0)"));
  db().exec(QStringLiteral("insert into tjraschod (fid, fnumdoc, fdockass) values (5, '77', 0)"));
  db().exec(QStringLiteral("insert into tdprichod (fid, frorder) values (77, 0)"));
  db().exec(QStringLiteral("insert into tjprichod (fid, fnumdoc, fdockass) values (6, '77', 0)"));

  fiscal::DocumentPayment payment;
  payment.direction = c.direction;
  payment.amount = money("300");
  payment.documentKey = 77;
  payment.warehouse = 3;
  payment.paid = c.paid;
  payment.firm = {QStringLiteral("1"), QStringLiteral("Моя фирма")};
  payment.counterparty = {QStringLiteral("0"), QStringLiteral("Розничный покупатель")};
  CashOrderForm& w = window(c.direction);
  // The preparing call and the window get the same state_, which is how the window's post can find
  // the document behind the order.
  w.showPrepared(fiscal::prepareCashOrder(db(), state_, payment, kNow), {0, 0});
  EXPECT_EQ(text(field(w, "Edit1")->text()), "77");

  // The click that starts a hand order must not replace the prepared one.
  QTest::mouseClick(field(w, "DBEdit3"), Qt::LeftButton);
  // The typed 9 must not reach the amount: the row below still has to show 300.
  QTest::keyClicks(field(w, "DBEdit3"), QStringLiteral("9"));
  QTest::mouseClick(button(w, "SpeedButton4"), Qt::LeftButton);

  EXPECT_EQ(messages_, QStringList{kPosted});
  // The opening 1000 plus or minus the document's 300.
  const std::string balance = c.direction == CashDirection::Receipt ? "1300" : "700";
  EXPECT_EQ(rows(QStringLiteral("select fdocsclad, fsclad, fsumdoc, fitogo from %1 where fdocsclad = 77")
                     .arg(QString::fromLatin1(c.orderTable))),
            "77|3|300|" + balance);
  const QString key = QString::number(w.order().orderKey);
  // The join needs no condition, because each of the two tables holds a single row.
  const QString linkSql = c.paid == fiscal::PaidDocument::Sale
                              ? QStringLiteral("select h.fporder, j.fdockass from tdraschod h, tjraschod j")
                              : QStringLiteral("select h.frorder, j.fdockass from tdprichod h, tjprichod j");
  EXPECT_EQ(rows(linkSql), text(QString::fromLatin1(c.links).replace(u'K', key)));
}

// K|K means that the header and the journal both receive the key of the new order. The return
// differs from the sale in direction and order table, and the purchase in the linked tables.
INSTANTIATE_TEST_SUITE_P(
    Windows, PreparedOrders,
    testing::Values(PreparedCase{"SaleReceipt", CashDirection::Receipt, fiscal::PaidDocument::Sale, "tkassap", "K|K"},
                    PreparedCase{"SaleReturn", CashDirection::Outflow, fiscal::PaidDocument::Sale, "tkassar", "K|K"},
                    PreparedCase{"Purchase", CashDirection::Outflow, fiscal::PaidDocument::Purchase, "tkassar", "K|K"}),
    [](const testing::TestParamInfo<PreparedCase>& info) { return info.param.name; });

// A document's amount, which the cashier cannot retype, reads as the
// document's window shows it: the regional separator, before the post and
// after it; the money posted is the document's.
TEST_F(OrderWindows, ADocumentsAmountShowsTheRegionalSeparator) {
  const struct {
    const char* name;
    QLocale locale;
    const char* shown;
  } cases[] = {{"ru_RU", QLocale(QLocale::Russian, QLocale::Russia), "1485,42"}, {"C", QLocale::c(), "1485.42"}};
  openBook("2000");
  // Raised at the end of each pass, so that each locale gets its own document and the query by
  // fdocsclad finds exactly one order.
  int document = 77;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Created before the window shows the amount and alive for the whole pass, so that it covers
    // the display both before and after the post.
    const testsupport::LocaleFor shop(c.locale);
    db().exec(QStringLiteral("insert into tdprichod (fid, frorder) values (?, 0)"), {document});
    db().exec(QStringLiteral("insert into tjprichod (fid, fnumdoc, fdockass) values (?, ?, 0)"),
              {document, QString::number(document)});
    fiscal::DocumentPayment payment;
    payment.direction = CashDirection::Outflow;
    payment.amount = money("1485.42");
    payment.documentKey = document;
    payment.warehouse = 3;
    payment.paid = fiscal::PaidDocument::Purchase;
    payment.firm = {QStringLiteral("1"), QStringLiteral("Моя фирма")};
    payment.counterparty = {QStringLiteral("0"), QStringLiteral("Розничный покупатель")};
    CashOrderForm& w = window(CashDirection::Outflow);
    w.showPrepared(fiscal::prepareCashOrder(db(), state_, payment, kNow), {0, 0});
    EXPECT_EQ(text(field(w, "DBEdit3")->text()), c.shown);
    EXPECT_TRUE(field(w, "DBEdit3")->isReadOnly());
    QTest::mouseClick(button(w, "SpeedButton4"), Qt::LeftButton);
    // value(0) yields an empty string for an empty list, so a missing message fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(messages_.value(0), kPosted);
    EXPECT_EQ(text(field(w, "DBEdit3")->text()), c.shown);
    // The stored amount is the same under both locales; only the field's text changes its
    // separator.
    EXPECT_EQ(rows(QStringLiteral("select fsumdoc from tkassar where fdocsclad = %1").arg(document)), "1485.42");
    // Without this the next pass would find the message of the previous one at index 0.
    messages_.clear();
    ++document;
  }
}

// ---- Client accounts -----------------------------------------------------------

struct AccountCase {
  const char* name;
  CashDirection direction;
  // The client's account before the order; suggested, below, is derived from it when the window
  // opens.
  double before;
  const char* suggested;  // the amount field when the window opens
  const char* typed;
  const char* after;  // fschet|doc7
};
void PrintTo(const AccountCase& c, std::ostream* os) { *os << c.name; }

class ClientAccounts : public OrderWindows, public testing::WithParamInterface<AccountCase> {};

// Follows one order from the client's card to the post and back: the field's suggestion, the
// changed account, the note in doc7 and the request to refresh the card.
TEST_P(ClientAccounts, ChangeTheCardRememberedAtPreparation) {
  const AccountCase& c = GetParam();
  const qint64 client = addClient("Петров", c.before);
  // A second client serves as a control: its account must still be 40 after the post.
  const qint64 other = addClient("Сидоров", 40);
  CashOrderForm& w = window(c.direction);
  // The name is passed with blanks around it, and the field must show it trimmed.
  w.showClientAccount(fiscal::prepareClientAccountOrder(db(), state_, c.direction, client, kNow),
                      QStringLiteral(" Петров "), {0, 0});
  EXPECT_EQ(text(field(w, "DBEdit3")->text()), c.suggested);
  EXPECT_EQ(text(field(w, "Edit2")->text()), "Петров");

  // A withdrawal opens with an amount already suggested, such as 150, so the field is emptied to
  // make it hold just the typed text.
  field(w, "DBEdit3")->clear();
  QTest::keyClicks(field(w, "DBEdit3"), QString::fromLatin1(c.typed));
  QTest::mouseClick(button(w, "SpeedButton4"), Qt::LeftButton);

  EXPECT_EQ(messages_, QStringList{kPosted});
  EXPECT_EQ(rows(QStringLiteral("select fschet, doc7 from tvip where fid = %1").arg(client)), c.after);
  EXPECT_EQ(rows(QStringLiteral("select fschet from tvip where fid = %1").arg(other)), "40");
  // Comparing the whole list shows that the card was refreshed once and that no other client was
  // touched.
  EXPECT_EQ(refreshedClients_, QList<qint64>{client});
  // The mode must be back at 0, or the next order from this window would still count as an account
  // order.
  EXPECT_EQ(state_.vip_kassa_mode, 0);
  // No opening balance was written, so the book holds this one row and the query needs no
  // condition.
  EXPECT_EQ(rows(QStringLiteral("select ffio, fpost from tkassa")), "Петров|0");
}

// A top-up of -20 by 500 starts from 0 and gives 500, and 100.25 + 0.5 gives 100.75; doc7 records
// the step with its time. A withdrawal may exceed the balance, 150 - 200 = -50, while one from -10
// also starts from 0 and gives -200, not -210. Withdrawals leave doc7 null.
INSTANTIATE_TEST_SUITE_P(
    Windows, ClientAccounts,
    testing::Values(
        // A negative account counts as empty.
        AccountCase{"TopUpOfANegativeAccount", CashDirection::Receipt, -20, "", "500", "500|+500=500-12.12.2026_10:00"},
        AccountCase{"TopUpWithKopecks", CashDirection::Receipt, 100.25, "", "0,5",
                    "100.75|+0.5=100.75-12.12.2026_10:00"},
        AccountCase{"WithdrawalBeyondTheBalance", CashDirection::Outflow, 150, "150", "200", "-50|null"},
        AccountCase{"WithdrawalFromANegativeAccount", CashDirection::Outflow, -10, "0", "200", "-200|null"}),
    [](const testing::TestParamInfo<AccountCase>& info) { return info.param.name; });

// ---- A post the database refuses -------------------------------------------------

TEST_F(OrderWindows, ARefusedPostLeavesNoRowAndTheSameOrderToPostAgain) {
  const qint64 client = addClient("Петров", 10);
  db().exec(QStringLiteral("create exception cash_refused 'касса закрыта'"));
  // Firebird makes a new exception usable once its transaction is committed, and the trigger below
  // refers to it.
  db().commit();
  // The refusal sits on the cash book alone. The missing order row and the unchanged account
  // therefore show that the post is undone as a whole.
  db().exec(
      QStringLiteral("create trigger tkassa_refuse for tkassa before insert as begin exception cash_refused; end"));
  db().commit();

  kassa_p_.showClientAccount(fiscal::prepareClientAccountOrder(db(), state_, CashDirection::Receipt, client, kNow),
                             QStringLiteral("Петров"), {0, 0});
  QTest::keyClicks(kassa_p_.DBEdit3, QStringLiteral("100"));
  QTest::mouseClick(kassa_p_.SpeedButton4, Qt::LeftButton);

  ASSERT_EQ(messages_.size(), 1);
  // The database wraps the exception's text in words of its own, so only the part that the test
  // defined is looked for.
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("касса закрыта"))) << text(messages_[0]);
  EXPECT_EQ(rows(QStringLiteral("select count(*) from tkassap")), "0");
  EXPECT_EQ(rows(QStringLiteral("select count(*) from tkassa")), "0");
  EXPECT_EQ(rows(QStringLiteral("select fschet from tvip where fid = %1").arg(client)), "10");
  // The window stays ready to post and offers no printing, since there is no order to print yet.
  EXPECT_TRUE(kassa_p_.SpeedButton4->isEnabled());
  EXPECT_FALSE(kassa_p_.SpeedButton5->isEnabled());
  EXPECT_EQ(state_.vip_kassa_mode, 1);  // the retry still tops the account up

  db().exec(QStringLiteral("drop trigger tkassa_refuse"));
  db().commit();
  messages_.clear();
  // Nothing is typed again: the amount and the client must have survived the failed attempt.
  QTest::mouseClick(kassa_p_.SpeedButton4, Qt::LeftButton);
  EXPECT_EQ(messages_, QStringList{kPosted});
  // With an empty book before it, the order of 100 also gives a total of 100, and the account goes
  // from 10 to 110.
  EXPECT_EQ(rows(QStringLiteral("select fsumdoc, fitogo from tkassap")), "100|100");
  EXPECT_EQ(rows(QStringLiteral("select fschet from tvip where fid = %1").arg(client)), "110");
}

TEST_F(OrderWindows, AnAmountThatIsNoNumberOrNoCounterpartyWritesNothing) {
  kassa_r_.openFromMenu({0, 0});
  QTest::mouseClick(kassa_r_.DBEdit3, Qt::LeftButton);
  kassa_r_.DBEdit3->clear();
  // With both missing, the amount is reported first and the counterparty is not mentioned.
  QTest::mouseClick(kassa_r_.SpeedButton4, Qt::LeftButton);  // no counterparty, no amount
  // The amount is now valid, comma included, so the check goes on to the missing counterparty.
  kassa_r_.DBEdit3->setText(QStringLiteral("12,5"));
  QTest::mouseClick(kassa_r_.SpeedButton4, Qt::LeftButton);  // still no counterparty
  // The outer parentheses are required: the preprocessor does not treat braces as grouping and
  // would split the macro's arguments at the comma.
  EXPECT_EQ(messages_, (QStringList{QStringLiteral("\"\" is an invalid float"),
                                    QStringLiteral("Не выбрана фирма или контрагент")}));
  EXPECT_EQ(rows(QStringLiteral("select count(*) from tkassar")), "0");
  EXPECT_TRUE(kassa_r_.SpeedButton4->isEnabled());
}

// ---- One order is posted once ------------------------------------------------------

class PostedOnce : public OrderWindows, public testing::WithParamInterface<CashDirection> {};

// A click into "Сумма" after a post used to start the next order with the
// old amount, and "Провести" would post the same money again.
TEST_P(PostedOnce, TheNextOrderStartsAtZero) {
  CashOrderForm& w = window(GetParam());
  const char* table = GetParam() == CashDirection::Receipt ? "tkassap" : "tkassar";
  w.openFromMenu({0, 0});
  postByHand(w, "500");
  ASSERT_EQ(messages_, QStringList{kPosted});

  // After a post, the click into the amount starts a new order.
  QTest::mouseClick(field(w, "DBEdit3"), Qt::LeftButton);
  EXPECT_EQ(text(field(w, "DBEdit3")->text()), "0");
  // The 0 is selected, so that the next digit typed replaces it.
  EXPECT_EQ(text(field(w, "DBEdit3")->selectedText()), "0");
  EXPECT_FALSE(button(w, "SpeedButton5")->isEnabled()) << "the new order is not printed before its post";
  // Posting right away, without typing an amount, must be refused by the lower limit and add no
  // row.
  QTest::mouseClick(button(w, "SpeedButton4"), Qt::LeftButton);
  EXPECT_EQ(messages_.last(), QStringLiteral("Сумма ордера 0: нужна сумма не меньше 0.01."));
  EXPECT_EQ(rows(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))), "1");

  // The cashier's next amount replaces the 0.
  QTest::keyClicks(field(w, "DBEdit3"), QStringLiteral("200"));
  QTest::mouseClick(button(w, "SpeedButton4"), Qt::LeftButton);
  EXPECT_EQ(messages_.last(), kPosted);
  // The second amount reads 200, so the 0 was replaced and the first order's 500 was not carried
  // over.
  EXPECT_EQ(rows(QStringLiteral("select fsumdoc from %1 order by fid").arg(QString::fromLatin1(table))), "500; 200");
  EXPECT_EQ(rows(QStringLiteral("select count(*) from tkassa")), "2");
}

INSTANTIATE_TEST_SUITE_P(Windows, PostedOnce, testing::Values(CashDirection::Receipt, CashDirection::Outflow),
                         [](const testing::TestParamInfo<CashDirection>& info) {
                           return info.param == CashDirection::Receipt ? "Receipt" : "Outflow";
                         });

// ---- Amounts and names the order cannot hold ------------------------------------------

struct RefusedCase {
  const char* name;
  const char* amount;  // put into the field as a paste would, past the key filter
  // With 0 the name field is left empty and the case is about the amount alone.
  int nameLength;      // of the text typed into Edit2
  const char* message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedOrders : public OrderWindows, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedOrders, WriteNothingAndSayWhy) {
  const RefusedCase& c = GetParam();
  kassa_p_.openFromMenu({0, 0});
  // A valid order comes first, so the next one starts with the counterparty already chosen and the
  // refusal can only concern the amount or the name. It is also the single row counted in both
  // tables at the end.
  postByHand(kassa_p_, "1");
  messages_.clear();
  QTest::mouseClick(kassa_p_.DBEdit3, Qt::LeftButton);
  // setText sends no key events, so texts that the key filter would change, such as "-5" or
  // "1e309", arrive whole.
  kassa_p_.DBEdit3->setText(QString::fromLatin1(c.amount));
  kassa_p_.Edit2->setText(QString(c.nameLength, u'И'));
  QTest::mouseClick(kassa_p_.SpeedButton4, Qt::LeftButton);
  ASSERT_EQ(messages_.size(), 1);
  // Only the beginning is compared, which allows the message to continue after the expected words.
  EXPECT_TRUE(messages_[0].startsWith(QString::fromUtf8(c.message))) << text(messages_[0]);
  EXPECT_EQ(rows(QStringLiteral("select count(*) from tkassap")), "1");
  EXPECT_EQ(rows(QStringLiteral("select count(*) from tkassa")), "1");
  EXPECT_TRUE(kassa_p_.SpeedButton4->isEnabled()) << "the order may be mended and posted";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RefusedOrders,
    testing::Values(RefusedCase{"Zero", "0", 0, "Сумма ордера 0: нужна сумма не меньше 0.01."},
                    RefusedCase{"UnderAKopeck", "0,009", 0, "Сумма ордера 0.009: нужна сумма не меньше 0.01."},
                    RefusedCase{"BeyondTheFourthDecimal", "0.00001", 0, "\"0.00001\" is an invalid float"},
                    RefusedCase{"BeyondTheLimit", "92233720368547", 0,
                                "Сумма ордера 92233720368547 больше допустимого 99999999999.9999."},
                    RefusedCase{"BeyondADouble", "1e309", 0, "\"1e309\" is an invalid float"},
                    RefusedCase{"Negative", "-5", 0, "\"-5\" is an invalid float"},
                    // The database's own words ("string right truncation") were shown here.
                    RefusedCase{"NameLongerThanItsColumn", "10", 250,
                                "Поле «Представитель клиента»: не более 249 знаков, введено 250"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// The accepting side of the limit that RefusedOrders tests with 250 characters.
TEST_F(OrderWindows, ANameThatFitsItsColumnIsWrittenWhole) {
  kassa_r_.openFromMenu({0, 0});
  QTest::mouseClick(kassa_r_.DBEdit3, Qt::LeftButton);
  // Set once the click has started the order. postByHand then gets no name, so it does not type
  // into this field.
  kassa_r_.Edit2->setText(QString(249, u'И'));
  postByHand(kassa_r_, "10");
  EXPECT_EQ(messages_, QStringList{kPosted});
  // The database counts 250 characters for the 249 typed, so the expected number is one higher
  // than the length above.
  EXPECT_EQ(rows(QStringLiteral("select char_length(ffio) from tkassar")), "250");
}

// ---- The opening from the menu -----------------------------------------------------

TEST_F(OrderWindows, MenuOpeningDropsAPreparedOrderAndAPendingTopUp) {
  openBook("1000");
  fiscal::DocumentPayment payment;
  payment.amount = money("300");
  payment.documentKey = 77;
  payment.firm = {QStringLiteral("0"), QStringLiteral("Розничный покупатель")};
  payment.counterparty = payment.firm;
  kassa_p_.showPrepared(fiscal::prepareCashOrder(db(), state_, payment, kNow), {0, 0});
  kassa_p_.Edit2->setText(QStringLiteral("кто-то"));
  // Set by hand in place of a client account order that was prepared and not posted.
  state_.vip_kassa_mode = 1;
  state_.vipClient = addClient("Петров", 10);

  kassa_p_.openFromMenu({100, 200});
  // The window opens 35 pixels below the given point: 200 + 35 = 235.
  EXPECT_EQ(kassa_p_.pos(), QPoint(100, 235));
  EXPECT_EQ(text(kassa_p_.Edit1->text()), "");
  EXPECT_EQ(text(kassa_p_.Edit2->text()), "");
  EXPECT_TRUE(kassa_p_.Edit2->isEnabled());
  EXPECT_EQ(text(kassa_p_.DBEdit3->text()), "");
  EXPECT_FALSE(kassa_p_.DBEdit3->isReadOnly());
  // The firm is filled in from the settings, where its code is 1, and replaces the prepared
  // order's. The counterparty is left for the operator to choose.
  EXPECT_EQ(text(kassa_p_.DBEdit1->text()), "Моя фирма");
  EXPECT_EQ(text(kassa_p_.DBEdit2->text()), "");
  // Nothing can be posted or printed until the operator starts an order.
  EXPECT_FALSE(kassa_p_.SpeedButton4->isEnabled());
  EXPECT_FALSE(kassa_p_.SpeedButton5->isEnabled());
  EXPECT_FALSE(kassa_p_.SpeedButton6->isEnabled());
  EXPECT_FALSE(state_.kassap_prepared);
  EXPECT_EQ(state_.vip_kassa_mode, 0);

  postByHand(kassa_p_, "50");
  // The order carries no document, 0 and not 77, and its total continues the book: 1000 + 50 =
  // 1050.
  EXPECT_EQ(rows(QStringLiteral("select fdocsclad, fsumdoc, fitogo from tkassap where fid = %1")
                     .arg(kassa_p_.order().orderKey)),
            "0|50|1050");
  // The account is still 10, so the hand order did not carry out the abandoned top-up.
  EXPECT_EQ(rows(QStringLiteral("select fschet from tvip")), "10");
}

// ---- Amount keys -------------------------------------------------------------------

struct KeyCase {
  const char* before;
  const char* typed;
  const char* after;
  // When true, the focus must have moved to the name field; when false, the focus is not checked.
  bool focusOnName;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.before << " + " << c.typed; }

class AmountKeys : public OrderWindows, public testing::WithParamInterface<KeyCase> {};

// The click comes first because it starts the order; the text from before is put in afterwards, so
// that starting the order cannot replace it.
TEST_P(AmountKeys, FilterAndReset) {
  const KeyCase& c = GetParam();
  kassa_p_.openFromMenu({0, 0});
  kassa_p_.activateWindow();
  QTest::mouseClick(kassa_p_.DBEdit3, Qt::LeftButton);
  kassa_p_.DBEdit3->setText(QString::fromLatin1(c.before));
  kassa_p_.DBEdit3->setFocus();
  QTest::keyClicks(kassa_p_.DBEdit3, QString::fromLatin1(c.typed));
  EXPECT_EQ(text(kassa_p_.DBEdit3->text()), c.after);
  if (c.focusOnName) {
    EXPECT_EQ(kassa_p_.focusWidget(), kassa_p_.Edit2);
  }
}

// A letter enters a 0 in its place, so "12a" becomes "120", and a point is kept. The key "!"
// resets the amount to 0 and moves on to the name, and so does a ninth digit after "12345678".
INSTANTIATE_TEST_SUITE_P(Windows, AmountKeys,
                         testing::Values(KeyCase{"", "12a", "120", false}, KeyCase{"", "1.5", "1.5", false},
                                         KeyCase{"12", "!", "0", true}, KeyCase{"12345678", "9", "0", true}));

// ---- The print variables ------------------------------------------------------------

struct PrintCase {
  const char* name;
  CashDirection direction;
  const char* amount;
  // The text after the first equals sign is the expected value; it may be empty, as in
  // "NumDocSclad=".
  QStringList variables;  // name=value
};
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class OrderPrints : public OrderWindows, public testing::WithParamInterface<PrintCase> {};

// Posts an order, opens the print window with its button and asks for the variables as the report
// template would.
TEST_P(OrderPrints, AnswerTheTemplateVariables) {
  const PrintCase& c = GetParam();
  CashOrderForm& w = window(c.direction);
  w.openFromMenu({0, 0});
  postByHand(w, c.amount);
  QTest::mouseClick(button(w, "SpeedButton5"), Qt::LeftButton);
  EXPECT_TRUE(print_.isVisible());
  for (const QString& pair : c.variables) {
    const QString name = pair.section(u'=', 0, 0);
    QVariant value;
    // Calls the report's value handler directly, so a wrong value is reported under the name of
    // its variable.
    print_.frReport1GetValue(name, &value);
    EXPECT_EQ(text(value.toString()), text(pair.section(u'=', 1))) << text(name);
  }
  reports::PreparedReport prepared;
  reports::ReportError error;
  // Builds the whole report from the template file, which also covers the parts of the form that
  // are not listed in the case.
  EXPECT_TRUE(print_.prepareReport(&prepared, &error)) << text(error.message);
}

// A half rouble reads as 50 kopecks, whether typed with a point or a comma. For whole roubles the
// figure form stops after "руб. " with its trailing space, while the form in words still says 00.
// The two templates spell their variables differently: SumZR and Sumprop for the outflow, SumZ and
// SumProp for the receipt.
INSTANTIATE_TEST_SUITE_P(
    Windows, OrderPrints,
    testing::Values(
        PrintCase{"OutflowWithKopecks",
                  CashDirection::Outflow,
                  "12.5",
                  {QStringLiteral("SumZR=12 руб. 50 коп."), QStringLiteral("Sumprop=Двенадцать рублей 50 копеек"),
                   QStringLiteral("NumDocSclad=")}},
        PrintCase{"OutflowWholeRoubles",
                  CashDirection::Outflow,
                  "1500",
                  {QStringLiteral("SumZR=1500 руб. "), QStringLiteral("Sumprop=Одна тысяча пятьсот рублей 00 копеек")}},
        PrintCase{"Receipt",
                  CashDirection::Receipt,
                  "12,5",
                  {QStringLiteral("SumZ=12 руб. 50 коп."), QStringLiteral("SumProp=Двенадцать рублей 50 копеек")}}),
    [](const testing::TestParamInfo<PrintCase>& info) { return info.param.name; });

}  // namespace
