// The client cards window as an operator drives it: adding, the card code, the top-ups and the withdrawal through
// the order windows, the search, the default client, deleting and the card print.
#include "sale/ui/vip_cl.h"
#include "fiscal/ui/kassa_p.h"
#include "fiscal/ui/kassa_r.h"
#include "reports/ui/report_renderer.h"
#include "shell/shell_services.h"
#include "support/goods_rows.h"
#include "support/test_database.h"
#include "support/test_values.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <deque>
#include <ostream>

namespace {

using fiscal::CashDirection;
using sale::Tf_vip_cl;

// One fixed moment for all three windows. A card top-up writes it into the client's history as
// 03.03.2025_14:05, so the expected strings hold whatever day the tests run.
const QDateTime kNow(QDate(2025, 3, 3), QTime(14, 5));
const QString kSaved = QStringLiteral("Записано");

// Real windows over a database of the test's own: the client list and the two cash order windows,
// joined by callbacks as neighbours. Input boxes, questions, messages and the print preview are
// replaced by lambdas that record what was shown and give a prepared answer, so nothing waits for
// a hand. Clicks go to the real buttons, and the outcome is read back from the tables and the
// fields. Clients are inserted before the list is opened.
class ClientCardsWindow : public testing::Test {
 protected:
  ClientCardsWindow() {
    services_.settings.firm = QStringLiteral("1");   // "Моя фирма"
    services_.settings.pokup = QStringLiteral("0");  // "Розничный покупатель"
    services_.settings.firm2 = QStringLiteral("1");
    // The stored receipt is later expected to carry this 2 in fsclad, and the user name set below
    // in favtor.
    services_.settings.sklad = QStringLiteral("2");
    services_.settings.fShkod_vip = QStringLiteral(DERADO7RE_FORMS_DIR "/shkod_vip.lrf");
    services_.session.user_name = QStringLiteral("Кассир");
    // The two windows are of different types, while a braced list in a range-for needs one element
    // type, so both addresses are cast to the common base.
    for (fiscal::CashOrderForm* w :
         {static_cast<fiscal::CashOrderForm*>(&kassa_p_), static_cast<fiscal::CashOrderForm*>(&kassa_r_)}) {
      fiscal::CashOrderNeighbours n;
      n.now = [] { return kNow; };
      // After a post the order window hands back the client's key, and the list reloads and moves
      // to that client. The cash order test leans on this: it selects client 1 before the post and
      // expects client 20 to be current after it.
      n.refreshClientCards = [this](qint64 fid) { vip_.refreshAndLocate(fid); };
      w->setNeighbours(std::move(n));
    }
    vip_.neighbours.receiptOrder = [this] { return &kassa_p_; };
    vip_.neighbours.outflowOrder = [this] { return &kassa_r_; };
    // The order windows are expected at (100, 235), that is 35 pixels below this point.
    vip_.neighbours.mainTopLeft = [] { return QPoint(100, 200); };
    vip_.neighbours.refreshServicesClients = [this] { ++servicesRefreshed_; };
    vip_.neighbours.defaultClientChosen = [this](const QString& name) { chosen_ << name; };
    vip_.neighbours.now = [] { return kNow; };
    // Logs each box as caption|prompt|proposed text and then takes the next prepared answer from
    // the front. An empty queue means Cancel, and so does a nullopt placed in it; an empty string
    // counts as an answer given.
    vip_.dialogs.input = [this](const QString& caption, const QString& prompt,
                                const QString& proposed) -> std::optional<QString> {
      inputs_ << caption + u'|' + prompt + u'|' + proposed;
      if (answers_.empty()) return std::nullopt;
      const std::optional<QString> answer = answers_.front();
      answers_.pop_front();
      return answer;
    };
    // The same answer serves every question until a test changes yes_. The question is logged
    // before answering, so a refusal leaves a trace as well.
    vip_.dialogs.ask = [this](const QString& caption, const QString& question) {
      questions_ << caption + u'|' + question;
      return yes_;
    };
    vip_.dialogs.preview = [this](const reports::PreparedReport& report) { previews_.push_back(report); };
  }

  shell::Db& db() { return database_.db(); }

  // Writes straight to the table, past the window. The key is repeated as text in fobject, and the
  // discounts and the deletion mark fud start at 0. Without a barcode argument a null QString is
  // bound, which is stored as SQL null and not as an empty string; the card code test reads it
  // back as "null".
  qint64 addClient(qint64 fid, const QString& name, double fschet = 0, const QString& barcode = QString()) {
    db().exec(QStringLiteral("insert into tvip (fid, fobject, fshortname, fshkod, fskidka, fud, fskidkam, fschet) "
                             "values (?, ?, ?, ?, 0, 0, 0, ?)"),
              {fid, QString::number(fid), name, barcode, fschet});
    db().commit();
    return fid;
  }
  void open() { vip_.openFromMenu({100, 200}); }
  // Finds the row by key, because the position depends on the sort order, and clicks it as the
  // operator would. A client missing from the list gets no click and the check fails. The ASSERT
  // leaves only this helper: the calling test records the failure and goes on.
  void selectClient(qint64 fid) {
    for (size_t i = 0; i < vip_.rows().size(); ++i)
      if (vip_.rows()[i].fid == fid) QTest::mouseClick(vip_.DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(i));
    ASSERT_EQ(current(), fid);
  }
  // The centre of the first column's cell in viewport coordinates, which is why the mouse events
  // are sent to the viewport and not to the grid.
  QPoint cellCentre(size_t row) const {
    return vip_.DBGrid1->visualRect(vip_.DBGrid1->model()->index(static_cast<int>(row), 0)).center();
  }
  // The plain click comes first because a Qt item view accepts a double click only on the index
  // pressed last; on another index it handles the event as an ordinary press.
  void doubleClick(size_t row) {
    QTest::mouseClick(vip_.DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(row));
    QTest::mouseDClick(vip_.DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(row));
  }
  // Gives 0 when no client is current, so keys used in the tests start at 1.
  qint64 current() const { return vip_.currentClient() ? vip_.currentClient()->fid : 0; }

  // Returns the result as one text: columns joined by |, rows by "; ", null spelled out. Two
  // clients read as "1|5; 20|200".
  std::string rows(const QString& sql) { return testsupport::queryRows(db(), sql); }

  // Declaration order matters from here on: the services take the database, the windows take the
  // environment, the services and the shared state, so each must be constructed after what it
  // refers to.
  testsupport::TestDatabase database_;
  shell::ShellServices services_{database_.db()};
  QStringList messages_;
  shell::FormEnvironment environment_{false, [this](const QString& t) { messages_ << t; }};
  // Shared by both order windows. It carries the account mode and the client's key from the client
  // list to the post.
  fiscal::CashOrderState state_;
  fiscal::Tf_kassa_p kassa_p_{environment_, services_, state_};
  fiscal::Tf_kassa_r kassa_r_{environment_, services_, state_};
  Tf_vip_cl vip_{environment_, services_};
  // Consumed from the front, one entry per input box; tests assign a whole new list before a
  // click.
  std::deque<std::optional<QString>> answers_;
  QStringList inputs_;
  QStringList questions_;
  bool yes_ = true;
  int servicesRefreshed_ = 0;
  QStringList chosen_;
  std::vector<reports::PreparedReport> previews_;
};

// ---- Adding ------------------------------------------------------------------------

TEST_F(ClientCardsWindow, AddingAsksNameCardDocumentAndPhoneAndAsksTheCardAgainWhenItIsTaken) {
  // The code belongs to goods, not to a client, so the check for a taken code has to look beyond
  // the client table.
  testsupport::addGoods(db(), testsupport::GoodsRow(5, QStringLiteral("Чай"), 100).withBarcode("4600000000001"));
  db().commit();
  open();
  // Five answers for four questions: the second is refused as taken, the third answers the
  // repeated card box, and the last two are the document and the phone.
  answers_ = {QStringLiteral("Сидоров"), QStringLiteral("4600000000001"), QStringLiteral("2000000000015"),
              QStringLiteral("паспорт 1234"), QStringLiteral("+7 900")};
  QTest::mouseClick(vip_.SpeedButton4, Qt::LeftButton);

  // Only the card box is repeated, the name is not asked again. Every box proposes a single blank,
  // seen here as the space after the last bar.
  EXPECT_EQ(inputs_, (QStringList{"Добавление клиента|Введите кратко имя клиента | ",
                                  "Добавление клиента|Введите штрих код карточки клиента| ",
                                  "Добавление клиента|Введите штрих код карточки клиента| ",
                                  "Документ клиента |Введите кратко документ клиента | ",
                                  "Телефонный номер|Введите телефонный номер клиента | "}));
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Такой штрих-код уже есть"))) << text(messages_[0]);
  EXPECT_EQ(messages_[1], kSaved);
  // The key is not known beforehand. It is taken from the selection, which also proves that the
  // list moved to the new client.
  const qint64 fid = current();
  // QString::arg fills both %1 marks with the key, since fid and fobject hold the same number.
  // Discount, balance and deletion mark start at 0.
  EXPECT_EQ(rows(QStringLiteral("select fid, fobject, fshortname, fshkod, doc1, doc2, fskidka, fschet, fud from tvip")),
            text(QStringLiteral("%1|%1|Сидоров|2000000000015|паспорт 1234|+7 900|0|0|0").arg(fid)));
  EXPECT_EQ(text(vip_.DBEdit15->text()), std::to_string(fid));
  EXPECT_EQ(servicesRefreshed_, 1);
}

// A blank left as proposed and a Cancel both stop at the first box. The third pass gives an empty
// string, which differs from the blank, so the other three boxes follow.
TEST_F(ClientCardsWindow, OnlyAnAnswerOtherThanTheBlankDefaultCreatesAClient) {
  open();
  for (const std::optional<QString>& name :
       {std::optional<QString>(QStringLiteral(" ")), std::optional<QString>(), std::optional<QString>(QString())}) {
    answers_ = {name};
    QTest::mouseClick(vip_.SpeedButton4, Qt::LeftButton);
  }
  // The empty answer is a name of its own; the later boxes were cancelled.
  EXPECT_EQ(rows(QStringLiteral("select fshortname, fshkod, doc1 from tvip")), "||");
  // One box each for the blank and for the cancelled name, then four for the empty name. The
  // cancelled boxes of that last pass are stored as empty strings; a null would have shown as
  // "null" above.
  EXPECT_EQ(inputs_.size(), 2 + 4);
}

// ---- The card code -------------------------------------------------------------------

TEST_F(ClientCardsWindow, TheCardCodeGoesIntoTheFieldAndIsSavedUnlessAnotherClientHoldsIt) {
  // The code is 999, then the key, then sevens up to twelve digits, then the EAN-13 check digit.
  // Key 1 gives 999 1 77777777 and check digit 0. Key 17 gives 999 17 7777777, the same twelve
  // digits, which is the clash tested at the end.
  addClient(1, QStringLiteral("Первый"), 0, QStringLiteral("9991777777770"));
  addClient(15, QStringLiteral("Пятнадцатый"));
  addClient(17, QStringLiteral("Семнадцатый"));
  open();

  selectClient(15);
  // Refusing the question leaves the field empty, as the client had no code.
  yes_ = false;
  QTest::mouseClick(vip_.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(text(vip_.Edit3->text()), "");
  yes_ = true;
  QTest::mouseClick(vip_.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(questions_.last(), "Генерация штрих-кода Ean13|Вы уверены? Текущий штрих-код будет заменен");
  // Key 15: the digits 999157777777 sum to 44 in the odd places and 38 in the even ones; 44 + 3 *
  // 38 = 158, so the check digit is 2.
  EXPECT_EQ(text(vip_.Edit3->text()), "9991577777772");
  EXPECT_EQ(rows(QStringLiteral("select fshkod from tvip where fid = 15")), "null");  // not before the save
  // Saving is a separate step, and the only one so far that reports anything: the message list
  // below holds a single entry.
  QTest::mouseClick(vip_.SpeedButton6, Qt::LeftButton);
  EXPECT_EQ(rows(QStringLiteral("select fshkod from tvip where fid = 15")), "9991577777772");
  EXPECT_EQ(messages_, QStringList{kSaved});

  selectClient(17);  // key 17 makes key 1's code
  QTest::mouseClick(vip_.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(messages_.last(), "Такой штрих-код уже есть у клиента Первый (код 1)");
  // The refused code does not reach the field either, so a later save could not store the
  // duplicate.
  EXPECT_EQ(text(vip_.Edit3->text()), "");
}

// A letter does not stay out silently: the "a" leaves a 0, hence "10". The next two keys end as
// "05" and not as "1005", so the earlier digits have been dropped on the way.
TEST_F(ClientCardsWindow, ThePercentFieldTakesDigitsAndStartsOverAfterThree) {
  addClient(1, QStringLiteral("Первый"));
  open();
  // Emptied so that the result depends on the typed keys alone and not on the stored percentage.
  vip_.DBEdit3->clear();
  QTest::keyClicks(vip_.DBEdit3, QStringLiteral("1a"));
  EXPECT_EQ(text(vip_.DBEdit3->text()), "10");
  QTest::keyClicks(vip_.DBEdit3, QStringLiteral("05"));
  EXPECT_EQ(text(vip_.DBEdit3->text()), "05");
}

// ---- The account ------------------------------------------------------------------------

TEST_F(ClientCardsWindow, ATopUpByCardWritesTheAccountAndItsReceiptAndCancelWritesNothing) {
  addClient(1, QStringLiteral("Первый"), 5);
  addClient(20, QStringLiteral("Петров"), 20);
  open();
  selectClient(20);
  // With this box ticked the top-up asks for the amount itself and posts at once, without opening
  // the receipt order window.
  vip_.chbx_beznal->setChecked(true);

  // No answers are queued, so the box counts as cancelled. The balance, the history in doc7 and
  // both cash tables must be untouched.
  QTest::mouseClick(vip_.BitBtn1, Qt::LeftButton);  // the amount box cancelled
  EXPECT_EQ(inputs_, QStringList{"Безналичное пополнение счета|Введите сумму пополнения в целых рублях |0"});
  EXPECT_EQ(rows(QStringLiteral("select fschet, doc7 from tvip where fid = 20")), "20|null");
  EXPECT_EQ(rows(QStringLiteral("select count(*) from tkassap")), "0");
  EXPECT_EQ(rows(QStringLiteral("select count(*) from tkassa")), "0");

  answers_ = {QStringLiteral("150")};
  QTest::mouseClick(vip_.BitBtn1, Qt::LeftButton);
  // 20 + 150 = 170. The history entry in doc7 holds the amount, the new balance and the moment
  // from kNow.
  EXPECT_EQ(rows(QStringLiteral("select fschet, doc7 from tvip where fid = 20")), "170|+150=170-03.03.2025_14:05");
  // The receipt names the client in ffirm and fpost and has fbeznal set to 1, which marks it as
  // paid by card.
  EXPECT_EQ(
      rows(QStringLiteral("select fdocsclad, fsumdoc, fitogo, ffirm, fpost, fsclad, favtor, fbeznal from tkassap")),
      "0|150|150|Петров|Петров|2|Кассир|1");
  // The cash ledger row keeps the client's key, 20, in ffirm, where the receipt has the name.
  EXPECT_EQ(rows(QStringLiteral("select fsumdoc, fitogo, ffirm, fpost, foborot from tkassa")), "150|150|20|1|Приход");
  EXPECT_EQ(current(), 20);
  EXPECT_EQ(text(vip_.DBEdit10->text()), "170");
  EXPECT_TRUE(messages_.isEmpty());
}

// One row per direction, so that top-up and withdrawal run through the same steps. Both start from
// a balance of 150: 150 + 50 = 200 and 150 - 150 = 0.
struct CardOrderCase {
  const char* name;
  CashDirection direction;
  const char* suggested;  // the amount field when the window opens
  const char* typed;
  // The value expected in the shared state while the order is open: 1 for a top-up, 2 for a
  // withdrawal. It is 0 when no client account is involved.
  int mode;
  const char* after;  // fschet after the post
};
// GoogleTest finds this by argument-dependent lookup and prints the case name on failure; without
// it the struct would appear as raw bytes.
void PrintTo(const CardOrderCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface is added to the existing fixture because TestWithParam would bring in a
// second testing::Test base.
class CashAccountOrders : public ClientCardsWindow, public testing::WithParamInterface<CardOrderCase> {};

TEST_P(CashAccountOrders, PrepareTheOrderWindowInClientAccountModeAndItsPostChangesTheAccount) {
  const CardOrderCase& c = GetParam();
  addClient(1, QStringLiteral("Первый"), 5);
  addClient(20, QStringLiteral("Петров"), 150);
  open();
  selectClient(20);
  const bool receipt = c.direction == CashDirection::Receipt;
  // One branch is cast to the base so that the conditional has a common type and yields a
  // reference to the window itself.
  fiscal::CashOrderForm& window = receipt ? static_cast<fiscal::CashOrderForm&>(kassa_p_) : kassa_r_;
  QTest::mouseClick(receipt ? vip_.BitBtn1 : vip_.BitBtn2, Qt::LeftButton);
  // Withdrawing closes the account, so it asks first; yes_ is true here and the order window
  // opens.
  if (!receipt) {
    EXPECT_EQ(questions_, QStringList{"Закрываем счет клиента?|Закрытие счета клиента"});
  }

  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.pos(), QPoint(100, 235));
  EXPECT_EQ(state_.vip_kassa_mode, c.mode);
  EXPECT_EQ(state_.vipClient, 20);
  EXPECT_EQ(text(window.component<QLineEdit>(QStringLiteral("Edit2"))->text()), "Петров");
  EXPECT_EQ(text(window.component<QLineEdit>(QStringLiteral("DBEdit1"))->text()), "Моя фирма");
  EXPECT_EQ(text(window.component<QLineEdit>(QStringLiteral("DBEdit2"))->text()), "Розничный покупатель");
  EXPECT_FALSE(window.component<QAbstractButton>(QStringLiteral("SpeedButton5"))->isEnabled());
  QLineEdit* amount = window.component<QLineEdit>(QStringLiteral("DBEdit3"));
  // A withdrawal proposes the whole balance, 150, while a top-up leaves the amount to the cashier.
  EXPECT_EQ(text(amount->text()), c.suggested);

  // If the post went by the current row, client 1 would change; the query below expects its
  // balance still at 5.
  selectClient(1);  // the order keeps the client it was prepared for
  amount->clear();
  QTest::keyClicks(amount, QString::fromLatin1(c.typed));
  QTest::mouseClick(window.component<QAbstractButton>(QStringLiteral("SpeedButton4")), Qt::LeftButton);
  EXPECT_EQ(messages_, QStringList{"Проведено. Можно распечатать ордер."});
  EXPECT_EQ(rows(QStringLiteral("select fid, fschet from tvip order by fid")), std::string("1|5; 20|") + c.after);
  // The mode must fall back to 0 after the post, or the next ordinary order would still be tied to
  // a client's account.
  EXPECT_EQ(state_.vip_kassa_mode, 0);
  EXPECT_EQ(current(), 20);
  EXPECT_EQ(text(vip_.DBEdit10->text()), c.after);
}

INSTANTIATE_TEST_SUITE_P(Windows, CashAccountOrders,
                         testing::Values(CardOrderCase{"TopUp", CashDirection::Receipt, "", "50", 1, "200"},
                                         CardOrderCase{"Withdrawal", CashDirection::Outflow, "150", "150", 2, "0"}),
                         [](const testing::TestParamInfo<CardOrderCase>& info) { return info.param.name; });

// Nothing is selected by hand: with a single client the list opens on it. The refusal must come
// before the shared state is prepared, so the mode stays 0.
TEST_F(ClientCardsWindow, AnsweringNoToClosingTheAccountOpensNothing) {
  addClient(20, QStringLiteral("Петров"), 150);
  open();
  yes_ = false;
  QTest::mouseClick(vip_.BitBtn2, Qt::LeftButton);
  EXPECT_FALSE(kassa_r_.isVisible());
  EXPECT_EQ(state_.vip_kassa_mode, 0);
}

// ---- Search, the default client, the list ------------------------------------------------

TEST_F(ClientCardsWindow, TheSearchFindsByKeyOrCardCodeAsTheFieldShowsIt) {
  // The data set holds near misses: key 150 begins with 15, and both card codes begin with 99. A
  // search by prefix would land on the wrong client or find one where none should be found.
  addClient(3, QStringLiteral("Третий"), 0, QStringLiteral("9993777777774"));
  addClient(15, QStringLiteral("Пятнадцатый"), 0, QStringLiteral("9991577777772"));
  addClient(150, QStringLiteral("Сто пятидесятый"));
  open();
  // A window that is not active has no keyboard focus, which happens on a desktop without a window
  // manager; then the check is skipped.
  EXPECT_TRUE(vip_.Edit1->hasFocus() || !vip_.isActiveWindow());

  // The corrected keys must count as the field shows them. A search that collected raw keystrokes
  // would look for 175.
  QTest::keyClicks(vip_.Edit1, QStringLiteral("17"));
  QTest::keyClick(vip_.Edit1, Qt::Key_Backspace);  // corrected: "15" is searched
  QTest::keyClicks(vip_.Edit1, QStringLiteral("5"));
  QTest::keyClick(vip_.Edit1, Qt::Key_Return);
  EXPECT_EQ(current(), 15);

  QTest::keyClicks(vip_.Edit1, QStringLiteral("!9993777777774"));  // replaces the text searched before
  QTest::keyClick(vip_.Edit1, Qt::Key_Return);
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(text(vip_.Edit3->text()), "9993777777774");

  QTest::mouseClick(vip_.Edit1, Qt::LeftButton);
  EXPECT_EQ(text(vip_.Edit1->text()), "");
  // Replaces an emptied field; the selection and the shown card code both stay with client 3.
  QTest::keyClicks(vip_.Edit1, QStringLiteral("99"));  // no such key: nothing moves
  QTest::keyClick(vip_.Edit1, Qt::Key_Return);
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(text(vip_.Edit3->text()), "9993777777774");

  // An unknown card moves no selection, yet its code appears in Edit3. From then on the field no
  // longer shows the stored code of the selected client.
  QTest::keyClicks(vip_.Edit1, QStringLiteral("2000000000015"));  // a card nobody holds
  QTest::keyClick(vip_.Edit1, Qt::Key_Return);
  EXPECT_EQ(current(), 3);
  EXPECT_EQ(text(vip_.Edit3->text()), "2000000000015");
}

TEST_F(ClientCardsWindow, ADoubleClickPicksTheDefaultClientOnlyWhenOpenedFromTheSettings) {
  addClient(1, QStringLiteral("Первый"));
  addClient(2, QStringLiteral("Второй"));
  // Starts at a value different from both keys, so that the change to "1" can be seen.
  services_.settings.oclientu = QStringLiteral("0");
  vip_.openAsDefaultClientPicker({100, 200});
  EXPECT_EQ(vip_.pos(), QPoint(0, 260));
  // This caller code is what turns a double click into a choice; opening from the menu afterwards
  // has to win over it although the code remains in the session.
  EXPECT_EQ(services_.session.post_caller, Tf_vip_cl::kDefaultClientCaller);
  doubleClick(1);
  EXPECT_EQ(text(services_.settings.oclientu), "1");  // the list goes by name: "Второй", "Первый"
  EXPECT_EQ(chosen_, QStringList{"Первый"});

  open();  // the code 13 is still stored, but the list is a reference book now
  // Row 0 is client 2, so a choice made by mistake would turn the setting into "2".
  doubleClick(0);
  EXPECT_EQ(text(services_.settings.oclientu), "1");
  EXPECT_EQ(chosen_.size(), 1);
  EXPECT_TRUE(vip_.DBEdit1->hasFocus() || !vip_.isActiveWindow());
}

TEST_F(ClientCardsWindow, DeletedClientsLeaveTheListAndSavingBringsThemBack) {
  addClient(1, QStringLiteral("Анна"));
  addClient(2, QStringLiteral("Борис"));
  open();
  selectClient(2);
  // Deleting sets the mark fud to 1 and leaves the row in the table, which is what makes bringing
  // a client back possible.
  vip_.m_del->trigger();
  EXPECT_EQ(questions_, QStringList{"Удаление записи из  базы данных|Вы уверены?"});
  EXPECT_EQ(rows(QStringLiteral("select fud from tvip where fid = 2")), "1");
  ASSERT_EQ(vip_.rows().size(), 1u);
  EXPECT_EQ(servicesRefreshed_, 1);

  // The switch shows the deleted clients alone, not all of them together: one row is listed,
  // client 2.
  vip_.m_sh_del->trigger();
  EXPECT_EQ(text(vip_.m_sh_del->text()), "Скрыть удаленные");
  ASSERT_EQ(vip_.rows().size(), 1u);
  EXPECT_EQ(current(), 2);
  // Saving writes fud back to 0, so the client drops out of the list of deleted ones and that list
  // becomes empty.
  QTest::mouseClick(vip_.SpeedButton6, Qt::LeftButton);
  EXPECT_EQ(rows(QStringLiteral("select fud from tvip where fid = 2")), "0");
  EXPECT_TRUE(vip_.rows().empty());

  vip_.m_sh_del->trigger();
  EXPECT_EQ(text(vip_.m_sh_del->text()), "Показать удаленные");
  EXPECT_EQ(vip_.rows().size(), 2u);
}

// The balances are chosen against the alphabet: sorting by the second column gives 2, 3, 1 where
// the names would give 1, 2, 3.
TEST_F(ClientCardsWindow, ATitleClickSortsAndTypeAheadFindsByTheBeginningOfTheName) {
  addClient(1, QStringLiteral("Анна"), 300);
  addClient(2, QStringLiteral("Борис"), 100);
  addClient(3, QStringLiteral("Вера"), 200);
  open();
  // The header takes the click on its viewport; five pixels past the start of section 1 lies
  // inside the balance title.
  QTest::mouseClick(vip_.DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(vip_.DBGrid1->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
  ASSERT_EQ(vip_.rows().size(), 3u);
  EXPECT_EQ(vip_.rows()[0].fid, 2);
  EXPECT_EQ(vip_.rows()[2].fid, 1);
  // The grid shows the rows in their new order.
  const QAbstractItemModel* grid = vip_.DBGrid1->model();
  QStringList names;
  // Read through the grid's model, because the window's own rows could be sorted while the grid
  // still showed the old order.
  for (int row = 0; row < grid->rowCount(); ++row)
    names << grid->index(row, 0).data().toString() + u'=' + grid->index(row, 1).data().toString();
  EXPECT_EQ(names.join(u' '), QStringLiteral("Борис=100 Вера=200 Анна=300"));

  vip_.DBGrid1->setFocus();
  vip_.DBGrid1->setCurrentIndex(vip_.DBGrid1->model()->index(0, 0));
  // Typed through typeText since QTest::keyClicks works with Latin-1 characters and cannot carry
  // Cyrillic. The search starts on row 0, "Борис", and has to move to "Вера".
  testsupport::typeText(vip_.DBGrid1, QStringLiteral("Ве"));
  EXPECT_EQ(current(), 3);
  // The collected letters live in the session, so Escape must clear them there.
  QTest::keyClick(vip_.DBGrid1, Qt::Key_Escape);
  EXPECT_EQ(text(services_.session.typeAheadText), "");
}

// ---- Printing -----------------------------------------------------------------------------

TEST_F(ClientCardsWindow, ThePrintShowsACardForEveryListedClientWithItsEan13) {
  addClient(1, QStringLiteral("Анна"), 0, QStringLiteral("9991777777770"));
  addClient(15, QStringLiteral("Борис"), 0, QStringLiteral("9991577777772"));
  open();
  QTest::mouseClick(vip_.SpeedButton3, Qt::LeftButton);
  // Must stop here on failure, because previews_[0] is read next; the recorded messages tell why
  // no report came.
  ASSERT_EQ(previews_.size(), 1u) << text(messages_.join(u'\n'));
  QStringList names;
  QStringList barcodes;
  for (const reports::PreparedPage& page : previews_[0].pages)
    for (const reports::PreparedItem& item : page.items) {
      if (item.kind == reports::PreparedItem::Kind::Barcode) {
        barcodes << item.text;
        // An empty answer means that the code can be drawn as the type the template asks for,
        // check digit included.
        EXPECT_EQ(text(reports::barcodeProblem(item.barcodeType, item.text)), "");
      }
      // The template puts other texts on the card too, so only the two known names are collected.
      if (item.text == u"Анна" || item.text == u"Борис") names << item.text;
    }
  EXPECT_EQ(names, (QStringList{"Анна", "Борис"}));
  EXPECT_EQ(barcodes, (QStringList{"9991777777770", "9991577777772"}));

  // A template that does not exist gives one message and no second preview. Exactly one message
  // also shows that the successful print before it said nothing.
  services_.settings.fShkod_vip = QStringLiteral("forms\\no_such_template.lrf");
  QTest::mouseClick(vip_.SpeedButton3, Qt::LeftButton);
  EXPECT_EQ(previews_.size(), 1u);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Отсутствует шаблон для печати - "))) << text(messages_[0]);
}

}  // namespace
