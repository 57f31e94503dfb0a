/*
 * Exercises the warehouse list window against a Firebird test database: picking a warehouse for a
 * caller window, working in the list opened from the menu, adding, renaming, deleting and
 * type-ahead search. The fixture owns the database, the session services and the window, and puts
 * recorders in place of message boxes and yes/no questions, so a test clicks real widgets and then
 * reads the recorded texts and the tables. A choice travels from a click in the grid to the
 * write-back registered under the caller's code, and from there into that caller's query. Rows
 * must be inserted and the list opened before a click, because the click helper looks the row up
 * in the loaded list. Deletion results are also read through a second connection, which tells
 * committed work from pending work.
 */
#include "catalog/ui/sklads.h"
#include "catalog/warehouse_store.h"
#include "shell/shell_services.h"
#include "support/qt_printers.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QTest>
#include <memory>
#include <ostream>
#include <set>

using catalog::SkladCallers;
using catalog::Tf_sklad;
using catalog::WarehouseChoice;

namespace {

// The tables a warehouse's deletion empties, with the column naming the warehouse.
struct BoundTable {
  // Both names are pasted into the SQL text, since identifiers cannot be bound as parameters; the
  // warehouse key itself is bound.
  const char* table;
  const char* column;
};
// The column is spelled FSCLAD in some tables and FSKLAD in others, so each table carries its own.
// The order matters to the failure tests, which pick entries by position, and TSKLAD, keyed by its
// own FID, has to stay last for back() to mean the warehouse row.
const std::vector<BoundTable> kBoundTables = {
    {"TDPRICHOD", "FSCLAD"}, {"TDRASCHOD", "FSCLAD"}, {"TJRASCHOD", "FSKLAD"}, {"TJPRICHOD", "FSKLAD"},
    {"TNOMENKL", "FSKLAD"},  {"TPGROUP", "FSKLAD"},   {"TINV", "FSKLAD"},      {"TALCJ", "FSKLAD"},
    {"TOSTATOK", "FSCLAD"},  {"TSKLAD", "FID"},
};
// Document lines carry no warehouse and keep their rows.
const std::vector<const char*> kUntouchedTables = {"TDDPRICHOD", "TDDRASCHOD"};

// A caller window of the test's own: its warehouse query is reopened on the choice.
class CallerWindow : public QWidget {
 public:
  explicit CallerWindow(shell::Db& db) : query(db) {}
  shell::Dataset query;
  // Counts the write-backs received, so a test can tell "no choice" from "chosen twice", which the
  // state of the query alone would not show.
  int choices = 0;
};

// Shared fixture: each test gets its own database, services and window. Tests drive the window
// through its widgets and read the outcome from messages_, questions_ and the tables.
class WarehouseWindow : public testing::Test {
 protected:
  // services_ is built from the connection of database_, so the statements a test runs through
  // db() and the work of the window meet on the connection handed over here.
  WarehouseWindow() : services_(database_.db()) {
    shell::FormEnvironment environment;
    environment.showMessage = [this](const QString& text) { messages_ << text; };
    window_ = std::make_unique<Tf_sklad>(environment, services_);
    // Caption and text are joined with '|' so one string checks both; answer_ is read when the
    // question is asked, so a test may change it between two clicks.
    window_->setQuestion([this](const QString& caption, const QString& text) {
      questions_ << caption + u'|' + text;
      return answer_;
    });
  }

  shell::Db& db() { return database_.db(); }

  void addWarehouse(int fid, const QString& name, const QString& profile) {
    // The values are bound, so a name such as O'Brien needs no escaping. FKOD gets the key as
    // text, 5 becoming "5".
    db().exec(QStringLiteral("INSERT INTO TSKLAD (FID, FKOD, FDESCR, FMOL) VALUES (?, ?, ?, ?)"),
              {fid, QString::number(fid), name, profile});
    // Committed so that the row is already there for the observer connection and survives a
    // rollback made later by the code under test.
    db().commit();
  }

  // One row in every bound table for the warehouse, keys from `base` up.
  void seedWarehouseData(int warehouse, int base) {
    // The nine tables other than TSKLAD take base+1 to base+9 and the two untouched ones base+10
    // and base+11. Two calls therefore need bases at least 11 apart to share no key; the tests use
    // 100 and 200.
    int key = base;
    for (const BoundTable& bound : kBoundTables) {
      const QString table = QString::fromLatin1(bound.table);
      // The warehouse's own row comes from addWarehouse, so a second one here would spoil the
      // expected count of one per table.
      if (table == u"TSKLAD") continue;
      if (table == u"TPGROUP")
        db().exec(QStringLiteral("INSERT INTO TPGROUP (FID, FKOD, FDESCR, FSKLAD) VALUES (?, 'G', 'Группа', ?)"),
                  {++key, warehouse});
      else
        db().exec(
            QStringLiteral("INSERT INTO %1 (FID, %2) VALUES (?, ?)").arg(table, QString::fromLatin1(bound.column)),
            {++key, warehouse});
    }
    for (const char* table : kUntouchedTables)
      db().exec(QStringLiteral("INSERT INTO %1 (FID) VALUES (?)").arg(QString::fromLatin1(table)), {++key});
    db().commit();
  }

  // Reads through the test's own connection, so it also sees changes that are not committed yet.
  // For TSKLAD the column is FID, and the count says whether the warehouse itself exists.
  int countFor(const BoundTable& bound, int warehouse) {
    return db()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                    .arg(QString::fromLatin1(bound.table), QString::fromLatin1(bound.column)),
                {warehouse})
        .toInt();
  }
  // What another connection sees: only committed rows.
  int committedCountFor(const BoundTable& bound, int warehouse) {
    // The second connection is opened on first use, with the parameters of the first, so only
    // tests that compare committed state pay for it.
    if (!observer_) {
      observer_ = std::make_unique<shell::Db>();
      shell::ConnectionParams params = db().params();
      observer_->open(params);
    }
    const int count = observer_
                          ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                       .arg(QString::fromLatin1(bound.table), QString::fromLatin1(bound.column)),
                                   {warehouse})
                          .toInt();
    // Ends the observer's transaction, so that the next count starts a new one and is not held to
    // the view this one had of the data.
    observer_->commit();
    return count;
  }
  // Counts the whole table, for the tables that have no warehouse column to filter by.
  int countAll(const char* table) {
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))).toInt();
  }

  // Gives the position of the warehouse in the loaded list, or -1 when it is not there. The tests
  // use it as the grid's model row too, so both must keep the same order. Look it up again after a
  // reload or a change of sorting, as the position may move.
  int rowOf(int fid) const {
    const auto& rows = window_->rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].fid == fid) return static_cast<int>(i);
    return -1;
  }

  // A real click on the row's name cell.
  void clickRow(int fid) {
    const int row = rowOf(fid);
    // A fatal assertion leaves only this helper, not the calling test, which goes on with its own
    // checks after a missing row.
    ASSERT_GE(row, 0) << "warehouse " << fid << " is not listed";
    const QModelIndex index = window_->DBGrid1->model()->index(row, 2);
    // The row has to be scrolled into view first, as visualRect gives a point inside the viewport
    // only for a visible cell.
    window_->DBGrid1->scrollTo(index);
    QTest::mouseClick(window_->DBGrid1->viewport(), Qt::LeftButton, {}, window_->DBGrid1->visualRect(index).center());
  }

  // A caller registered for `code` whose write-back reopens its query.
  std::unique_ptr<CallerWindow> registerCaller(int code) {
    auto caller = std::make_unique<CallerWindow>(db());
    CallerWindow* raw = caller.get();
    // The lambda holds a plain pointer to the caller, so the returned window must stay alive for
    // as long as a choice may reach it. The check is EXPECT because a fatal assertion cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(SkladCallers::of(services_).registerWriteBack(code, raw, [raw](const WarehouseChoice& choice) {
      ++raw->choices;
      catalog::reopenOnChoice(raw->query, choice);
    }));
    // A position away from the origin makes the picker's placement relative to its caller visible
    // in the checks.
    caller->move(200, 100);
    caller->show();
    return caller;
  }

  // Declared first and therefore destroyed last: the observer, the services and the window below
  // go before the database whose connection they work with. Keep this order when adding members.
  testsupport::TestDatabase database_;
  std::unique_ptr<shell::Db> observer_;
  shell::ShellServices services_;
  std::unique_ptr<Tf_sklad> window_;
  QStringList messages_;
  QStringList questions_;
  // The reply to the next question; deletion is confirmed unless a test sets it to false.
  bool answer_ = true;
};

// ---------------------------------------------------------------------------

struct ProfileCase {
  const char* profile;
  bool reserve;
};
// googletest finds this overload through the type's namespace, so it has to stay beside the
// struct. The quotes keep blanks in the profile visible in a failure report.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << '"' << c.profile << '"'; }

class WarehouseReserveProfile : public testing::TestWithParam<ProfileCase> {};

// Blanks and tabs around the word are dropped and the rest must match exactly: "  reserv   "
// counts as reserve, while "Reserv", "reserve" and "re serv" do not.
TEST_P(WarehouseReserveProfile, TrimmedAndCaseSensitive) {
  EXPECT_EQ(catalog::isReserveProfile(QString::fromUtf8(GetParam().profile)), GetParam().reserve);
}

INSTANTIATE_TEST_SUITE_P(WarehouseProfiles, WarehouseReserveProfile,
                         testing::Values(ProfileCase{"reserv", true}, ProfileCase{"  reserv   ", true},
                                         ProfileCase{"reserv\t", true}, ProfileCase{"Reserv", false},
                                         ProfileCase{"RESERV", false}, ProfileCase{"reserve", false},
                                         ProfileCase{"re serv", false}, ProfileCase{"", false},
                                         ProfileCase{" ", false}));

// ---------------------------------------------------------------------------

TEST_F(WarehouseWindow, PickerRoundTripWritesBackToTheCallerAndCloses) {
  // The apostrophe in the name checks that the text survives the way from the table through the
  // choice and into the caller's query.
  addWarehouse(5, QStringLiteral("Склад O'Brien"), QStringLiteral("сантехника"));
  addWarehouse(6, QStringLiteral("Другой"), QStringLiteral(" "));
  const auto caller = registerCaller(13);

  window_->showForCaller(13, caller.get());
  EXPECT_EQ(services_.session.sklad_caller, 13);
  // The picker opens 50 pixels below the top of its caller: for a caller at (200, 100) that is
  // (200, 150). The caller's actual position is read back instead of assuming the one asked for.
  EXPECT_EQ(window_->pos(), QPoint(caller->x(), caller->y() + 50));
  ASSERT_TRUE(window_->isVisible());
  clickRow(5);

  EXPECT_FALSE(window_->isVisible());
  // The write-back left the query open before its first row. One successful next() followed by a
  // failing one proves that it holds exactly the chosen warehouse.
  ASSERT_TRUE(caller->query.next());
  EXPECT_EQ(caller->query.value(QStringLiteral("FID")).toInt(), 5);
  EXPECT_EQ(caller->query.value(QStringLiteral("FDESCR")).toString().trimmed(), QStringLiteral("Склад O'Brien"));
  EXPECT_FALSE(caller->query.next());
  // The code stays for its other readers, but a click in the reference book
  // only selects: the caller gets nothing more and the window stays.
  EXPECT_EQ(services_.session.sklad_caller, 13);
  window_->openFromMenu(7, {0, 0});
  clickRow(6);
  // Still 1 from the first pick. The second click moved only the current row.
  EXPECT_EQ(caller->choices, 1);
  EXPECT_TRUE(window_->isVisible());
  ASSERT_NE(window_->currentRow(), nullptr);
  EXPECT_EQ(window_->currentRow()->fid, 6);
}

TEST_F(WarehouseWindow, ReferenceBookClickNeverWritesIntoTheLastPickerCaller) {
  addWarehouse(5, QStringLiteral("Основной"), QStringLiteral(" "));
  addWarehouse(6, QStringLiteral("Второй"), QStringLiteral(" "));
  const auto sale = registerCaller(3);

  // The sale window opened the picker and closed it without a choice.
  window_->showForCaller(3, sale.get());
  // The mode belongs to the way the window was last opened, not to the stored code: the code stays
  // 3 below although the menu opening ends picker mode.
  EXPECT_TRUE(window_->pickerMode());
  window_->close();

  window_->openFromMenu(7, {0, 0});
  EXPECT_FALSE(window_->pickerMode());
  for (const int fid : {5, 6}) {
    clickRow(fid);
    ASSERT_NE(window_->currentRow(), nullptr);
    EXPECT_EQ(window_->currentRow()->fid, fid);
  }
  EXPECT_EQ(sale->choices, 0);
  // The query was never opened, which rules out a write-back that ran without being counted.
  EXPECT_FALSE(sale->query.isOpen());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(services_.session.sklad_caller, 3);

  // Renaming the clicked warehouse still works as the reference book's job.
  window_->DBGrid1DblClick(rowOf(6));
  window_->Edit1->setText(QStringLiteral("Второй склад"));
  QTest::mouseClick(window_->SpeedButton4, Qt::LeftButton);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT FDESCR FROM TSKLAD WHERE FID = 6")).toString().trimmed(),
            QStringLiteral("Второй склад"));
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT FDESCR FROM TSKLAD WHERE FID = 5")).toString().trimmed(),
            QStringLiteral("Основной"));

  // The next picker opening chooses again.
  window_->showForCaller(3, sale.get());
  clickRow(5);
  EXPECT_EQ(sale->choices, 1);
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(WarehouseWindow, ReserveWarehouseIsTakenOnlyByTheCodesThatAllowIt) {
  // The blanks around the word make this pass through the trimming too; a reserve warehouse is
  // recognised by its profile, not by its name.
  addWarehouse(7, QStringLiteral("Резерв"), QStringLiteral("  reserv "));
  // The codes expected to accept a reserve warehouse; for every other rule in the table the click
  // must be refused, with no write-back and the picker still open.
  const std::set<int> takeReserve = {1, 2, 10, 222};
  for (const catalog::SkladCallerRule& rule : catalog::skladCallerRules()) {
    SCOPED_TRACE(rule.code);
    const auto caller = registerCaller(rule.code);
    window_->showForCaller(rule.code, caller.get());
    clickRow(7);
    const bool taken = takeReserve.contains(rule.code);
    EXPECT_EQ(caller->choices, taken ? 1 : 0);
    EXPECT_EQ(window_->isVisible(), !taken);
    // A refused click leaves the window open, so it is closed here to let the next code start from
    // the same state.
    window_->close();
  }
}

TEST_F(WarehouseWindow, SharedCodeGoesToTheWindowThatStoredIt) {
  addWarehouse(5, QStringLiteral("Склад"), QStringLiteral(" "));
  const auto sale = registerCaller(3);
  const auto wholesale = registerCaller(3);

  // Both windows are registered under code 3, so the code alone does not decide. The window
  // pointer passed here does, and it names the one registered second.
  window_->showForCaller(3, wholesale.get());
  clickRow(5);
  EXPECT_EQ(wholesale->choices, 1);
  EXPECT_EQ(sale->choices, 0);

  // A storer without a write-back of its own gets nothing, and neither does
  // the other window of the code.
  QWidget stranger;
  // The code has write-backs, but none belongs to this widget. The sum stays at the single choice
  // made above, and the picker stays open because nothing was delivered.
  window_->showForCaller(3, &stranger);
  clickRow(5);
  EXPECT_EQ(wholesale->choices + sale->choices, 1);
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(WarehouseWindow, ClickWithoutARegisteredCodeDoesNothing) {
  addWarehouse(5, QStringLiteral("Склад"), QStringLiteral(" "));
  CallerWindow stray(db());
  EXPECT_FALSE(SkladCallers::of(services_).registerWriteBack(5, &stray, [](const WarehouseChoice&) {}))
      << "a code outside the table needs its rules first";

  window_->openFromMenu(7, {0, 0});
  // A menu opening stores no code, so the session still holds its starting value of 0.
  EXPECT_EQ(services_.session.sklad_caller, 0);
  clickRow(5);
  EXPECT_TRUE(window_->isVisible());

  // This differs from the case above: the window is in picker mode with a known code, yet no
  // write-back exists for it. The click is then passed over without a message.
  window_->showForCaller(4, &stray);  // in the table, no window registered
  EXPECT_EQ(services_.session.sklad_caller, 4);
  clickRow(5);
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(WarehouseWindow, WriteBackFailureKeepsThePickerOpenAndSaysWhy) {
  addWarehouse(5, QStringLiteral("Склад"), QStringLiteral(" "));
  CallerWindow caller(db());
  // The query names a table that does not exist, so the write-back fails inside the click. The
  // picker has to catch that, stay open for another try and pass the error text on, which is why
  // the table's name is looked for in the message.
  SkladCallers::of(services_).registerWriteBack(8, &caller, [&caller](const WarehouseChoice&) {
    caller.query.open(QStringLiteral("select * from no_such_table"));
  });
  window_->showForCaller(8, &caller);
  clickRow(5);
  EXPECT_TRUE(window_->isVisible());
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("no_such_table"))) << messages_[0].toStdString();
}

TEST_F(WarehouseWindow, CallerListRulesOrderTheList) {
  addWarehouse(5, QStringLiteral("Яблоки"), QStringLiteral(" "));
  addWarehouse(6, QStringLiteral("Арбузы"), QStringLiteral(" "));
  QWidget caller;
  window_->openFromMenu(7, {0, 0});
  // The list text is compared literally, double blanks included, so reformatting the SQL in the
  // window breaks these checks.
  EXPECT_EQ(window_->listSql(), QStringLiteral("Select * from  TSKLAD"));
  window_->showForCaller(8, &caller);  // keeps the list
  EXPECT_EQ(window_->listSql(), QStringLiteral("Select * from  TSKLAD"));
  // Code 19 brings its own ordered text, code 8 above did not. Sorted by name, "Арбузы" (6) comes
  // before "Яблоки" (5), although it was inserted later.
  window_->showForCaller(19, &caller);
  EXPECT_EQ(window_->listSql(), QStringLiteral("select * from Tsklad   order by  Fdescr "));
  // Two added warehouses plus the one a new test database already holds; the other size checks
  // count that row as well.
  ASSERT_EQ(window_->rows().size(), 3u);
  EXPECT_EQ(window_->rows()[0].fid, 6);
  window_->close();
  // A keeping caller opens whatever text the list had.
  window_->showForCaller(4, &caller);
  // Warehouse 6 is still first, so the ordering set for code 19 outlived the close and was taken
  // over by code 4.
  EXPECT_EQ(window_->rows()[0].fid, 6);
}

// ---------------------------------------------------------------------------

struct WarehouseRightsCase {
  int rights;
  bool mayChange;
};
void PrintTo(const WarehouseRightsCase& c, std::ostream* os) { *os << "rights " << c.rights; }

class WarehouseMenuOpening : public WarehouseWindow, public testing::WithParamInterface<WarehouseRightsCase> {};

TEST_P(WarehouseMenuOpening, GatesChangesPlacesAndListsEverything) {
  addWarehouse(5, QStringLiteral("Склад"), QStringLiteral("reserv"));
  // Set by hand to show that a menu opening leaves the stored caller code alone.
  services_.session.sklad_caller = 12;
  window_->openFromMenu(GetParam().rights, {30, 40});
  // The add, delete and rename buttons share one gate, so all three must agree for each rights
  // value.
  for (QAbstractButton* button :
       {static_cast<QAbstractButton*>(window_->SpeedButton1), static_cast<QAbstractButton*>(window_->SpeedButton2),
        static_cast<QAbstractButton*>(window_->SpeedButton4)})
    EXPECT_EQ(button->isEnabled(), GetParam().mayChange) << button->objectName().toStdString();
  // The menu opening adds 35 to the vertical position it is given: (30, 40) becomes (30, 75).
  EXPECT_EQ(window_->pos(), QPoint(30, 75));
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->rows().size(), 2u);
  EXPECT_EQ(services_.session.sklad_caller, 12);

  // A picker opening keeps the gate of the rights of the run.
  services_.session.rights = GetParam().rights;
  QWidget caller;
  window_->showForCaller(3, &caller);
  EXPECT_EQ(window_->SpeedButton2->isEnabled(), GetParam().mayChange);
}

// The values sit on both sides of each edge: 3 is refused and 4 allowed, 10 is allowed and 11
// refused.
INSTANTIATE_TEST_SUITE_P(WarehouseRights, WarehouseMenuOpening,
                         testing::Values(WarehouseRightsCase{0, false}, WarehouseRightsCase{1, false},
                                         WarehouseRightsCase{3, false}, WarehouseRightsCase{4, true},
                                         WarehouseRightsCase{5, true}, WarehouseRightsCase{7, true},
                                         WarehouseRightsCase{10, true}, WarehouseRightsCase{11, false},
                                         WarehouseRightsCase{12, false}));

// A window of its own is needed, because here the rights can come only from the session and not
// from an earlier openFromMenu.
TEST_F(WarehouseWindow, PickerOpenedBeforeAnyMenuOpeningGivesASellerNoDeletion) {
  services_.session.rights = 1;
  shell::FormEnvironment environment;
  Tf_sklad fresh(environment, services_);
  QWidget caller;
  fresh.showForCaller(3, &caller);
  EXPECT_EQ(fresh.rows().size(), 1u) << "the design text of the list runs as it is";
  EXPECT_FALSE(fresh.SpeedButton2->isEnabled());
  EXPECT_FALSE(fresh.SpeedButton1->isEnabled());
}

// ---------------------------------------------------------------------------

struct WarehouseAddCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique among the cases.
  const char* label;
  const char* name;
  const char* profile;  // nullptr: Edit2 untouched
  bool stored;
  const char* message;  // the start of the message shown; empty for none
};
void PrintTo(const WarehouseAddCase& c, std::ostream* os) { *os << c.label; }

class WarehouseAdding : public WarehouseWindow, public testing::WithParamInterface<WarehouseAddCase> {};

TEST_P(WarehouseAdding, StoresKeyCodeAndTextsAsTyped) {
  const WarehouseAddCase& c = GetParam();
  // With the generator at 16 the next key drawn is 17, which lets the checks below name the new
  // row directly. The commit after it keeps the setting.
  db().exec(QStringLiteral("SET GENERATOR GEN_TSKLAD_ID TO 16"));
  db().commit();
  window_->openFromMenu(7, {0, 0});
  window_->Edit1->setText(QString::fromUtf8(c.name));
  if (c.profile) window_->Edit2->setText(QString::fromUtf8(c.profile));
  QTest::mouseClick(window_->SpeedButton1, Qt::LeftButton);

  const QString expectedMessage = QString::fromUtf8(c.message);
  if (expectedMessage.isEmpty()) {
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  } else {
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith(expectedMessage)) << messages_[0].toStdString();
  }

  QSqlQuery row = db().exec(QStringLiteral("SELECT FKOD, FDESCR, FMOL FROM TSKLAD WHERE FID = 17"));
  // For a refused name the row must be missing, so this also proves that nothing was stored; the
  // remaining checks apply only to a stored row.
  ASSERT_EQ(row.next(), c.stored);
  if (!c.stored) return;
  EXPECT_EQ(row.value(0).toString().trimmed(), QStringLiteral("17"));
  // CHAR pads on the right; leading blanks are the operator's.
  const auto unpadded = [](QString text) {
    while (text.endsWith(u' ')) text.chop(1);
    return text;
  };
  // Both sides lose their trailing blanks only: " O'Brien's " is compared as " O'Brien's", so a
  // store that trimmed the leading blank would fail.
  EXPECT_EQ(unpadded(row.value(1).toString()), unpadded(QString::fromUtf8(c.name)));
  // An untouched profile field is expected to give a blank, which comes down to an empty text
  // after unpadding.
  EXPECT_EQ(unpadded(row.value(2).toString()), unpadded(QString::fromUtf8(c.profile ? c.profile : " ")));
  EXPECT_GE(rowOf(17), 0) << "the list shows the new warehouse";
}

INSTANTIATE_TEST_SUITE_P(
    WarehouseCases, WarehouseAdding,
    testing::Values(WarehouseAddCase{"plain", "Склад 2", nullptr, true, ""},
                    WarehouseAddCase{"apostrophe_and_blanks", " O'Brien's ", "it's reserv", true, ""},
                    WarehouseAddCase{"empty_name", "", "reserv", false, "Не заполнено поле"},
                    WarehouseAddCase{"blank_name", "   ", nullptr, false, "Не заполнено поле"}),
    [](const testing::TestParamInfo<WarehouseAddCase>& info) { return std::string(info.param.label); });

TEST_F(WarehouseWindow, DoubleClickCopiesTheRowAndRenameStoresTheFieldsAsTyped) {
  addWarehouse(5, QStringLiteral("Старое"), QStringLiteral("reserv"));
  addWarehouse(6, QStringLiteral("Соседний"), QStringLiteral(" "));
  window_->openFromMenu(7, {0, 0});
  window_->DBGrid1DblClick(rowOf(5));
  EXPECT_EQ(window_->Edit1->text(), QStringLiteral("Старое"));
  EXPECT_EQ(window_->Edit2->text(), QStringLiteral("reserv"));

  // The current row is set anew for each rename, with its position looked up again, because the
  // list may have been reloaded by the one before.
  const auto rename = [&](const QString& name) {
    window_->DBGrid1->setCurrentIndex(window_->DBGrid1->model()->index(rowOf(5), 0));
    window_->Edit1->setText(name);
    QTest::mouseClick(window_->SpeedButton4, Qt::LeftButton);
    return db().scalar(QStringLiteral("SELECT FDESCR FROM TSKLAD WHERE FID = 5")).toString().trimmed();
  };
  EXPECT_EQ(rename(QStringLiteral("Склад д'Артаньяна")), QStringLiteral("Склад д'Артаньяна"));
  // A rename accepts an empty name, whereas adding refuses one. The silent messages_ below
  // confirms that no complaint was shown.
  EXPECT_EQ(rename(QString()), QString());
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT FDESCR FROM TSKLAD WHERE FID = 6")).toString().trimmed(),
            QStringLiteral("Соседний"));
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(window_->rows().size(), 3u);
}

TEST_F(WarehouseWindow, FieldsTakeNoMoreThanTheirColumnsAndRefusalsNeverShowTheServersText) {
  // The widths in the code are the ones the database holds.
  const QString widthSql = QStringLiteral(
      "select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = "
      "r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = 'TSKLAD' and r.RDB$FIELD_NAME = ?");
  EXPECT_EQ(db().scalar(widthSql, {QStringLiteral("FDESCR")}).toInt(), catalog::kWarehouseNameWidth);
  EXPECT_EQ(db().scalar(widthSql, {QStringLiteral("FMOL")}).toInt(), catalog::kWarehouseProfileWidth);
  db().exec(QStringLiteral("SET GENERATOR GEN_TSKLAD_ID TO 16"));
  db().commit();
  window_->openFromMenu(7, {0, 0});
  window_->Edit1->clear();
  window_->Edit2->clear();
  // The text is typed key by key, because the limit applies to input: of 101 letters the field
  // keeps 100. A Cyrillic letter checks that the width counts characters and not bytes.
  testsupport::typeText(window_->Edit1, QString(101, u'Я'));
  testsupport::typeText(window_->Edit2, QString(120, u'r'));
  EXPECT_EQ(window_->Edit1->text(), QString(100, u'Я'));
  EXPECT_EQ(window_->Edit2->text(), QString(100, u'r'));
  QTest::mouseClick(window_->SpeedButton1, Qt::LeftButton);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT FDESCR FROM TSKLAD WHERE FID = 17")).toString().trimmed(),
            QString(100, u'Я'));

  // The store refuses what its columns cannot hold, whoever calls it.
  const auto count = [this] { return db().scalar(QStringLiteral("SELECT count(*) FROM TSKLAD")).toInt(); };
  const int warehouses = count();
  catalog::WarehouseStore store(db());
  // One character over the width in either field is enough for a refusal. The row count afterwards
  // shows that no cut-off text was stored instead.
  EXPECT_EQ(store.add(QString(101, u'Я'), QStringLiteral(" ")).status, catalog::AddStatus::TooLong);
  EXPECT_EQ(store.add(QStringLiteral("Склад"), QString(101, u'r')).status, catalog::AddStatus::TooLong);
  EXPECT_FALSE(store.rename(17, QStringLiteral("Склад"), QString(101, u'r')));
  EXPECT_EQ(count(), warehouses);

  // A database that refuses: adding gives the window's one word, a rename
  // passes over in silence; the server's own text is never shown.
  db().exec(QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'"));
  db().commit();
  db().exec(
      QStringLiteral("CREATE TRIGGER TEST_REFUSED FOR TSKLAD ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS "
                     "BEGIN EXCEPTION E_TEST_REFUSED; END"));
  db().commit();
  window_->Edit1->setText(QStringLiteral("Склад 3"));
  QTest::mouseClick(window_->SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(messages_, QStringList{services_.messages.mess(14, 1)});
  window_->DBGrid1->setCurrentIndex(window_->DBGrid1->model()->index(rowOf(17), 0));
  QTest::mouseClick(window_->SpeedButton4, Qt::LeftButton);
  // Still the one message from the failed add, so the refused rename added none, and the row below
  // keeps its hundred letters.
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(count(), warehouses);
  EXPECT_EQ(db().scalar(QStringLiteral("SELECT FDESCR FROM TSKLAD WHERE FID = 17")).toString().trimmed(),
            QString(100, u'Я'));
}

TEST_F(WarehouseWindow, ListThatDoesNotOpenIsToldAndLeftEmpty) {
  window_->openFromMenu(7, {0, 0});
  // The list has to hold something first, otherwise the empty list after the failure would prove
  // nothing.
  ASSERT_FALSE(window_->rows().empty());
  window_->setListSql(QStringLiteral("select * from no_such_table"));
  EXPECT_FALSE(window_->openList());
  EXPECT_TRUE(window_->rows().empty());
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(window_->currentRow(), nullptr);
  // With no current row the delete button stops before asking, so the recorder stays empty.
  QTest::mouseClick(window_->SpeedButton2, Qt::LeftButton);
  EXPECT_TRUE(questions_.isEmpty()) << "nothing to delete";
}

// ---------------------------------------------------------------------------

TEST_F(WarehouseWindow, DeletionRemovesTheWarehouseFromExactlyTheBoundTables) {
  // The second warehouse is the control: its rows must survive in the same tables from which those
  // of the first disappear.
  addWarehouse(5, QStringLiteral("Уходит"), QStringLiteral("reserv"));
  addWarehouse(6, QStringLiteral("Остается"), QStringLiteral(" "));
  seedWarehouseData(5, 100);
  seedWarehouseData(6, 200);
  window_->openFromMenu(7, {0, 0});

  // The first click is answered with no: the question has to appear, caption first, and every row
  // must still be there.
  answer_ = false;
  window_->DBGrid1->setCurrentIndex(window_->DBGrid1->model()->index(rowOf(5), 0));
  QTest::mouseClick(window_->SpeedButton2, Qt::LeftButton);
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_EQ(questions_[0], services_.messages.mess(14, 4) + u'|' + services_.messages.mess(14, 3));
  for (const BoundTable& bound : kBoundTables) EXPECT_EQ(countFor(bound, 5), 1) << bound.table;

  answer_ = true;
  // No row is selected again, so the selection has to outlast the declined question.
  QTest::mouseClick(window_->SpeedButton2, Qt::LeftButton);
  for (const BoundTable& bound : kBoundTables) {
    EXPECT_EQ(countFor(bound, 5), 0) << bound.table;
    EXPECT_EQ(countFor(bound, 6), 1) << bound.table;
  }
  // Two rows each, one from either seeding, so even the lines seeded along with the deleted
  // warehouse remain.
  for (const char* table : kUntouchedTables) EXPECT_EQ(countAll(table), 2) << table;
  EXPECT_EQ(rowOf(5), -1);
  EXPECT_GE(rowOf(6), 0);
  EXPECT_TRUE(messages_.isEmpty());
  // Read from the other connection, zero here means that the deletion was committed and not merely
  // carried out.
  for (const BoundTable& bound : kBoundTables) EXPECT_EQ(committedCountFor(bound, 5), 0) << bound.table;
}

TEST_F(WarehouseWindow, DeletionReportsItsTenStepsInOrder) {
  addWarehouse(5, QStringLiteral("Уходит"), QStringLiteral(" "));
  std::vector<int> steps;
  // The store calls back with a running number, 1 to 10, as many as there are bound tables.
  // Progress display depends on none being skipped or repeated.
  catalog::WarehouseStore(db()).removeWithData(5, [&steps](int step) { steps.push_back(step); });
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

class WarehouseDeletionFailure : public WarehouseWindow, public testing::WithParamInterface<BoundTable> {};
void PrintTo(const BoundTable& bound, std::ostream* os) { *os << bound.table; }

// Makes one table refuse deletion and expects the whole operation to be undone: each bound table
// must still hold its row, on this connection as well as for the observer. A partial deletion
// would show as a zero for some table.
TEST_P(WarehouseDeletionFailure, LeavesEveryRowInPlace) {
  addWarehouse(5, QStringLiteral("Уходит"), QStringLiteral(" "));
  seedWarehouseData(5, 100);
  const QString table = QString::fromLatin1(GetParam().table);
  db().exec(QStringLiteral("CREATE EXCEPTION E_TEST_NO_DELETE 'refused by the test'"));
  db().commit();
  db().exec(QStringLiteral("CREATE TRIGGER TEST_NO_DELETE FOR %1 ACTIVE BEFORE DELETE POSITION 0 AS "
                           "BEGIN EXCEPTION E_TEST_NO_DELETE; END")
                .arg(table));
  db().commit();
  window_->openFromMenu(7, {0, 0});
  window_->DBGrid1->setCurrentIndex(window_->DBGrid1->model()->index(rowOf(5), 0));

  QTest::mouseClick(window_->SpeedButton2, Qt::LeftButton);

  ASSERT_EQ(messages_.size(), 1);
  // Unlike a refused add, a failed deletion does show the server's text, so the trigger's wording
  // must appear in the message.
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("refused by the test"))) << messages_[0].toStdString();
  for (const BoundTable& bound : kBoundTables) {
    EXPECT_EQ(countFor(bound, 5), 1) << bound.table;
    EXPECT_EQ(committedCountFor(bound, 5), 1) << bound.table;
  }
  EXPECT_GE(rowOf(5), 0);
}

// Positions 0, 4, 8 and 9 are TDPRICHOD, TNOMENKL, TOSTATOK and TSKLAD, which spreads the failure
// from the head of the list to the warehouse row itself.
INSTANTIATE_TEST_SUITE_P(WarehouseTables, WarehouseDeletionFailure,
                         testing::Values(kBoundTables.front(), kBoundTables[4], kBoundTables[8], kBoundTables.back()),
                         [](const testing::TestParamInfo<BoundTable>& info) { return std::string(info.param.table); });

// ---------------------------------------------------------------------------

TEST_F(WarehouseWindow, TypeAheadFindsThePrefixInTheSelectedColumnAndEscClears) {
  addWarehouse(5, QStringLiteral("Сантехника"), QStringLiteral(" "));
  addWarehouse(6, QStringLiteral("Склад"), QStringLiteral(" "));
  addWarehouse(7, QStringLiteral("Скобяной"), QStringLiteral(" "));
  window_->openFromMenu(7, {0, 0});
  window_->DBGrid1->setFocus();
  // Column 2 holds the names; the search runs in the column of the current cell, so this has to be
  // set before typing.
  window_->DBGrid1->setCurrentIndex(window_->DBGrid1->model()->index(0, 2));

  // Each letter goes out as a key event of its own carrying its text, since Cyrillic letters have
  // no key constant to press here. "С" fits all three warehouses, "Ск" still fits 6 and 7, and
  // "Ско" leaves only 7.
  for (const QChar c : QStringLiteral("Ско"))
    QTest::sendKeyEvent(QTest::Click, window_->DBGrid1, Qt::Key_unknown, QString(c), Qt::NoModifier);
  EXPECT_EQ(services_.session.typeAheadText, QStringLiteral("Ско"));
  EXPECT_EQ(window_->currentRow()->fid, 7);
  // The grid selects whole rows while a search is under way and goes back to single cells once Esc
  // has emptied the text.
  EXPECT_EQ(window_->DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);

  QTest::keyClick(window_->DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(services_.session.typeAheadText.isEmpty());
  EXPECT_EQ(window_->DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);
}

// The time it takes is measured by bench/catalog_windows_bench.
TEST_F(WarehouseWindow, MenuOpeningWithAHundredWarehousesListsThemAll) {
  for (int fid = 1; fid <= 100; ++fid)
    db().exec(QStringLiteral("INSERT INTO TSKLAD (FID, FKOD, FDESCR, FMOL) VALUES (?, ?, ?, ' ')"),
              {fid, QString::number(fid), QStringLiteral("Склад №%1").arg(fid)});
  db().commit();
  window_->openFromMenu(7, {0, 0});
  // Lets events queued by the opening run before the count: 100 inserted warehouses and the one
  // present from the start.
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->rows().size(), 101u);
}

}  // namespace
