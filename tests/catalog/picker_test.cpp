#include "catalog/picker_callers.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTest>
#include <ostream>

using namespace catalog;

namespace {

// Types text as a keyboard would: QTest's own typing takes ASCII only.
void typeChars(QWidget* widget, const QString& text) {
  // One press and one release go out per character with key code 0, so the receiver has only the
  // event's text to go by. sendEvent delivers at once and does not take ownership, which is why
  // the events can live on the stack.
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
  }
}

// A calling window as the picker sees it: its header rows VLE (0 own firm
// code, 1 its name, 8 counterparty code, 9 its name), the discount it takes
// and how often it was brought forward.
struct CallerStandIn {
  // Ten entries from the start, because the write-back assigns to indices 8 and 9 and a
  // QStringList does not grow when indexed.
  QStringList VLE = QStringList(10, QString());
  shell::Currency pokup_skidka;
  int broughtForward = 0;
  // Declared last and therefore destroyed first: the code leaves the registry before the fields
  // its callbacks write to are gone.
  PostCallers::Registration registration;

  // An empty filter function means that the caller brings no list of its own, and window tells
  // apart callers that share a code. The callbacks capture this, so the object has to stay at the
  // address where it was built; the tests construct it in place and do not copy or move it.
  CallerStandIn(int code, std::function<std::optional<PostFilter>()> filter, NewEntries entries = NewEntries::Unchanged,
                const QString& window = {}) {
    registration = PostCallers::shared().add(code,
                                             {.filter = std::move(filter),
                                              .newEntries = entries,
                                              .writeBack =
                                                  [this](const PickedFirm& firm) {
                                                    VLE[8] = QStringLiteral("pokupkod=") + firm.fobject;
                                                    VLE[9] = QStringLiteral("pokupname=") + firm.name();
                                                    pokup_skidka = firm.fskidkaPokup;
                                                  },
                                              .afterClose = [this] { ++broughtForward; }},
                                             window);
  }
};

// Holds a picker and a dialog over one database with six firms: two from the template and four
// from SetUp. The kinds, as the list cases show, are 0 own firm, 1 supplier, 2 buyer and 3
// deleted. Every test gets a new fixture object, so messages_ starts empty, but the caller
// registry is shared and a code leaves it only with its registration.
class PickerWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The dialog takes its decimal separator from this setting; a test that needs another one
    // overwrites it.
    services_.settings.mydelimitter = u',';
    // Besides the template's own firm "Моя фирма" (0) and "Розничный покупатель" (2).
    addFirm(QStringLiteral("S1"), QStringLiteral("Альфа-Опт"), 1);
    addFirm(QStringLiteral("B7"), QStringLiteral("Петров"), 2, 2.5);
    addFirm(QStringLiteral("A2"), QStringLiteral("Иванов"), 2);
    addFirm(QStringLiteral("D9"), QStringLiteral("Бывший"), 3);
  }

  shell::Db& db() { return database_.db(); }

  // Draws the key from the generator that the dialog uses too, so a firm entered later gets the
  // next key and does not collide with these rows. The refusal test turns that generator back to
  // force such a collision.
  qint64 addFirm(const QString& code, const QString& name, int kind, double discount = 0) {
    const qint64 fid = db().idCounter(QStringLiteral("GEN_TFIRM_ID"));
    db().exec(QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FPRIZNAK, FSKIDKA_POKUP) "
                             "values (?, ?, ?, ?, ?)"),
              {fid, code, name, kind, discount});
    return fid;
  }

  // Reads through the grid's model, so the result is what the window lists, in its order, and not
  // what a separate query would give. Column 1 holds the name.
  QStringList listedNames() const {
    QStringList names;
    for (int row = 0; row < picker_.rowCount(); ++row)
      names << picker_.DBGrid1->model()->index(row, 1).data().toString().trimmed();
    return names;
  }

  // A missing name gives row -1. ASSERT_GE then leaves only this helper: the failure is recorded,
  // but the calling test runs on with the current row unchanged.
  void moveToName(const QString& name) {
    const int row = static_cast<int>(listedNames().indexOf(name));
    ASSERT_GE(row, 0) << name.toStdString();
    picker_.DBGrid1->setCurrentIndex(picker_.DBGrid1->model()->index(row, 1));
  }

  void pressEnter() { QTest::keyClick(picker_.DBGrid1, Qt::Key_Return); }

  // The order of these members matters, as they are built from top to bottom and destroyed in
  // reverse: services_ takes the database, the callback in environment_ appends to messages_, the
  // picker takes both, and the dialog takes a pointer to the picker.
  testsupport::TestDatabase database_;
  shell::ShellServices services_{database_.db()};
  QStringList messages_;
  shell::FormEnvironment environment_{false, [this](const QString& text) { messages_ << text; }};
  Tf_post picker_{environment_, services_};
  Tf_newpost newpost_{environment_, services_, &picker_};
};

// ---- The list ---------------------------------------------------------------

struct ListCase {
  const char* name;
  PostFilter filter;
  QStringList names;  // in the list's order
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct. It has to stay in the same namespace as ListCase.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class PickerList : public PickerWindow, public testing::WithParamInterface<ListCase> {};

// Calls readPostList without the window. Comparing whole lists checks the filter and the sort
// order at once.
TEST_P(PickerList, ShowsTheFilteredRowsByName) {
  QStringList names;
  for (const PickedFirm& firm : readPostList(db(), PostListQuery{GetParam().filter, PostSort::Name}))
    names << firm.name();
  EXPECT_EQ(names, GetParam().names);
}

// AllButDeleted and AllButOwnFirms both give five names and differ in one: the first keeps "Моя
// фирма" (kind 0), the second keeps "Бывший" (kind 3).
INSTANTIATE_TEST_SUITE_P(
    PickerFilters, PickerList,
    testing::Values(ListCase{"own_firms", PostFilter::OwnFirms, {"Моя фирма"}},
                    ListCase{"suppliers", PostFilter::Suppliers, {"Альфа-Опт"}},
                    ListCase{"buyers", PostFilter::Buyers, {"Иванов", "Петров", "Розничный покупатель"}},
                    ListCase{"all_but_deleted",
                             PostFilter::AllButDeleted,
                             {"Альфа-Опт", "Иванов", "Моя фирма", "Петров", "Розничный покупатель"}},
                    ListCase{"all_but_own_firms_deleted_included",
                             PostFilter::AllButOwnFirms,
                             {"Альфа-Опт", "Бывший", "Иванов", "Петров", "Розничный покупатель"}},
                    ListCase{"all",
                             PostFilter::All,
                             {"Альфа-Опт", "Бывший", "Иванов", "Моя фирма", "Петров", "Розничный покупатель"}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// ---- Opening and the choice -------------------------------------------------

enum class Gesture { Enter, Click };
void PrintTo(Gesture g, std::ostream* os) { *os << (g == Gesture::Enter ? "Enter" : "Click"); }

class PickerChoice : public PickerWindow, public testing::WithParamInterface<Gesture> {};

TEST_P(PickerChoice, WritesTheBuyerIntoTheCallerAndCloses) {
  CallerStandIn sale(3, postListOf(PostFilter::Buyers), NewEntries::Buyer);
  picker_.showFor(3, QPoint(100, 200));

  EXPECT_EQ(services_.session.post_caller, 3);
  // The window opens 50 pixels below the given point, so y is 200 + 50 = 250 while x stays 100.
  EXPECT_EQ(picker_.pos(), QPoint(100, 250));
  EXPECT_TRUE(picker_.isVisible());
  EXPECT_EQ(listedNames(),
            (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Розничный покупатель")}));
  // NewEntries::Buyer offers the menu entry for a new buyer and hides the one for a new supplier.
  EXPECT_TRUE(picker_.MenuItem1->isVisible());
  EXPECT_FALSE(picker_.MenuItem2->isVisible());

  moveToName(QStringLiteral("Петров"));
  if (GetParam() == Gesture::Enter) {
    pressEnter();
  } else {
    // visualRect gives viewport coordinates, so the click has to go to the viewport; the grid's
    // own coordinates include the title row and would miss the cell.
    const QRect cell = picker_.DBGrid1->visualRect(picker_.DBGrid1->currentIndex());
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(picker_.DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  }

  // The code keeps the blanks of its fixed-width column; the name is trimmed.
  EXPECT_EQ(sale.VLE[8], QStringLiteral("pokupkod=B7          "));
  EXPECT_EQ(sale.VLE[9], QStringLiteral("pokupname=Петров"));
  // Currency counts in ten-thousandths, so the discount of 2.5 is 25000 units.
  EXPECT_EQ(sale.pokup_skidka.units(), 25000);
  EXPECT_EQ(sale.broughtForward, 1);
  EXPECT_FALSE(picker_.isVisible());
  EXPECT_EQ(services_.session.post_caller, 3);  // a code is not cleared after a choice
}

INSTANTIATE_TEST_SUITE_P(PickerGestures, PickerChoice, testing::Values(Gesture::Enter, Gesture::Click));

TEST_F(PickerWindow, CodeWithoutCallerChangesNothingAndStaysOpen) {
  // Nobody is registered under 1000, so Enter has a current row but nowhere to write it.
  picker_.showFor(1000, QPoint(0, 0));
  pressEnter();
  EXPECT_TRUE(picker_.isVisible());

  // A window that is gone takes its code with it.
  std::optional<CallerStandIn> sale;
  // The optional lets the test destroy the caller while the picker is still open on its code.
  // emplace builds it in place, as the captured this requires.
  sale.emplace(3, postListOf(PostFilter::Buyers));
  picker_.showFor(3, QPoint(0, 0));
  sale.reset();
  EXPECT_FALSE(PostCallers::shared().contains(3));
  pressEnter();
  EXPECT_TRUE(picker_.isVisible());
}

TEST_F(PickerWindow, SharedCodeWritesIntoTheWindowThatStoredIt) {
  // Both callers use code 2 and differ only in the window name, so the name given to showFor has
  // to decide. The own-firms filter leaves a single row, which is why Enter works here without
  // moving to a name first.
  CallerStandIn sale(2, postListOf(PostFilter::OwnFirms), NewEntries::Unchanged, QStringLiteral("Tf_raschod"));
  CallerStandIn wholesale(2, postListOf(PostFilter::OwnFirms), NewEntries::Unchanged, QStringLiteral("Tf_opt"));

  picker_.showFor(2, QPoint(0, 0), QStringLiteral("Tf_opt"));
  pressEnter();
  EXPECT_EQ(wholesale.VLE[9], QStringLiteral("pokupname=Моя фирма"));
  EXPECT_TRUE(sale.VLE[9].isEmpty());

  picker_.showFor(2, QPoint(0, 0), QStringLiteral("Tf_raschod"));
  pressEnter();
  EXPECT_EQ(sale.VLE[9], QStringLiteral("pokupname=Моя фирма"));
  // Still 1 after the second choice, so choosing for Tf_raschod did not run the callbacks of
  // Tf_opt.
  EXPECT_EQ(wholesale.broughtForward, 1);
}

TEST_F(PickerWindow, CallerWithoutListOfItsOwnGetsThePreviousOne) {
  CallerStandIn sale(3, postListOf(PostFilter::Buyers), NewEntries::Buyer);
  CallerStandIn settings(13, {});
  picker_.showFor(3, QPoint(0, 0));
  // Switches the sort from name to code. The next opening has to keep this as well as the filter,
  // although the window was closed in between.
  picker_.DBGrid1TitleClick(0);
  picker_.close();

  picker_.showFor(13, QPoint(0, 0));
  EXPECT_EQ(picker_.listQuery(), (PostListQuery{PostFilter::Buyers, PostSort::Code}));
  EXPECT_EQ(listedNames().size(), 3);
  EXPECT_TRUE(picker_.MenuItem1->isVisible());  // left as the buyer's field set them
}

TEST_F(PickerWindow, TitleClickSortsByThatColumnOnly) {
  picker_.showFor(1000, QPoint(0, 0));
  QHeaderView* titles = picker_.DBGrid1->horizontalHeader();
  auto clickTitle = [titles](int column) {
    // Five pixels right of the section's left edge and half way down, so the click lands inside
    // the title wherever the column starts.
    const QPoint at(titles->sectionViewportPosition(column) + 5, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
  };

  clickTitle(0);
  // By code the order is A2, B7, S1, with the two template firms ahead of them. "Бывший" is absent
  // because the picker, opened without a caller, leaves out deleted firms.
  EXPECT_EQ(listedNames(),
            (QStringList{QStringLiteral("Розничный покупатель"), QStringLiteral("Моя фирма"), QStringLiteral("Иванов"),
                         QStringLiteral("Петров"), QStringLiteral("Альфа-Опт")}));
  clickTitle(1);
  EXPECT_EQ(listedNames(),
            (QStringList{QStringLiteral("Альфа-Опт"), QStringLiteral("Иванов"), QStringLiteral("Моя фирма"),
                         QStringLiteral("Петров"), QStringLiteral("Розничный покупатель")}));
  EXPECT_EQ(picker_.listQuery().sort, PostSort::Name);
}

TEST_F(PickerWindow, TypeAheadUsesTheSharedTextUntilEsc) {
  CallerStandIn sale(3, postListOf(PostFilter::Buyers));
  picker_.showFor(3, QPoint(0, 0));
  // The typed letters collect in the session and not in the picker, which is why they outlast
  // close() further down.
  typeChars(picker_.DBGrid1, QStringLiteral("Пе"));
  EXPECT_EQ(services_.session.typeAheadText, QStringLiteral("Пе"));
  EXPECT_EQ(picker_.currentRow()->name(), QStringLiteral("Петров"));
  EXPECT_EQ(picker_.DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);

  // No row begins so: the list stays where it was.
  typeChars(picker_.DBGrid1, QStringLiteral("x"));
  EXPECT_EQ(picker_.currentRow()->name(), QStringLiteral("Петров"));

  picker_.close();
  // The x is in the text although no row matched it: a failed letter is not dropped again.
  EXPECT_EQ(services_.session.typeAheadText, QStringLiteral("Пеx"));  // closing keeps it
  picker_.showFor(3, QPoint(0, 0));
  // Esc ends the search, not the window: it empties the text and goes back from selecting rows to
  // selecting single cells.
  QTest::keyClick(picker_.DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(services_.session.typeAheadText.isEmpty());
  EXPECT_EQ(picker_.DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);
  EXPECT_TRUE(picker_.isVisible());
}

// The write-back queries a table that does not exist, so it fails before it is done. The picker
// then has to show the error and stay open, and it must not call afterClose, which reports a
// failure of its own here.
TEST_F(PickerWindow, FailedWriteBackIsShownAndKeepsThePickerOpen) {
  // The returned registration has to be kept in a variable, because the code leaves the registry
  // when it is destroyed.
  auto registration = PostCallers::shared().add(
      40, {.filter = {},
           .newEntries = NewEntries::Unchanged,
           .writeBack = [this](const PickedFirm&) { db().exec(QStringLiteral("select * from NO_SUCH_TABLE")); },
           .afterClose = [] { ADD_FAILURE() << "the caller was brought forward"; }});
  picker_.showFor(40, QPoint(0, 0));
  pressEnter();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("NO_SUCH_TABLE")));
  EXPECT_TRUE(picker_.isVisible());
}

// ---- The new-counterparty dialog --------------------------------------------

class NewPostDialog : public PickerWindow {
 protected:
  // The defaults are values no test expects, so a row that was not found fails the checks instead
  // of passing by chance: fkppNull is true, and discount and kind are -1.
  struct StoredFirm {
    QString fobject, fshortname, finn, fkpp;
    bool fkppNull = true;
    double discount = -1;
    int kind = -1;
  };
  // Gives the defaults if there is no such row. The values are assigned by position, so the select
  // has to follow the order of the members. "FKPP is null" is asked for separately because
  // toString turns NULL and an empty text into the same empty string. FINN and FKPP stay
  // untrimmed, so that a single blank can be told from nothing.
  StoredFirm storedRow(qint64 fid) {
    QSqlQuery row = db().exec(QStringLiteral("select FOBJECT, FSHORTNAME, FINN, FKPP, FKPP is null, FSKIDKA_POKUP, "
                                             "FPRIZNAK from TFIRM where FID = ?"),
                              {fid});
    StoredFirm firm;
    if (row.next())
      firm = {row.value(0).toString().trimmed(),
              row.value(1).toString().trimmed(),
              row.value(2).toString(),
              row.value(3).toString(),
              row.value(4).toBool(),
              row.value(5).toDouble(),
              row.value(6).toInt()};
    return firm;
  }
  int firmCount() { return db().scalar(QStringLiteral("select count(*) from TFIRM")).toInt(); }
};

TEST_F(NewPostDialog, NewBuyerComesBackSelectedAndGoesToTheSameCaller) {
  CallerStandIn sale(3, postListOf(PostFilter::Buyers), NewEntries::Buyer);
  picker_.showFor(3, QPoint(30, 40));
  picker_.MenuItem1->trigger();

  ASSERT_TRUE(newpost_.isVisible());
  EXPECT_EQ(newpost_.pos(), picker_.pos());
  EXPECT_EQ(newpost_.ComboBox1->currentText(), QStringLiteral("Покупатель"));
  EXPECT_TRUE(newpost_.Ed11->isVisible());

  // An apostrophe would end the literal if the name were pasted unescaped into the SQL text. Here
  // it has to arrive unchanged in the table and in the caller.
  newpost_.Ed1->setText(QStringLiteral("O'Brien"));
  newpost_.Ed5->clear();
  newpost_.Ed11->clear();
  // With the comma set in SetUp the typed point turns into a comma: the field holds 2,5, and 2.5
  // is stored.
  QTest::keyClicks(newpost_.Ed11, QStringLiteral("2.5"));
  // Has to be read before the click, since storing draws the next key: the present value plus one
  // is the key of the new row.
  const qint64 expectedKey = db().generatorValue(QStringLiteral("GEN_TFIRM_ID")) + 1;
  QTest::mouseClick(newpost_.BitBtn1, Qt::LeftButton);

  EXPECT_EQ(messages_, QStringList{QStringLiteral("Выполнена новая запись!")});
  const StoredFirm row = storedRow(expectedKey);
  EXPECT_EQ(row.fobject, QString::number(expectedKey));
  EXPECT_EQ(row.fshortname, QStringLiteral("O'Brien"));
  EXPECT_EQ(row.finn, QStringLiteral(" "));  // untouched: the single blank it starts with
  EXPECT_EQ(row.fkpp, QString());            // emptied: an empty text...
  EXPECT_FALSE(row.fkppNull);                // ...not NULL
  EXPECT_EQ(row.discount, 2.5);
  EXPECT_EQ(row.kind, 2);

  EXPECT_FALSE(newpost_.isVisible());
  ASSERT_TRUE(picker_.isVisible());
  // The new row is current at once and the session's caller code is still 3, so Enter alone sends
  // the firm to the sale.
  EXPECT_EQ(picker_.currentRow()->fid, expectedKey);
  pressEnter();
  EXPECT_EQ(sale.VLE[9], QStringLiteral("pokupname=O'Brien"));
  EXPECT_EQ(sale.pokup_skidka.units(), 25000);
}

TEST_F(NewPostDialog, SupplierGetsNoDiscountWhateverTheHiddenFieldHolds) {
  CallerStandIn receipt(1, postListOf(PostFilter::Suppliers), NewEntries::Supplier);
  picker_.showFor(1, QPoint(0, 0));
  EXPECT_FALSE(picker_.MenuItem1->isVisible());
  ASSERT_TRUE(picker_.MenuItem2->isVisible());
  newpost_.Ed11->setText(QStringLiteral("5"));  // left from a buyer entered before
  picker_.MenuItem2->trigger();
  EXPECT_EQ(newpost_.ComboBox1->currentText(), QStringLiteral("Поставщик"));
  EXPECT_FALSE(newpost_.Ed11->isVisible());
  EXPECT_FALSE(newpost_.Label8->isVisible());

  newpost_.Ed1->setText(QStringLiteral("Поставщик новый"));
  // Returns the key of the stored row, or nothing on a refusal, so this test need not work the key
  // out beforehand.
  const std::optional<qint64> fid = newpost_.BitBtn1Click();
  ASSERT_TRUE(fid);
  const StoredFirm row = storedRow(*fid);
  EXPECT_EQ(row.discount, 0.0);
  EXPECT_EQ(row.kind, 1);
  EXPECT_EQ(picker_.currentRow()->fid, *fid);
}

struct RefusalCase {
  const char* name;
  const char* shortName;
  const char* discount;
  bool keyTaken;            // the key the dialog draws is in use already
  const char* messagePart;  // what the one message says
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class NewPostRefusal : public NewPostDialog, public testing::WithParamInterface<RefusalCase> {};

TEST_P(NewPostRefusal, GivesItsMessageAndStoresNothing) {
  const RefusalCase& c = GetParam();
  if (c.keyTaken) {
    // Back to before the fixture's rows: the next key drawn is one of theirs.
    const qint64 back = db().generatorValue(QStringLiteral("GEN_TFIRM_ID")) - 1;
    // GEN_ID adds its step to the generator. If it stood at 6, back would be 5, the generator
    // would fall to 1, and the dialog would draw 2.
    db().scalar(QStringLiteral("select GEN_ID(GEN_TFIRM_ID, -%1) from RDB$DATABASE").arg(back));
  }
  const int before = firmCount();
  picker_.showFor(1000, QPoint(0, 0));
  newpost_.showAs(Tf_newpost::Mode::Buyer, picker_.pos());
  newpost_.Ed1->setText(QString::fromUtf8(c.shortName));
  newpost_.Ed11->setText(QString::fromUtf8(c.discount));

  EXPECT_FALSE(newpost_.BitBtn1Click());
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QString::fromUtf8(c.messagePart))) << messages_[0].toStdString();
  EXPECT_EQ(firmCount(), before);
  EXPECT_TRUE(newpost_.isVisible());
  EXPECT_EQ(newpost_.Ed1->text(), QString::fromUtf8(c.shortName));  // the texts stay for another try
}

// The cases stop at different stages: at the check of the name, at reading the discount (1,2,3 has
// two separators), and at the insert, where the database's own text names the constraint PK_TFIRM.
INSTANTIATE_TEST_SUITE_P(NewPostCases, NewPostRefusal,
                         testing::Values(RefusalCase{"blank_name", " ", "0", false, "Введите наименование"},
                                         RefusalCase{"discount_not_a_number", "Сидоров", "1,2,3", false,
                                                     "Ошибка в заполнении полей"},
                                         RefusalCase{"database_refuses", "Сидоров", "0", true, "PK_TFIRM"}),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

struct PickerKeyCase {
  const char* name;
  QChar separator;
  const char* typed;
  const char* shown;
};
void PrintTo(const PickerKeyCase& c, std::ostream* os) { *os << c.name; }

class NewPostDiscountKeys : public NewPostDialog, public testing::WithParamInterface<PickerKeyCase> {};

TEST_P(NewPostDiscountKeys, BecomeDigitsAndTheSeparatorOfTheSettings) {
  services_.settings.mydelimitter = GetParam().separator;
  newpost_.showAs(Tf_newpost::Mode::Buyer, QPoint(0, 0));
  newpost_.Ed11->clear();
  QTest::keyClicks(newpost_.Ed11, QString::fromUtf8(GetParam().typed));
  EXPECT_EQ(newpost_.Ed11->text(), QString::fromUtf8(GetParam().shown));
}

// Every key gives one character. In "a- 7" the letter, the minus and the blank each become 0 and
// the 7 stays, hence 0007.
INSTANTIATE_TEST_SUITE_P(NewPostKeys, NewPostDiscountKeys,
                         testing::Values(PickerKeyCase{"point_becomes_comma", u',', "1.5", "1,5"},
                                         PickerKeyCase{"comma_becomes_point", u'.', "3,7", "3.7"},
                                         PickerKeyCase{"letter_minus_and_blank_become_zero", u',', "a- 7", "0007"},
                                         PickerKeyCase{"digits_pass", u',', "1234567890", "1234567890"}),
                         [](const testing::TestParamInfo<PickerKeyCase>& info) {
                           return std::string(info.param.name);
                         });

// Other keys that are no digit become 0 in this field. If Backspace were caught as well, the text
// would turn into 120 instead of 1.
TEST_F(NewPostDialog, BackspaceStillDeletes) {
  newpost_.showAs(Tf_newpost::Mode::Buyer, QPoint(0, 0));
  newpost_.Ed11->setText(QStringLiteral("12"));
  // Puts the cursor behind the last digit and selects nothing, so one Backspace removes one
  // character and not the whole text.
  newpost_.Ed11->end(false);
  QTest::keyClick(newpost_.Ed11, Qt::Key_Backspace);
  EXPECT_EQ(newpost_.Ed11->text(), QStringLiteral("1"));
}

// ---- Speed --------------------------------------------------------------------

// The time it takes is measured by bench/catalog_windows_bench.
TEST_F(PickerWindow, OpensTenThousandCounterpartiesAndTypesAheadToTheFarEnd) {
  // Prepared once and executed with new values for each row. The keys from 100000 up bypass the
  // generator and stay clear of the fixture's firms.
  QSqlQuery insert = db().prepare(
      QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FPRIZNAK, FSKIDKA_POKUP) "
                     "values (?, ?, ?, ?, ?, 2, 0)"));
  for (int i = 0; i < 10000; ++i) {
    insert.bindValue(0, 100000 + i);
    insert.bindValue(1, QString::number(100000 + i));
    // 7919 shares no factor with 10000, so the remainder takes each value from 0 to 9999 exactly
    // once: i = 1 gives 07919, i = 2 gives 05838. The names are therefore unique but arrive
    // unsorted, and the padding to five digits makes their text order the order of the numbers.
    insert.bindValue(2, QStringLiteral("Покупатель %1").arg((i * 7919) % 10000, 5, 10, QChar(u'0')));
    insert.bindValue(3, QStringLiteral("Полное наименование покупателя %1").arg(i));
    insert.bindValue(4, QStringLiteral("г. Город, ул. Улица, д. %1").arg(i));
    ASSERT_TRUE(insert.exec());
  }
  db().commitRetaining();
  CallerStandIn sale(3, postListOf(PostFilter::Buyers));

  picker_.showFor(3, QPoint(0, 0));
  QCoreApplication::processEvents();
  // The 10000 new buyers and the three that were there before.
  EXPECT_EQ(picker_.rowCount(), 10003);

  // This name sorts behind "Иванов", "Петров" and each "Покупатель", so it is the last of the
  // 10003 rows and the search has to reach the end of the list.
  typeChars(picker_.DBGrid1, QStringLiteral("Розн"));
  ASSERT_TRUE(picker_.currentRow());
  EXPECT_EQ(picker_.currentRow()->name(), QStringLiteral("Розничный покупатель"));
}

}  // namespace
