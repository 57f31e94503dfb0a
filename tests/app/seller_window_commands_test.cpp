// The back-office work that the windows a seller opens can reach by their own buttons: each runs only where the
// main menu gives the user its item, and a seller is told so and gets nothing opened or written.
#include "app/main_window.h"
#include "fiscal/ui/kassa_r.h"
#include "receipt/ui/jp.h"
#include "receipt/ui/obmen_z.h"
#include "receipt/ui/oprichod.h"
#include "receipt/ui/prichod.h"
#include "sale/ui/raschod.h"
#include "shell/db.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "wholesale/ui/opt.h"
#include "wholesale/ui/otgruz.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// The whole program on a database with one goods item, the wholesale window
// in the menu and write-offs allowed to sellers.
class SellerWindowCommands : public testing::Test {
 public:
  // The settings file and the database have to be in the folder before the form is built on it.
  // Each test gets a new fixture object, so nothing written by one command reaches the test of
  // another.
  void SetUp() override {
    ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                             "[DB]\r\nHostName=localhost\r\n[User]\r\nnomess=1\r\ns_warn=0\r\noptopt=1\r\nspis=1\r\n"));
    ASSERT_TRUE(testsupport::copyTemplateDatabase(folder.path() + QStringLiteral("derado7re.fdb")));
    form = std::make_unique<app::TForm1>(db, [this](const QString& text) { messages << text; });
    form->show();
    form->FormCreate();
    form->createWindows();
    // The goods item has FID 5, the number that the shipment list, the repricing and the stored
    // document line all refer to.
    form->db().exec(
        QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FSHKOD, FCENAR, FCENAZ, FCENAO, FUD, "
                       "FSKLAD, FDEL) values (5, '5', 0, 'Чай', 'шт.', '4600000000017', 100, 60, 80, 0, 0, 0)"));
    form->db().commit();
  }
  // The message callbacks given to the form and its windows append to the fixture's list, so the
  // form must go while that list still exists.
  void TearDown() override { form.reset(); }

  // The session has to hold the user and the rights before afterLogIn runs. The messages are
  // cleared last, so a test sees only what the command itself says. It can be called again on the
  // same form to change the level.
  void logIn(int rights) {
    form->session().user_name = QStringLiteral("Иванов");
    form->session().rights = rights;
    form->afterLogIn();
    messages.clear();
  }
  template <class T>
  T* window() const {
    return form->windows().get<T>();
  }
  template <class T>
  bool showing() const {
    // A window that was not found counts as not showing, so callers need no null check of their
    // own.
    T* found = window<T>();
    return found && found->isVisible();
  }

  // The shipment list from the menu, with the goods item on it.
  shipment::Tf_otgruz* shipmentList() {
    // The menu handler runs first, then item 5 is put on the list, so the buttons tried afterwards
    // have goods to pass on. The result is null if the list window is not found.
    form->runHandler(QStringLiteral("MenuItem31Click"));
    auto* list = window<shipment::Tf_otgruz>();
    if (list) list->vibor2(shell::Currency::fromInt(2), 5);
    return list;
  }
  // A write-off from the sale window, as a seller with write-offs allowed opens it.
  receipt::Tf_prichod* writeOff() {
    form->runHandler(QStringLiteral("m_oper_rClick"));
    auto* sale = window<sale::Tf_raschod>();
    if (!sale) return nullptr;
    // The write-off is reached from the sale window and not from the main menu, since the
    // purchases item there is closed to a seller. Either window missing gives null, and callers
    // still check that the purchases window is visible.
    sale->SpeedButton17Click();
    auto* purchases = window<receipt::Tf_prichod>();
    // Replaced dialogs keep the test from waiting for an answer: texts go to the message list and
    // every question is answered yes.
    if (purchases)
      purchases->setDialogs(
          {[this](const QString& text) { messages << text; }, [](const QString&, const QString&) { return true; }});
    return purchases;
  }
  // A stored document of journal kind `kind` (0 purchase, 1 write-off, 5
  // posting), unposted, reopened from the purchases journal as a seller
  // with write-offs allowed opens it.
  bool reopenStored(int kind) {
    // The three inserts make one document tied together by the number 901: its header, its journal
    // row and one line of item 5, a single piece at 60 purchase and 100 sale price. The kind goes
    // into FREG2 of the journal row.
    form->db().exec(
        QStringLiteral("insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FFIRM, FSCLAD, FOSN, "
                       "FAVTOR, FPFIRM, FUD) values (901, '901', 60, 100, current_date, '', 0, '', "
                       "'Кладовщик', '1', 0)"));
    form->db().exec(QStringLiteral("insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, "
                                   "FREG3, FREG4, FPFIRM, FUD, FSKLAD) values (901, '901', 60, 100, current_date, "
                                   "'10:00:00', 0, ?, 0, 0, '1', 0, 0)"),
                    {kind});
    form->db().exec(
        QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FDESCR, FKOL, FIZM, FCENAZ, FCENAR, "
                       "FSUMZS, FSUMRS, FNS, FPROZ, FUP, FKOLUP) values (901, '901', 5, 'Чай', 1, 'шт.', "
                       "60, 100, 60, 100, 1, 0, 1, 1)"));
    form->db().commit();
    form->runHandler(QStringLiteral("m_jrn_pClick"));
    auto* journal = window<receipt::Tf_jp>();
    if (!journal || !journal->isVisible()) return false;
    journal->ask = [](const QString&, const QString&) { return true; };
    const auto tell = [this](const QString& text) { messages << text; };
    const auto yes = [](const QString&, const QString&) { return true; };
    // Which of the two windows the double click opens depends on the kind, so both get their
    // dialogs beforehand. The posting window takes a third callback, left empty here.
    if (auto* purchases = window<receipt::Tf_prichod>()) purchases->setDialogs({tell, yes});
    if (auto* postings = window<receipt::Tf_oprichod>()) postings->setDialogs({tell, yes, {}});
    journal->SpeedButton8Click();
    // Without a current row the double click would have no document to open, and a seller's pass
    // could look like a refusal. False makes the caller's assertion fail instead.
    if (journal->currentRow() < 0) return false;
    journal->DBGrid1DblClick();
    // The test by rights level calls this twice on one database. Removing the rows lets the second
    // call insert document 901 again and find only one of it. A window already opened stays as it
    // is.
    form->db().exec(QStringLiteral("delete from TDDPRICHOD where FNUMDOC = '901'"));
    form->db().exec(QStringLiteral("delete from TJPRICHOD where FNUMDOC = '901'"));
    form->db().exec(QStringLiteral("delete from TDPRICHOD where FNUMDOC = '901'"));
    form->db().commit();
    return true;
  }
  int wholesaleRepricings() {
    // The count covers the whole table, so the seller's pass, which expects none, also shows that
    // the template database brings no such rows.
    return form->db().scalar(QStringLiteral("select count(*) from TJOPT where FCODEDOC = 2")).toInt();
  }

  // Members are destroyed in reverse order, so the folder outlives the connection to the database
  // file lying in it.
  testsupport::TemporaryProgramFolder folder{false};
  shell::Db db;
  QStringList messages;
  std::unique_ptr<app::TForm1> form;
};

// Reaching a command and its having done its work are told apart, so a button that was never
// reached cannot pass for a refused one.
struct InnerCommand {
  const char* name;
  const char* item;  // the caption of the menu item the work stands for
  // Triggers the command as the user would; false when its window could not be reached.
  std::function<bool(SellerWindowCommands&)> trigger;
  // Whether the work was done: its window shown or its rows written.
  std::function<bool(SellerWindowCommands&)> done;
};

// Failure reports name the command instead of dumping the bytes of the structure.
void PrintTo(const InnerCommand& command, std::ostream* os) { *os << command.name; }

// The table's functions are lambdas outside the class, which is why the fixture keeps its helpers
// and members public.
class SellerWindowCommand : public SellerWindowCommands, public testing::WithParamInterface<InnerCommand> {};

// The seller goes first on purpose: both passes share one form and one database, and a window
// opened or rows written by the administrator would make the seller's check fail.
TEST_P(SellerWindowCommand, RefusedToASellerAndRunForAnAdministrator) {
  const InnerCommand& command = GetParam();
  const QString refusal = QStringLiteral("Нет доступа к команде «%1».").arg(QString::fromUtf8(command.item));

  logIn(1);
  ASSERT_TRUE(command.trigger(*this));
  EXPECT_FALSE(command.done(*this));
  // Only the presence of the refusal is required, as other messages may come with it. For the
  // repricing command it reads «Нет доступа к команде «Переоценка».».
  EXPECT_TRUE(messages.contains(refusal)) << messages.join(u'\n').toStdString();

  logIn(7);
  ASSERT_TRUE(command.trigger(*this));
  EXPECT_TRUE(command.done(*this)) << messages.join(u'\n').toStdString();
  EXPECT_FALSE(messages.contains(refusal));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SellerWindowCommand,
    testing::Values(InnerCommand{"ShipmentListIntoReceipt", "Закупка / Списание",
                                 [](SellerWindowCommands& t) {
                                   auto* list = t.shipmentList();
                                   // The comma expression yields true after the click; a missing
                                   // list gives false before the button is touched.
                                   return list && (list->SpeedButton4->click(), true);
                                 },
                                 [](SellerWindowCommands& t) { return t.showing<receipt::Tf_prichod>(); }},
                    InnerCommand{"ShipmentListIntoTransfer", "Оприходование/Перемещение",
                                 [](SellerWindowCommands& t) {
                                   auto* list = t.shipmentList();
                                   return list && (list->SpeedButton6->click(), true);
                                 },
                                 [](SellerWindowCommands& t) { return t.showing<receipt::Tf_oprichod>(); }},
                    InnerCommand{"WholesaleRepricingPosted", "Переоценка",
                                 [](SellerWindowCommands& t) {
                                   t.form->runHandler(QStringLiteral("Menu_optClick"));
                                   auto* opt = t.window<wholesale::Tf_opt>();
                                   if (!opt || !opt->isVisible()) return false;
                                   opt->SpeedButton18Click();
                                   opt->pickForRepricing(5);
                                   // With no row picked there would be nothing to post, so the
                                   // command counts as not reached.
                                   if (opt->repricing().rows.empty()) return false;
                                   opt->SpeedButton13->click();
                                   return true;
                                 },
                                 [](SellerWindowCommands& t) { return t.wholesaleRepricings() > 0; }},
                    InnerCommand{"WriteOffCsvExchange", "Закупка / Списание",
                                 [](SellerWindowCommands& t) {
                                   auto* purchases = t.writeOff();
                                   // The seller must get this far too: the write-off window is
                                   // open to both levels, and only the button inside it is
                                   // refused.
                                   if (!purchases || !purchases->isVisible()) return false;
                                   purchases->SpeedButton11->click();
                                   return true;
                                 },
                                 [](SellerWindowCommands& t) { return t.showing<receipt::Tf_obmen_z>(); }},
                    InnerCommand{"WriteOffCashOutflowOrder", "Касса (Расход)",
                                 [](SellerWindowCommands& t) {
                                   auto* purchases = t.writeOff();
                                   if (!purchases || !purchases->isVisible()) return false;
                                   purchases->SpeedButton9->click();
                                   return true;
                                 },
                                 // An unsaved write-off: the order's own check answers once the command runs.
                                 [](SellerWindowCommands& t) {
                                   // No window or row shows that this command ran, so its own
                                   // complaint serves as proof. The seller's pass must lack that
                                   // text, which means the rights are asked before the document is
                                   // checked.
                                   return !t.messages.filter(QStringLiteral("Проведите или сохраните")).isEmpty();
                                 }},
                    InnerCommand{"PurchasesJournalReopensAPurchase", "Закупка / Списание",
                                 [](SellerWindowCommands& t) { return t.reopenStored(0); },
                                 [](SellerWindowCommands& t) { return t.showing<receipt::Tf_prichod>(); }},
                    InnerCommand{"PurchasesJournalReopensAPosting", "Оприходование/Перемещение",
                                 [](SellerWindowCommands& t) { return t.reopenStored(5); },
                                 [](SellerWindowCommands& t) { return t.showing<receipt::Tf_oprichod>(); }}),
    [](const testing::TestParamInfo<InnerCommand>& info) { return std::string(info.param.name); });

// The write-offs `spis` gives a seller stay open to reopen from the journal.
TEST_F(SellerWindowCommands, ASellerReopensAWriteOffFromThePurchasesJournal) {
  logIn(1);
  // Kind 1 is a write-off. At the same rights level the table above expects kind 0, a purchase, to
  // be refused, so the journal has to decide by the kind of the document and not by the window it
  // opens.
  ASSERT_TRUE(reopenStored(1));
  EXPECT_TRUE(showing<receipt::Tf_prichod>());
  // The rows are already deleted by now, so the number comes from what the window loaded when it
  // opened.
  EXPECT_EQ(window<receipt::Tf_prichod>()->ed_num->text(), QStringLiteral("901"));
  EXPECT_TRUE(messages.filter(QStringLiteral("Нет доступа")).isEmpty()) << messages.join(u'\n').toStdString();
}

}  // namespace
