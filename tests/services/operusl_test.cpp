// The service sale and one-off service windows as an operator drives them, and what lands in the database.
#include "service_fixture.h"
#include "services/service_lists.h"

#include "services/ui/ntusl.h"
#include "services/ui/operusl.h"
#include "services/ui/rows_model.h"
#include "support/typing.h"

#include <QTest>
#include <set>

namespace servicestest {
namespace {

// Drives the sale window with keys, clicks and direct calls to its handlers. Messages are gathered
// in said and OK/Cancel questions in asked, so no modal dialog can stop a test. The tests set the
// data and settings first and then call openFromMenu(), which reads them.
class ServiceWindowTest : public ServiceFixture {
 protected:
  // The window member already exists when this body runs. The settings and the group still take
  // effect because the window reads them on opening; client 3 becomes the default client there.
  ServiceWindowTest() {
    services.settings.oclientu = QStringLiteral("3");
    db().exec(QStringLiteral("insert into tgusluga (fid, fdescr, fud) values (1, 'Парикмахерская', 0)"));
    db().commit();
    // A function and not a value, so a register chosen later with useRegister() is picked up when
    // the window asks.
    window.neighbours.fiscalContext = [this] { return context; };
    // Answers with the answer member, which is false (Cancel) unless a test changes it, and keeps
    // caption and text joined by '|'.
    window.dialogs.askOkCancel = [this](const QString& caption, const QString& text) {
      asked << caption + u'|' + text;
      return answer;
    };
  }
  void enter(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Return); }
  // Adds a service line as the operator does: puts the cursor on the row with this tusluga key,
  // then presses Enter.
  void addService(int key) {
    window.DBGrid2->setCurrentIndex(window.catalogueModel()->index(window.catalogueModel()->rowOfKey(key), 1));
    enter(window.DBGrid2);
  }

  // Must stay declared before window, whose initializer uses it; members are constructed in order
  // of declaration.
  shell::FormEnvironment environment{false, [this](const QString& t) { said << t; }};
  services::Tf_operusl window{environment, services};
  QStringList asked;
  bool answer = false;
};

TEST_F(ServiceWindowTest, OpeningListsTheFirmsServicesAndTheDefaultClient) {
  services.settings.tarif = true;
  // The second argument decides what the menu allows: with 3 both items are disabled, with 5
  // MenuItem2 is enabled. The window is closed and reopened below to show that the new value is
  // applied to the same object.
  window.openFromMenu(QPoint(10, 10), 3);
  EXPECT_EQ(window.DBEdit11->text(), QStringLiteral("Салон 'Локон'"));
  EXPECT_EQ(window.currentClient()->key, 3);
  // The fixture has a fourth service, 201, which the back office lists show; it is left out here.
  EXPECT_EQ(window.catalogueModel()->rowCount(), 3);
  EXPECT_EQ(window.CheckListBox1->count(), 1);
  EXPECT_EQ(window.CheckListBox1->item(0)->text(), QStringLiteral("1 Парикмахерская"));
  EXPECT_FALSE(window.MenuItem2->isEnabled());
  EXPECT_FALSE(window.MenuItem3->isEnabled());
  EXPECT_TRUE(window.ChBx_filtr->isChecked());
  EXPECT_TRUE(window.SpeedButton2->isHidden());
  window.close();
  window.openFromMenu(QPoint(10, 10), 5);
  EXPECT_TRUE(window.MenuItem2->isEnabled());
}

// A card read by the scanner, two services, the client's discount, posted by F5.
TEST_F(ServiceWindowTest, AScannedCardTwoServicesAndF5PostTheSale) {
  window.openFromMenu(QPoint(10, 10), 5);
  // The leading "!" marks scanner input; Enter ends it and the client with that card becomes
  // current.
  testsupport::typeText(window.Edit2, QStringLiteral("!2000000000017"));
  enter(window.Edit2);
  EXPECT_EQ(window.currentClient()->key, 1);
  // The click handler sets the payment from the client, and for client 1 it ticks the account box.
  // It is unticked next so that the sale is stored with kind 1 and not charged to the account.
  window.DBGrid1Click();
  window.ChBx_abonement->setChecked(false);
  addService(101);
  addService(102);
  // 100 for service 101 plus 250.5 for service 102.
  EXPECT_EQ(window.Edit5->text(), QStringLiteral("350.5"));
  QTest::mouseClick(window.ChBx_skidka, Qt::LeftButton);
  // 15 percent off: 350.5 x 0.85 = 297.925. The third decimal is kept on screen and in fsum, not
  // rounded to kopecks.
  EXPECT_EQ(window.Edit5->text(), QStringLiteral("297.925"));
  // Qt matches shortcuts against the active window, so F5 sent before activation could be lost.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(window.DBGrid3, Qt::Key_F5);
  // The messages shown to the operator are printed on failure, since they say why the sale was
  // refused.
  ASSERT_EQ(count(QStringLiteral("tjusluga")), 1) << said.join(u'\n').toStdString();
  EXPECT_EQ(rows(QStringLiteral("select fsum, fko, fclient, ffirm, fmast from tjusluga")), "297.925|1|1|7|1");
  EXPECT_EQ(count(QStringLiteral("tddusluga")), 2);
  // Cancel to "Проведено . Закрыть?" shows the posted document.
  EXPECT_TRUE(asked.last().endsWith(QStringLiteral("Проведено . Закрыть?")));
  EXPECT_FALSE(window.Edit1->text().isEmpty());
  EXPECT_EQ(window.lineModel()->rowCount(), 2);
  EXPECT_TRUE(window.SpeedButton2->isVisible());
}

TEST_F(ServiceWindowTest, ASubscriptionCardTicksTheAccountOrRepricesTheLines) {
  window.openFromMenu(QPoint(10, 10), 5);
  addService(101);
  // The subscription card ticks the account box and the field is emptied, ready for the next
  // entry.
  testsupport::typeText(window.Edit2, QStringLiteral("!9990001"));
  enter(window.Edit2);
  EXPECT_TRUE(window.ChBx_abonement->isChecked());
  EXPECT_TRUE(window.Edit2->text().isEmpty());
  // With this box ticked the same field has another use: the 2 entered brings the line of service
  // 101 from 100 down to 95, so the 2 is not itself the percentage. Both the line and the total
  // must follow.
  window.ChBx_skidka1->setChecked(true);
  window.Edit2->setText(QStringLiteral("2"));
  enter(window.Edit2);
  EXPECT_EQ(window.sale().lines()[0].price, money("95"));
  EXPECT_EQ(window.Edit5->text(), QStringLiteral("95"));
}

TEST_F(ServiceWindowTest, ClientNamesChooseThePaymentAndTheCalculatorShowsTheChange) {
  window.openFromMenu(QPoint(10, 10), 5);
  // Client 3 ticks neither box, 4 the card box and 1 the account box. They are chosen in turn in
  // one window, so going from 4 to 1 must also clear the card tick left by 4.
  for (const auto& [key, card, account] :
       {std::tuple{3, false, false}, std::tuple{4, true, false}, std::tuple{1, false, true}}) {
    window.DBGrid1->setCurrentIndex(window.clientModel()->index(window.clientModel()->rowOfKey(key), 1));
    window.DBGrid1Click();
    EXPECT_EQ(window.ChBx_beznal->isChecked(), card) << key;
    EXPECT_EQ(window.ChBx_abonement->isChecked(), account) << key;
  }
  // The total is set by hand, so no lines are needed: 500 - 350 = 150 in change, 300 - 350 = -50
  // on a red field.
  window.Edit5->setText(QStringLiteral("350"));
  for (const auto& [received, change, red] : {std::tuple{"500", "150", false}, std::tuple{"300", "-50", true}}) {
    // Typing adds to the text already there, so the previous amount has to go first.
    window.Edit3->clear();
    testsupport::typeText(window.Edit3, QString::fromLatin1(received));
    enter(window.Edit3);
    EXPECT_EQ(window.Edit4->text(), QString::fromLatin1(change));
    EXPECT_EQ(window.Edit4->palette().color(QPalette::Base) == QColor(255, 0, 0), red);
  }
  // Eight characters are already in the field; the ninth typed resets it to 0 and is not added.
  window.Edit3->setText(QStringLiteral("12345678"));
  testsupport::typeText(window.Edit3, QStringLiteral("9"));
  EXPECT_EQ(window.Edit3->text(), QStringLiteral("0"));
}

// The generic clients are known by their names in any letter case.
TEST_F(ServiceWindowTest, TheCashAndCardClientsWhateverTheCaseOfTheirNames) {
  // The names are changed before the window opens, because it reads its client list on opening.
  db().exec(QStringLiteral("update tvip set fshortname = 'Наличные' where fid = 3"));
  db().exec(QStringLiteral("update tvip set fshortname = 'БЕЗНАЛИЧНЫЙ РАСЧЕТ' where fid = 4"));
  db().commit();
  window.openFromMenu(QPoint(10, 10), 5);
  // "БЕЗНАЛИЧНЫЙ" contains "НАЛИЧ", so a card client could be mistaken for a cash one by a search
  // inside the name. Client 4 must still tick the card box.
  for (const auto& [key, card] : {std::pair{3, false}, std::pair{4, true}}) {
    window.DBGrid1->setCurrentIndex(window.clientModel()->index(window.clientModel()->rowOfKey(key), 1));
    window.DBGrid1Click();
    EXPECT_EQ(window.ChBx_beznal->isChecked(), card) << key;
    EXPECT_FALSE(window.ChBx_abonement->isChecked()) << key;
  }
  for (const char* name : {"наличные", "Наличные", "НАЛИЧ."})
    EXPECT_TRUE(services::isCashClientName(QString::fromUtf8(name)));
  for (const char* name : {"безнал", "Безнал.", "БЕЗНАЛИЧНЫЙ"})
    EXPECT_TRUE(services::isCardClientName(QString::fromUtf8(name)));
  EXPECT_FALSE(services::isCashClientName(QStringLiteral("Иванова Анна")));
}

TEST_F(ServiceWindowTest, TypingInTheListsFindsByNameAndATitleSorts) {
  window.openFromMenu(QPoint(10, 10), 5);
  // The column under the cursor decides what is searched; column 1 is the name, so "Ок" leads to
  // "Окраска", key 102.
  window.DBGrid2->setCurrentIndex(window.catalogueModel()->index(0, 1));
  testsupport::typeText(window.DBGrid2, QStringLiteral("Ок"));
  EXPECT_EQ(window.catalogueModel()->keyAt(window.DBGrid2->currentIndex().row()), 102);
  // Escape drops the letters typed so far; otherwise the next search would continue them.
  QTest::keyClick(window.DBGrid2, Qt::Key_Escape);
  EXPECT_TRUE(window.catalogueSearch().isEmpty());
  window.DBGrid1->setFocus();
  testsupport::typeText(window.DBGrid1, QStringLiteral("Пет"));
  EXPECT_EQ(window.currentClient()->key, 2);
  // Column 2 is the price: 103 at 80 comes first, 101 at 100 next and 102 at 250.5 last.
  window.DBGrid2TitleClick(2);
  EXPECT_EQ(window.catalogueModel()->keyAt(0), 103);
  EXPECT_EQ(window.catalogueModel()->keyAt(2), 102);
}

// A firm with hundreds of services and clients: the window reads a page of
// each, and the default client, a search or a sort reads on as far as it needs.
// Names repeat in pairs, so a page boundary falls between equal names.
TEST_F(ServiceWindowTest, LongListsAreReadAPageAtATimeAndSearchesReadOn) {
  constexpr int kMore = 250;
  // i / 2 gives the pairs: 240 and 241 both become "Услуга 120". Padding to three digits makes
  // text order the same as number order. Prices fall from 1000 to 751, above the 80 of service
  // 103, which stays the cheapest.
  for (int i = 0; i < kMore; ++i) {
    db().exec(QStringLiteral("insert into tusluga (fid, fdescr, fcena, fgroup, fud, fmaxskidka, ffirm) "
                             "values (?, ?, ?, 1, 0, 0, 7)"),
              {1000 + i, QStringLiteral("Услуга %1").arg(i / 2, 3, 10, QLatin1Char('0')), 1000 - i});
    db().exec(
        QStringLiteral("insert into tvip (fid, fobject, fshortname, fskidka, fud, fschet) "
                       "values (?, ?, ?, 0, 0, 0)"),
        {1000 + i, QStringLiteral("V%1").arg(i), QStringLiteral("Яковлев %1").arg(i / 2, 3, 10, QLatin1Char('0'))});
  }
  db().commit();
  // Client 1240 is "Яковлев 120", far down the list by name, so opening has to read on until it is
  // found.
  services.settings.oclientu = QStringLiteral("1240");
  window.openFromMenu(QPoint(10, 10), 5);
  services::RowsModel* catalogue = window.catalogueModel();
  EXPECT_EQ(catalogue->rowCount(), services::RowsModel::kPageRows);
  EXPECT_TRUE(catalogue->canFetchMore());
  EXPECT_EQ(window.currentClient()->key, 1240);

  window.DBGrid2->setCurrentIndex(catalogue->index(0, 1));
  // Keys 1240 and 1241 share this name; the search stops at the first of them.
  testsupport::typeText(window.DBGrid2, QStringLiteral("Услуга 120"));
  EXPECT_EQ(catalogue->keyAt(window.DBGrid2->currentIndex().row()), 1240);
  QTest::keyClick(window.DBGrid2, Qt::Key_Escape);
  // Over the code column a code matches whole, not by its beginning.
  window.DBGrid2->setCurrentIndex(catalogue->index(0, 0));
  const int first = catalogue->keyAt(0);
  // Keys 1240 to 1249 begin with 124 but no key equals it, so the cursor stays on the first row.
  // The 5 typed next completes 1245.
  testsupport::typeText(window.DBGrid2, QStringLiteral("124"));
  EXPECT_EQ(catalogue->keyAt(window.DBGrid2->currentIndex().row()), first);
  testsupport::typeText(window.DBGrid2, QStringLiteral("5"));
  EXPECT_EQ(catalogue->keyAt(window.DBGrid2->currentIndex().row()), 1245);
  QTest::keyClick(window.DBGrid2, Qt::Key_Escape);

  // The row count alone would miss one key repeated and another skipped. The set of keys has to
  // reach the expected size as well.
  const auto everyKeyOnce = [](services::RowsModel* model, int expected) {
    model->fetchAll();
    std::set<int> keys;
    for (int row = 0; row < model->rowCount(); ++row) keys.insert(model->keyAt(row));
    return model->rowCount() == expected && static_cast<int>(keys.size()) == expected;
  };
  window.DBGrid2TitleClick(2);
  EXPECT_EQ(catalogue->keyAt(0), 103);  // the cheapest, 80
  EXPECT_TRUE(everyKeyOnce(catalogue, kMore + 3));
  // By name the order has ties, so pages that continued from the name alone could lose or repeat
  // one of a pair. Client names come in the same pairs.
  window.DBGrid2TitleClick(1);
  EXPECT_TRUE(everyKeyOnce(catalogue, kMore + 3));
  EXPECT_TRUE(everyKeyOnce(window.clientModel(), kMore + 4));
}

TEST_F(ServiceWindowTest, RefusalKeepsTheLines) {
  window.openFromMenu(QPoint(10, 10), 5);
  window.DBGrid1->setCurrentIndex(window.clientModel()->index(window.clientModel()->rowOfKey(2), 1));
  window.DBGrid1Click();
  // Two lines of 250.5 make 501 before any discount, more than the 300 named in the refusal.
  addService(102);
  addService(102);
  window.SpeedButton3Click();
  EXPECT_TRUE(said.last().startsWith(QStringLiteral("Недостаточно средств на счете - 300")));
  EXPECT_EQ(window.lineModel()->rowCount(), 2);
  EXPECT_EQ(count(QStringLiteral("tjusluga")), 0);

  // Nor does closing drop them unasked: "Нет" keeps the window with its lines, "Да" lets them go.
  QStringList closing;
  bool drop = false;
  // Replaces the Yes/No question for this test. The answer is read from drop at each call, so one
  // function serves both attempts to close.
  window.dialogs.askYesNo = [&](const QString&, const QString& text) {
    closing << text;
    return drop;
  };
  // close() returns false when the window refuses its close event.
  EXPECT_FALSE(window.close());
  EXPECT_EQ(closing.size(), 1);
  EXPECT_EQ(window.lineModel()->rowCount(), 2);
  drop = true;
  EXPECT_TRUE(window.close());
  // The second attempt asks again; the earlier "Нет" is not remembered.
  EXPECT_EQ(closing.size(), 2);
}

// Drives the one-off sale window. The constructor sets the two parties and replaces what the
// window takes from outside: the fiscal context, the program folder and the Yes/No question.
class OneOffWindowTest : public ServiceFixture {
 protected:
  OneOffWindowTest() {
    services.settings.firm = QStringLiteral("F7");
    services.settings.pokup = QStringLiteral("F8");
    window.neighbours.fiscalContext = [this] { return context; };
    // The variants file is looked for in this folder, so a test can supply its own by writing to
    // the fixture's folder.
    window.neighbours.programFolder = [this] { return folder.path(); };
    // Notes the question and answers No, so a sale that needs confirmation does not go through.
    window.dialogs.askYesNo = [this](const QString& text) {
      asked << text;
      return false;
    };
  }
  shell::FormEnvironment environment{false, [this](const QString& t) { said << t; }};
  services::Tf_NTusl window{environment, services};
  QStringList asked;
};

TEST_F(OneOffWindowTest, PostsAsksBeforeTheSameSaleAgainAndReprints) {
  // Written before the window opens, since the list of variants is filled on opening.
  folder.write(QStringLiteral("varusl.txt"), QStringLiteral("Стрижка\nБритьё\n").toUtf8());
  window.openFromMenu(QPoint(0, 0));
  // Opened a second time on purpose: two entries, not four, show that the list is refilled and not
  // added to.
  window.openFromMenu(QPoint(0, 0));
  EXPECT_EQ(window.ComboBox1->count(), 2);
  EXPECT_EQ(window.e_pokup->text(), QStringLiteral("Другая фирма"));
  window.ComboBox1->setCurrentIndex(1);
  // Enter in the combo box copies the chosen variant to the service name field.
  QTest::keyClick(window.ComboBox1->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(window.Edit1->text(), QStringLiteral("Бритьё"));
  window.Edit2->setText(QStringLiteral("200"));
  window.Edit3->setText(QStringLiteral("1"));
  QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(count(QStringLiteral("tkassap")), 2);
  EXPECT_FALSE(window.lastNumber().isEmpty());
  // Nothing in the fields has changed since the posting, so the window asks first. The answer is
  // No, and the count stays at 2.
  QTest::mouseClick(window.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(asked.size(), 1);
  EXPECT_EQ(count(QStringLiteral("tkassap")), 2);
  // A register is set just before the reprint, so that there is a tape to look for the number on.
  useRegister(0, false, false);
  QTest::mouseClick(window.BitBtn2, Qt::LeftButton);
  EXPECT_TRUE(paper(QStringLiteral("register1")).contains(QStringLiteral("№ док.") + window.lastNumber()));
  EXPECT_EQ(said.last(), QStringLiteral("Чек ККМ распечатан?"));
}

}  // namespace
}  // namespace servicestest
