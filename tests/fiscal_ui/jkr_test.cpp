// The cash journal window: its three listings behind the buttons, the period typed in, the rights rule, sorting and
// the type-ahead of the cash book, the firm picker's code 26, and a new window at every opening.
#include "fiscal/ui/jkr.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "fiscal/cash_book.h"
#include "shell/ui/window_registry.h"
#include "support/cash_rows.h"
#include "support/locale_for.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QHeaderView>
#include <QTest>

namespace {

using fiscal::CashDirection;
using fiscal::Tf_jkr;

// A Russian shop's cash journal.
class CashJournalWindow : public testing::Test {
 protected:
  // Declared first, so it is built before the other members and destroyed after them. The expected
  // texts depend on it: sums appear with the Russian decimal comma, as in 12,5.
  const testsupport::LocaleFor shop_{QLocale(QLocale::Russian, QLocale::Russia)};
  // The settings and rights are set and the rows written before the window is built. In the order
  // written the balance runs 500, 200, 212.5, 337.5, 297.5, which the book test relies on.
  void SetUp() override {
    services.settings.firm = QStringLiteral("1");
    services.session.rights = 7;
    services.session.typeAheadText.clear();
    // Two days back, yesterday and today, whatever day the test runs.
    write(CashDirection::Receipt, "500", today.addDays(-2));
    write(CashDirection::Outflow, "300", today.addDays(-1));
    // The one card row of the set, so that the Безнал column can tell it from the cash receipt of
    // the same day.
    write(CashDirection::Receipt, "12.5", today, true);
    write(CashDirection::Receipt, "125", today);
    write(CashDirection::Outflow, "40", today);
    journal =
        std::make_unique<Tf_jkr>(shell::FormEnvironment{false, [this](const QString& t) { said << t; }}, services);
  }

  // The amount is a literal with a decimal point that Currency::parse must accept, since its
  // result is dereferenced at once.
  void write(CashDirection direction, const char* amount, const QDate& date, bool card = false) {
    testsupport::addCash(database.db(), direction, *shell::Currency::parse(QString::fromLatin1(amount)), date, card);
  }

  // A column of the grid in front, as shown.
  QStringList shown(int column) const {
    // Reads whichever grid is in front at the time, so a test presses the list's button before
    // calling this. Rows come in the model's order, so a comparison checks the sorting as well as
    // the content.
    QStringList cells;
    QAbstractItemModel* model = journal->shownGrid()->model();
    for (int row = 0; row < model->rowCount(); ++row) cells << model->index(row, column).data().toString();
    return cells;
  }
  // Each field is emptied first so that the typed digits do not mix with the date already there.
  // The keys go through the widget as from a keyboard, unlike setDate.
  void typePeriod(const QDate& from, const QDate& to) {
    journal->DateEdit1->clear();
    QTest::keyClicks(journal->DateEdit1, from.toString(QStringLiteral("dd.MM.yyyy")));
    journal->DateEdit2->clear();
    QTest::keyClicks(journal->DateEdit2, to.toString(QStringLiteral("dd.MM.yyyy")));
  }
  // Puts the same level into the session and into the call, so the two cannot disagree. It may be
  // called again on the same window, as the rights test does to go from level 3 to level 4.
  void open(int rights) {
    services.session.rights = rights;
    journal->openFromMenu(rights, QPoint(30, 40), today);
  }

  // The order of these members matters: services is built on the database's connection, and
  // journal uses services and reports into said. Journal therefore stands last and is destroyed
  // first.
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  QDate today = QDate::currentDate();
  QStringList said;
  std::unique_ptr<Tf_jkr> journal;
};

TEST_F(CashJournalWindow, MenuOpeningPlacesItWithTodayAndTheOwnFirm) {
  open(7);
  EXPECT_TRUE(journal->isVisible());
  EXPECT_EQ(journal->windowTitle(), QStringLiteral("Кассовый журнал"));
  // The window lands 35 pixels below the point passed in: 40 + 35 = 75, with the horizontal
  // position kept.
  EXPECT_EQ(journal->pos(), QPoint(30, 75));
  EXPECT_EQ(journal->DateEdit1->date(), today);
  EXPECT_EQ(journal->DateEdit2->date(), today);
  EXPECT_EQ(journal->DBEdit4->text(), QStringLiteral("Моя фирма"));
  // Index 1 is Приход and index 0 is Расход, so receipts are the opening choice.
  EXPECT_EQ(journal->RadioGroup2->itemIndex(), 1);
  EXPECT_TRUE(journal->RadioGroup2->isEnabled());
  EXPECT_FALSE(journal->CheckBox1->isVisible());
}

TEST_F(CashJournalWindow, ButtonsListTheirTablesNewestFirstInTheirOwnGrid) {
  open(7);
  QTest::mouseClick(journal->SpeedButton8, Qt::LeftButton);
  EXPECT_EQ(journal->shownGrid(), journal->DBGrid1);
  // Both receipts are of today, and 125 was written after 12.5, so it comes first. The 500 of two
  // days back lies outside the opening period, which is today alone.
  EXPECT_EQ(shown(2), (QStringList{"125", "12,5"}));
  EXPECT_EQ(shown(9), (QStringList{"", "1"}));  // Безнал
  EXPECT_EQ(journal->DBGrid1->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("№ продажи"));

  typePeriod(today.addDays(-1), today);
  journal->RadioGroup2->setItemIndex(0);  // Расход
  QTest::mouseClick(journal->SpeedButton8, Qt::LeftButton);
  EXPECT_EQ(journal->shownGrid(), journal->DBGrid3);
  EXPECT_EQ(shown(2), (QStringList{"40", "300"}));
  EXPECT_FALSE(journal->receipts()->isOpen());  // "Показать" closes both order lists first

  typePeriod(today.addDays(-2), today);
  QTest::mouseClick(journal->SpeedButton9, Qt::LeftButton);
  EXPECT_EQ(journal->shownGrid(), journal->DBGrid2);
  // Each balance takes in its own row and the older ones. From the bottom up: 500, 500 - 300 =
  // 200, 200 + 12.5 = 212.5, 212.5 + 125 = 337.5, 337.5 - 40 = 297.5.
  EXPECT_EQ(shown(0), (QStringList{"297,5", "337,5", "212,5", "200", "500"}));  // Итого, the running balance
  EXPECT_EQ(shown(6), (QStringList{"Расход", "Приход", "Приход", "Расход", "Приход"}));
  EXPECT_EQ(journal->DBGrid2->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Операция скл."));
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
}

TEST_F(CashJournalWindow, EmptiedStartDateListsTheWholeBookButRefusesTheOrders) {
  open(7);
  journal->DateEdit1->clear();
  QTest::mouseClick(journal->SpeedButton9, Qt::LeftButton);
  EXPECT_EQ(shown(2), (QStringList{"500", "300", "12,5", "125", "40"}));  // the book's own order

  QTest::mouseClick(journal->SpeedButton8, Qt::LeftButton);
  EXPECT_EQ(said, QStringList{QStringLiteral("Не задана начальная дата периода")});
  EXPECT_FALSE(journal->receipts()->isOpen());
  // The choice is still Приход, so its grid comes to the front although the list was refused, and
  // it must hold no rows.
  EXPECT_EQ(journal->shownGrid(), journal->DBGrid1);
  EXPECT_EQ(journal->shownGrid()->model()->rowCount(), 0);
}

TEST_F(CashJournalWindow, BelowLevelFourOnlyTodaysReceiptsWhateverTheControlsSay) {
  open(3);
  EXPECT_FALSE(journal->RadioGroup2->isEnabled());
  EXPECT_FALSE(journal->DateEdit1->isEnabled());
  EXPECT_FALSE(journal->DateEdit2->isEnabled());
  // Even a choice that reaches the controls another way does not widen the list.
  journal->RadioGroup2->setItemIndex(0);
  // Disabling a field stops the user but not the program: setDate still changes it. The limit
  // therefore has to come from the rights, not from what the controls hold.
  journal->DateEdit1->setDate(today.addDays(-5));
  QTest::mouseClick(journal->SpeedButton8, Qt::LeftButton);
  EXPECT_EQ(journal->shownGrid(), journal->DBGrid1);
  EXPECT_EQ(shown(2), (QStringList{"125", "12,5"}));
  QTest::mouseClick(journal->SpeedButton9, Qt::LeftButton);
  // The book is cut to today as well, but it keeps both directions, so the outflow of 40 appears
  // beside the receipts.
  EXPECT_EQ(shown(2), (QStringList{"40", "125", "12,5"}));

  // A manager sees the period he chose.
  open(4);
  EXPECT_TRUE(journal->DateEdit1->isEnabled());
  journal->RadioGroup2->setItemIndex(0);
  typePeriod(today.addDays(-5), today);
  QTest::mouseClick(journal->SpeedButton8, Qt::LeftButton);
  EXPECT_EQ(shown(2), (QStringList{"40", "300"}));
}

TEST_F(CashJournalWindow, TitleClickSortsTheBookAscendingByThatColumnOnly) {
  open(7);
  typePeriod(today.addDays(-2), today);
  QTest::mouseClick(journal->SpeedButton9, Qt::LeftButton);
  // Emits the header's signal directly, with no mouse position to work out. If this first column
  // still led the sort after the second click, the sums would read 500, 300, 12,5, 40, 125.
  journal->DBGrid2->horizontalHeader()->sectionClicked(4);  // Дата
  journal->DBGrid2->horizontalHeader()->sectionClicked(2);  // Сумма
  EXPECT_EQ(shown(2), (QStringList{"12,5", "40", "125", "300", "500"}));
  // Sorting must leave the requested period as it was typed.
  EXPECT_EQ(journal->book()->request().from, today.addDays(-2).toString(QStringLiteral("dd.MM.yyyy")));
}

TEST_F(CashJournalWindow, TypeAheadInTheSumColumnTakesDigitsAndTheCommaOnly) {
  open(7);
  typePeriod(today.addDays(-2), today);
  QTest::mouseClick(journal->SpeedButton9, Qt::LeftButton);
  shell::TDBGrid* grid = journal->DBGrid2;
  // The search works on the column of the current cell, so the cell is set before typing. The rows
  // stand at 40, 125, 12,5, 300, 500.
  grid->setCurrentIndex(grid->model()->index(0, 2));  // Сумма
  testsupport::typeText(grid, QStringLiteral("12,5x"));
  EXPECT_EQ(services.session.typeAheadText, QStringLiteral("12,5"));
  // The 125 in row 1 also begins with 12, so it is the comma that rules it out and leaves row 2.
  EXPECT_EQ(grid->currentIndex().row(), 2);  // 12,5, below 40 and 125
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);

  // Escape drops the typed text and brings back selection by cell, which the search had switched
  // to whole rows.
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_TRUE(services.session.typeAheadText.isEmpty());
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectItems);

  // The date column takes no search at all.
  grid->setCurrentIndex(grid->model()->index(0, 4));
  testsupport::typeText(grid, QStringLiteral("1"));
  EXPECT_TRUE(services.session.typeAheadText.isEmpty());

  // The direction word: the first row of the listing's order that begins so.
  grid->setCurrentIndex(grid->model()->index(0, 6));
  testsupport::typeText(grid, QStringLiteral("При"));
  // Row 0 is the outflow of 40, so the receipt of 125 in row 1 is the first match.
  EXPECT_EQ(grid->currentIndex().row(), 1);
}

TEST_F(CashJournalWindow, FirmFieldOpensThePickerWithCode26OnlyWithSeveralWarehouses) {
  // The id comes from the table's own generator, so it does not clash with the firms already
  // there.
  const qint64 second = database.db().idCounter(QStringLiteral("GEN_TFIRM_ID"));
  database.db().exec(
      QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FPRIZNAK) values (?, 'F2', 'Вторая фирма', 0)"),
      {second});
  catalog::Tf_post picker(shell::FormEnvironment{}, services);
  journal->setFirmPicker(&picker);
  open(7);

  services.settings.msklad = false;
  QTest::mouseClick(journal->DBEdit4, Qt::LeftButton);
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(services.session.post_caller, 1000);

  services.settings.msklad = true;
  QTest::mouseClick(journal->DBEdit4, Qt::LeftButton);
  ASSERT_TRUE(picker.isVisible());
  EXPECT_EQ(services.session.post_caller, 26);
  EXPECT_EQ(picker.pos(), journal->pos() + QPoint(0, 50));
  EXPECT_EQ(picker.rowCount(), 2);  // the own firms only

  testsupport::typeText(picker.DBGrid1, QStringLiteral("Вт"));
  QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(journal->DBEdit4->text(), QStringLiteral("Вторая фирма"));
  // The field shows the name while the window keeps the code, so a pick has to change both.
  EXPECT_EQ(journal->firmCode(), QStringLiteral("F2"));
}

TEST_F(CashJournalWindow, ClosingClosesTheListsAndTellsTheMainWindow) {
  open(7);
  // Opens the book first, so that closing the window has an open list to close.
  QTest::mouseClick(journal->SpeedButton9, Qt::LeftButton);
  int closed = 0;
  QObject::connect(journal.get(), &Tf_jkr::closed, [&closed] { ++closed; });
  QTest::mouseClick(journal->SpeedButton7, Qt::LeftButton);
  EXPECT_FALSE(journal->isVisible());
  EXPECT_FALSE(journal->book()->isOpen());
  EXPECT_EQ(closed, 1);
}

TEST(WindowRegistryReplace, NewWindowTakesThePlaceAndTheOldOneIsGone) {
  testsupport::TestDatabase database;
  shell::ShellServices services{database.db()};
  shell::WindowRegistry registry;
  auto* first = new Tf_jkr(shell::FormEnvironment{}, services);
  registry.add(first);
  first->show();
  // A QPointer turns null when its object is destroyed, so it can still be asked after first has
  // become a dangling pointer.
  QPointer<Tf_jkr> old = first;

  auto* second = new Tf_jkr(shell::FormEnvironment{}, services);
  registry.replace(second);
  EXPECT_TRUE(old.isNull());
  EXPECT_EQ(registry.get<Tf_jkr>(), second);
  EXPECT_EQ(registry.all().size(), 1u);
  // Only the new window answers the picker's code 26.
  auto caller = catalog::PostCallers::shared().find(Tf_jkr::kFirmPickerCode);
  // The table of callers is shared and outlives a single window. An entry left by the replaced
  // window would write into a destroyed object.
  ASSERT_TRUE(caller.has_value());
  catalog::PickedFirm own;
  // The record carries the firm's code but no name is set in it, yet the field must show the name
  // that belongs to code 1.
  own.fobject = QStringLiteral("1");
  caller->writeBack(own);
  EXPECT_EQ(second->DBEdit4->text(), QStringLiteral("Моя фирма"));

  // Into an empty registry a replace adds.
  shell::WindowRegistry empty;
  empty.replace(second);
  EXPECT_EQ(empty.get<Tf_jkr>(), second);
  delete second;
}

}  // namespace
