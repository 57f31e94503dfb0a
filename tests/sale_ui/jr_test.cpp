// The sales journal window: its opening from the menu, a day listed with its totals and colours, reopening a document
// in the sale window, deleting an unposted one, the print-queue items, sorting, the type-ahead and the pickers.
#include "sale/ui/jr.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "sale/sale_saving.h"
#include "sale/ui/raschod.h"
#include "sale/ui/sale_lines_model.h"
#include "sale_fixture.h"
#include "support/typing.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace saletest {
namespace {

using sale::Tf_jr;

// Puts the journal among real neighbours: a sale window, a firm picker and a warehouse picker, all
// built on the same services. Each test saves its sales straight into the database, opens the
// journal and then lists, since opening alone reads no rows. What the windows say collects in
// said, what the journal asks collects in questions, and answer is the reply it gets, so a test
// sets answer before the click that asks.
class JournalWindow : public SaleFixture {
 protected:
  // Firm "1" and warehouse "0" are the desk's own, the pair the journal starts on. The type-ahead
  // text belongs to the session and not to a window, so it is emptied here before any typing.
  JournalWindow() {
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QStringLiteral("0");
    services.session.typeAheadText.clear();
    // The sale window's messages go to the same list as the journal's, so a check that said is
    // empty covers both windows.
    sale.tellHook = [this](const QString& text) { said << text; };
    // The sale window's own questions get a yes and are not recorded; questions therefore holds
    // the journal's alone.
    sale.askHook = [](const QString&, const QString&) { return true; };
    sale::RaschodNeighbours neighbours;
    neighbours.playSound = [](const QString&) {};
    neighbours.runHandler = [](const QString&) {};
    sale.setNeighbours(std::move(neighbours));
    // Caption and text are joined by a bar so that one string compares both. The value of answer
    // is read at the moment of asking.
    journal.ask = [this](const QString& caption, const QString& text) {
      questions << caption + u'|' + text;
      return answer;
    };
    // The sale window is placed below the main window when a row is reopened, so the main window
    // needs a known top for that check.
    mainWindow.move(0, 100);
    journal.setNeighbours({.mainWindow = [this] { return &mainWindow; },
                           .saleWindow = [this] { return &sale; },
                           .postPicker = [this] { return &firms; },
                           .warehousePicker = [this] { return &warehouses; },
                           .fiscalContext = {}});
  }

  // A sale saved as the desk saves it (unposted), then given its journal flags.
  QString save(const QString& goods, const QString& quantity, int posted = 0, int isReturn = 0, int card = 0) {
    // Tea (5) costs 100 and coffee (6) 250; the totals expected in the tests follow from that, as
    // 1,5 of tea gives 150.
    addLine(goods, goods == u"5" ? QStringLiteral("Чай чёрный") : QStringLiteral("Кофе"), quantity,
            goods == u"5" ? QStringLiteral("100") : QStringLiteral("250"));
    recalculateAll();
    EXPECT_EQ(sale::saveSale(context, document).status, sale::SaveStatus::Saved);
    // The sale just saved has the highest key, and that key as text is also its document number.
    // The lookup has to run before another sale is saved.
    const QString number = value(QStringLiteral("select max(FID) from TDRASCHOD")).toString();
    // The flags are written past the posting code: FREG1 posted, FREG2 return, FBEZNAL paid by
    // card. A test thus gets a row in the wanted state without going through a posting.
    db().exec(QStringLiteral("update TJRASCHOD set FREG1 = ?, FREG2 = ?, FBEZNAL = ? where FNUMDOC = ?"),
              {posted, isReturn, card, number});
    db().commit();
    return number;
  }
  // Fills in the window as the menu does: rights, place, the staff names and today's date for both
  // ends of the period. It does not run the query, so a test that needs rows calls show() after
  // it. The default of 7 turns on both deleting and the purchase column.
  void open(int rights = 7) {
    services.session.rights = rights;
    journal.openFromMenu(rights, QPoint(20, 30), {QStringLiteral("ivan-Кассир"), QStringLiteral("olga-Менеджер")},
                         QDate::currentDate());
  }
  void show() { journal.SpeedButton8Click(); }
  // Gives the displayed text of one column from top to bottom. It covers the rows the list holds
  // at the moment, which for a long day are fewer than the sales there are.
  QStringList column(int column) const {
    QStringList cells;
    for (int row = 0; row < journal.list()->rowCount(); ++row)
      cells << journal.list()->index(row, column).data().toString();
    return cells;
  }
  // Finds a row by document number, so tests do not depend on sort order. The stored number may
  // carry padding, hence the trim; -1 means that the list does not hold the row.
  int rowOf(const QString& number) const {
    for (int row = 0; row < journal.list()->rowCount(); ++row)
      if (journal.list()->value(row, QStringLiteral("FNUMDOC")).toString().trimmed() == number) return row;
    return -1;
  }
  // Turns a decimal comma into a dot, so one expected text fits either separator.
  static QString amount(const QLineEdit* field) { return field->text().replace(u',', u'.'); }

  // The journal keeps callbacks that hand out pointers to the main window, both pickers and the
  // sale window. These are declared before it, so they are destroyed after it.
  QWidget mainWindow;
  catalog::Tf_post firms{shell::FormEnvironment{}, services};
  catalog::Tf_sklad warehouses{shell::FormEnvironment{}, services};
  sale::Tf_raschod sale{shell::FormEnvironment{}, services};
  Tf_jr journal{shell::FormEnvironment{false, [this](const QString& text) { said << text; }}, services};
  QStringList said;
  QStringList questions;
  bool answer = true;
};

TEST_F(JournalWindow, TheMenusOpeningGatesThePopUpByRightsAndDoesNotList) {
  services.settings.checkfr = true;
  // The print-queue items and the rights are varied against each other: rights 1 has the items but
  // no deleting, rights 3 the reverse. A gate tied to the wrong setting would fail one of the two
  // rows. The purchase column needs more than deleting does, as 3 still hides it.
  const struct {
    int rights;
    bool vbs, deleteEnabled, purchaseShown;
  } cases[] = {{1, true, false, false}, {3, false, true, false}, {7, true, true, true}};
  for (const auto& c : cases) {
    services.settings.vbs_on = c.vbs;
    open(c.rights);
    EXPECT_EQ(journal.m_del->isEnabled(), c.deleteEnabled) << c.rights;
    EXPECT_EQ(journal.MenuItem3->isVisible(), c.vbs) << c.rights;
    EXPECT_EQ(journal.MenuItem4->isVisible(), c.vbs) << c.rights;
    EXPECT_EQ(journal.DBGrid1->isColumnHidden(sale::kPurchaseSumColumn), !c.purchaseShown) << c.rights;
  }
  EXPECT_TRUE(journal.isVisible());
  // Three openings have gone by without a query; the period, firm and warehouse below are filled
  // in all the same.
  EXPECT_FALSE(journal.list()->isOpen());
  EXPECT_EQ(journal.windowTitle(), QStringLiteral("Журнал продаж / возвратов"));
  // The window lands 35 pixels below the point handed to the opening: 30 becomes 65, while the
  // left edge stays at 20.
  EXPECT_EQ(journal.pos(), QPoint(20, 65));
  EXPECT_EQ(journal.DateEdit1->date(), QDate::currentDate());
  EXPECT_EQ(journal.DateEdit2->date(), QDate::currentDate());
  EXPECT_EQ(journal.DBEdit4->text(), QStringLiteral("Моя фирма"));
  EXPECT_EQ(journal.DBEdit2->text(), QStringLiteral("Основной склад"));
  // Opened three times, each name once.
  EXPECT_EQ(journal.ComboBox1->items(), (QStringList{QStringLiteral("ivan"), QStringLiteral("olga")}));
}

TEST_F(JournalWindow, ShowListsTheDayNewestFirstWithItsTotalsColoursAndClient) {
  open();
  // With no rows the total and the discount stay blank while the cash field shows 0. Once there
  // are sales, the discount shows 0 as well.
  show();  // an empty day
  EXPECT_EQ(journal.list()->rowCount(), 0);
  EXPECT_EQ(journal.DBEdit1->text(), QString());
  EXPECT_EQ(journal.E_nal->text(), QStringLiteral("0"));
  EXPECT_EQ(journal.E_skidki->text(), QString());

  // The four sales come to 150 in cash, 250 by card, 100 given back and 500 not yet posted, so
  // each total below can be traced to its own row.
  const QString cash = save(QStringLiteral("5"), QStringLiteral("1,5"), 1);
  const QString card = save(QStringLiteral("6"), QStringLiteral("1"), 1, 0, 1);
  const QString giveBack = save(QStringLiteral("5"), QStringLiteral("1"), 1, 1);
  const QString unposted = save(QStringLiteral("6"), QStringLiteral("2"));
  show();
  EXPECT_EQ(column(0), (QStringList{unposted, giveBack, card, cash}));
  // 150 + 250 = 400. The return is kept out of this sum and has its own fields, and the unposted
  // 500 enters none of them.
  EXPECT_EQ(amount(journal.DBEdit1), QStringLiteral("400"));
  EXPECT_EQ(amount(journal.E_beznal), QStringLiteral("250"));
  // Cash is what remains of the sales after the card part: 400 - 250 = 150.
  EXPECT_EQ(amount(journal.E_nal), QStringLiteral("150"));
  EXPECT_EQ(amount(journal.DBEdit3), QStringLiteral("100"));
  EXPECT_EQ(amount(journal.E_nal1), QStringLiteral("100"));
  EXPECT_EQ(amount(journal.E_beznal1), QStringLiteral("0"));
  EXPECT_EQ(amount(journal.E_skidki), QStringLiteral("0"));
  EXPECT_EQ(journal.DBEdit5->text(), QStringLiteral("Покупатель"));

  // "Статус провед.": green under a sale, navy under a return, as drawn.
  journal.resize(1000, 400);
  const QImage drawn = journal.DBGrid1->viewport()->grab().toImage();
  // Reads one pixel near the lower right corner of the status cell, inside the grid line and away
  // from the text, so that the background colour is what gets compared.
  const auto fill = [&](int row) {
    const QRect cell = journal.DBGrid1->visualRect(journal.list()->index(row, 6));
    return QColor(drawn.pixel(cell.right() - 2, cell.bottom() - 1));
  };
  // The list runs newest first, so row 3 is the cash sale, row 1 the return and row 0 the unposted
  // sale.
  EXPECT_EQ(fill(3), QColor(0, 128, 0));
  EXPECT_EQ(fill(1), QColor(0, 0, 128));
  EXPECT_NE(fill(0), QColor(0, 128, 0));
  EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
}

TEST_F(JournalWindow, EnterReopensTheRowInTheSaleWindowAndHidesTheJournal) {
  const QString posted = save(QStringLiteral("6"), QStringLiteral("2"), 1);
  const QString deferred = save(QStringLiteral("5"), QStringLiteral("3"));
  open();
  // A date without sales: Enter then has to open the list and still finds no row to reopen, so no
  // question may come.
  journal.DateEdit1->setText(QStringLiteral("01.01.2001"));
  journal.DateEdit2->setText(QStringLiteral("01.01.2001"));
  QTest::keyClick(journal.DBGrid1, Qt::Key_Return);  // an empty list: Enter lists it again
  EXPECT_TRUE(journal.list()->isOpen());
  EXPECT_TRUE(journal.isVisible());
  EXPECT_TRUE(questions.isEmpty());

  // Opening again puts both dates back to today, which brings the two saved sales into the period.
  open();
  show();
  journal.selectRow(rowOf(posted));
  // Taken before the window hides; the sale window must later report this same key as the one it
  // was reopened from.
  const int postedKey = static_cast<int>(journal.list()->key(rowOf(posted)));
  answer = false;  // "No": the sale window stays as it was, the journal goes all the same
  QTest::keyClick(journal.DBGrid1, Qt::Key_Return);
  EXPECT_EQ(questions, QStringList{context.mess(5, 9) + u'|' + context.mess(5, 8)});
  EXPECT_FALSE(journal.isVisible());
  EXPECT_FALSE(sale.isVisible());

  // There is no show() here. Hiding the journal kept its list and its current row, so Ctrl+Z acts
  // on the posted sale chosen before.
  open();
  answer = true;
  QTest::keyClick(journal.DBGrid1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(sale.isVisible());
  EXPECT_TRUE(sale.document().journalView);  // posted: read-only
  // A posted sale is displayed in DBGrid1, while an unposted one, further down, goes into the
  // editable StringGrid2.
  EXPECT_TRUE(sale.DBGrid1->isVisibleTo(&sale));
  EXPECT_EQ(sale.e_numdoc->text(), posted);
  EXPECT_EQ(sale.reopenedJournalKey(), postedKey);
  // At the left edge below the main window; at the top of a screen 800 pixels wide.
  const bool narrow = QGuiApplication::primaryScreen()->geometry().width() == 800;
  EXPECT_EQ(sale.pos(), QPoint(0, narrow ? 0 : 160));

  // The posting's refresh lists again and stands on the reopened row.
  open();
  show();
  // The cursor is first moved to the other sale, so that ending on the posted one can only come
  // from the key passed to the refresh.
  journal.selectRow(rowOf(deferred));
  journal.refreshAfterPosting(sale.reopenedJournalKey());
  EXPECT_EQ(journal.currentRow(), rowOf(posted));

  journal.selectRow(rowOf(deferred));
  journal.MenuItem1->trigger();  // "Открыть операцию" keeps the journal
  EXPECT_TRUE(journal.isVisible());
  EXPECT_FALSE(sale.document().journalView);
  EXPECT_TRUE(sale.StringGrid2->isVisibleTo(&sale));
  // One goods line makes two rows: the line itself sits in row 1, after row 0. Its sum is 3 x 100
  // = 300.
  ASSERT_EQ(sale.document().rowCount(), 2);
  EXPECT_EQ(sale.document().cell(1, sale::ColName), QStringLiteral("Чай чёрный"));
  EXPECT_EQ(sale.e_numdoc->text(), deferred);
  EXPECT_EQ(sale.e_sum_r->text(), QStringLiteral("300"));
}

// The list was read before another desk posted the sale: reopening reads
// the row again and shows the sale read-only, with a word why.
TEST_F(JournalWindow, ASaleAnotherDeskPostedSinceTheListingIsNotReopenedForEditing) {
  const QString deferred = save(QStringLiteral("5"), QStringLiteral("3"));
  open();
  show();
  // Makes sure that the list was read while the sale was still unposted; without that, the rest
  // would not test a stale row.
  ASSERT_EQ(journal.list()->value(rowOf(deferred), QStringLiteral("FREG1")).toInt(), 0);
  // A second connection to the same database plays the other desk. Its commit makes the change
  // visible to this one, and the journal is deliberately not listed again afterwards.
  shell::Db otherDesk;
  otherDesk.open(database.params());
  otherDesk.exec(QStringLiteral("update TJRASCHOD set FREG1 = 1 where FNUMDOC = ?"), {deferred});
  otherDesk.commit();

  said.clear();
  journal.selectRow(rowOf(deferred));
  journal.MenuItem1->trigger();
  EXPECT_EQ(said, QStringList{sale::changedElsewhereText(deferred, 1)});
  EXPECT_TRUE(sale.isVisible());
  EXPECT_TRUE(sale.document().journalView);  // read-only
  EXPECT_EQ(sale.e_numdoc->text(), deferred);
}

TEST_F(JournalWindow, OnlyAnUnpostedRowIsDeletedAndLeavesTheList) {
  const QString posted = save(QStringLiteral("6"), QStringLiteral("1"), 1);
  const QString unposted = save(QStringLiteral("5"), QStringLiteral("1"));
  open();
  show();
  // A posted row is still asked about, and the refusal comes after the yes. The printed receipt in
  // the next test is refused before the question.
  journal.selectRow(rowOf(posted));
  journal.m_del->trigger();
  EXPECT_EQ(questions, QStringList{context.mess(5, 2) + u'|' + context.mess(5, 1)});
  EXPECT_EQ(said, QStringList{context.mess(5, 14)});  // "Не удалено!"

  journal.selectRow(rowOf(unposted));
  answer = false;  // Cancel
  journal.m_del->trigger();
  // Cancel leaves the row listed. The count also shows that the refused posted row is still there.
  EXPECT_EQ(journal.list()->rowCount(), 2);

  answer = true;
  said.clear();
  journal.m_del->trigger();
  EXPECT_EQ(said, QStringList{context.mess(5, 13)});  // "Удалено!"
  // The row goes without another show(): the deletion itself brings the list up to date.
  EXPECT_EQ(column(0), QStringList{posted});
  // After the rollback the count can see only what was committed. The header row is still in the
  // table with FUD = 1: deleting marks the document and does not remove it.
  db().rollback();
  EXPECT_EQ(count(QStringLiteral("TDRASCHOD"), QStringLiteral("FUD = 1 and FNUMDOC = ?"), {unposted}), 1);
}

// An unposted sale whose receipt is on paper is refused at once, before any
// question: its money is in the register's Z, and it is to be posted.
TEST_F(JournalWindow, AnUnpostedSaleWithItsReceiptOnPaperIsNotDeleted) {
  const QString printed = save(QStringLiteral("5"), QStringLiteral("1"));
  // A filled FNUMFR is what tells that the receipt was printed. The sale stays unposted, so the
  // posted check of the test above cannot be the one that refuses it.
  db().exec(QStringLiteral("update TJRASCHOD set FNUMFR = '12' where FNUMDOC = ?"), {printed});
  db().commit();
  open();
  show();
  journal.selectRow(rowOf(printed));
  journal.m_del->trigger();
  EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
  ASSERT_EQ(said.size(), 1);
  // The number in brackets is the FNUMFR written above, so the message names the receipt that
  // blocks the deletion.
  EXPECT_TRUE(said.first().contains(QStringLiteral("(12) напечатан: удалить документ нельзя")))
      << said.first().toStdString();
  db().rollback();
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FUD = 0 and FNUMDOC = ?"), {printed}), 1);
}

TEST_F(JournalWindow, TheReceiptQueueItemsActOnlyWithThePrintService) {
  const QString first = save(QStringLiteral("6"), QStringLiteral("1"), 1);
  // The second sale is there to stay untouched. Being newer, it stands above the selected one, so
  // an item that took the top row or the whole list would show.
  const QString second = save(QStringLiteral("5"), QStringLiteral("1"), 1);
  open();
  show();
  journal.selectRow(rowOf(first));
  // The handlers are called directly because the menu hides both items while the service is off.
  // The two calls together leave one question, one message and no queued row.
  journal.MenuItem4Click();  // the print service off: asked, nothing done
  journal.MenuItem3Click();
  EXPECT_EQ(questions.size(), 1);
  EXPECT_EQ(said, QStringList{QStringLiteral("В данном режиме эта процедура не выполнима")});
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG3 = 1")), 0);

  services.settings.vbs_on = true;
  said.clear();
  journal.MenuItem4Click();
  EXPECT_EQ(said, QStringList{QStringLiteral("Пробиваем чек из базы")});
  db().rollback();
  // FREG3 = 1 puts the sale in the print queue; it must be set for the selected row and for no
  // other.
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG3 = 1 and FNUMDOC = ?"), {first}), 1);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG3 = 1 and FNUMDOC = ?"), {second}), 0);

  journal.MenuItem3Click();
  EXPECT_EQ(questions.last(), context.mess(39, 31) + u'|' + context.mess(39, 30));
  db().rollback();
  // Counted over the whole table: the one queued sale has been taken out again.
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG3 = 1")), 0);
}

TEST_F(JournalWindow, TitlesSortTheListAndTypingFindsARow) {
  QStringList numbers;
  // Quantities 3, 2 and 1 of tea give sums of 300, 200 and 100 in the order of saving.
  for (int i = 0; i < 3; ++i) numbers << save(QStringLiteral("5"), QString::number(3 - i), 1);
  open();
  show();
  journal.DBGrid1->horizontalHeader()->sectionClicked(4);  // "Сумма (розн)" ascending
  EXPECT_EQ(column(4), (QStringList{QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("300")}));
  EXPECT_EQ(amount(journal.DBEdit1), QStringLiteral("600"));  // the totals stay

  journal.DBGrid1->setFocus();
  journal.DBGrid1->setCurrentIndex(journal.list()->index(0, 0));
  // The search starts on row 0 in the number column, and the wanted sale (200) is in the middle,
  // so the cursor has to move.
  testsupport::typeText(journal.DBGrid1, numbers[1]);
  EXPECT_EQ(journal.currentRow(), rowOf(numbers[1]));
  EXPECT_EQ(services.session.typeAheadText, numbers[1]);
  // While a search is on, the whole row is selected; Esc empties the text and returns to selecting
  // single cells.
  EXPECT_EQ(journal.DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
  QTest::keyClick(journal.DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(services.session.typeAheadText.isEmpty());
  EXPECT_EQ(journal.DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);
  journal.DBGrid1->setCurrentIndex(journal.list()->index(0, 4));
  testsupport::typeText(journal.DBGrid1, QStringLiteral("x"));  // sums take digits and the comma only
  EXPECT_TRUE(services.session.typeAheadText.isEmpty());

  // With Ctrl, Esc hides the journal; the plain Esc above cleared the search and left the window
  // open.
  QTest::keyClick(journal.DBGrid1, Qt::Key_Escape, Qt::ControlModifier);
  EXPECT_FALSE(journal.isVisible());
}

// More sales than the grid holds at once: Ctrl+End goes to the day's last
// (oldest) row, not the last row held, and Ctrl+Home back to its first.
TEST_F(JournalWindow, ControlEndAndControlHomeReachTheListingsLastAndFirstRows) {
  constexpr int kSales = 260;
  for (int n = 1; n <= kSales; ++n) {
    const QString number = QString::number(n);
    // All the sales share one date and time, so the order must come from the number. It has to be
    // compared as a number too: as text, "99" would stand above "260".
    db().exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, FPORDER, "
                             "FOSN, FAVTOR, FPFIRM, FUD) values (?, ?, 0, 10, current_date, '12:00:00', '77', 0, 0, "
                             "'', 'ivan', '1', 0)"),
              {n, number});
    // The journal rows have keys 501 to 760 and the headers 1 to 260. The ranges do not meet, so a
    // mix-up of the two keys cannot pass unnoticed.
    db().exec(
        QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, "
                       "FREG4, FPFIRM, FUD, FDOCKASS, FSKLAD, FNUMFR, FBEZNAL) values (?, ?, 0, 10, current_date, "
                       "'12:00:00', 1, 0, 0, 0, '1', 0, ?, 0, '', 0)"),
        {n + 500, number, n});
  }
  db().commit();
  open();
  show();
  // The list must hold fewer rows than there are sales; otherwise its last held row would be the
  // day's last and Ctrl+End would prove nothing.
  ASSERT_LT(journal.list()->rowCount(), kSales);
  journal.DBGrid1->setFocus();
  journal.DBGrid1->setCurrentIndex(journal.list()->index(0, 0));
  const auto currentNumber = [this] {
    return journal.list()->value(journal.currentRow(), QStringLiteral("FNUMDOC")).toString().trimmed();
  };
  EXPECT_EQ(currentNumber(), QString::number(kSales));
  QTest::keyClick(journal.DBGrid1, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(currentNumber(), QStringLiteral("1"));
  // The oldest sale is now the last row held, so the jump has also brought in the rows up to it.
  EXPECT_EQ(journal.currentRow(), journal.list()->rowCount() - 1);
  QTest::keyClick(journal.DBGrid1, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(currentNumber(), QString::number(kSales));
  EXPECT_EQ(journal.currentRow(), 0);
}

TEST_F(JournalWindow, ThePickersFilterByTheChosenFirmAndWarehouseWithSeveralWarehouses) {
  // A second firm and a second warehouse give the pickers something to choose other than the
  // desk's own pair.
  testsupport::addFirm(db(), 8, QStringLiteral("2"), QStringLiteral("Вторая фирма"), 0, 0);
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (4, '4', 'Склад 4', '')"));
  db().commit();
  save(QStringLiteral("5"), QStringLiteral("1"), 1);
  open();
  journal.DBEdit4Click();  // one warehouse: no picker
  EXPECT_FALSE(firms.isVisible());

  services.settings.msklad = true;
  journal.DBEdit4Click();
  ASSERT_TRUE(firms.isVisible());
  // The code tells the shared firm picker who opened it, so that the choice goes back to the
  // journal.
  EXPECT_EQ(services.session.post_caller, Tf_jr::kFirmPickerCode);
  // The picker chooses its current row, so the loop moves the cursor until it stands on the firm
  // with code "2".
  for (int row = 0; row < firms.rowCount(); ++row) {
    firms.DBGrid1->setCurrentIndex(firms.DBGrid1->model()->index(row, 0));
    if (firms.currentRow()->code() == u"2") break;
  }
  firms.DBGrid1Choose();
  EXPECT_EQ(journal.DBEdit4->text(), QStringLiteral("Вторая фирма"));

  journal.DBEdit2Click();
  ASSERT_TRUE(warehouses.isVisible());
  // The click takes a row number, so the warehouse is found by key first and its place in the rows
  // is then used as that number.
  const auto found = std::find_if(warehouses.rows().begin(), warehouses.rows().end(),
                                  [](const catalog::WarehouseRow& row) { return row.fid == 4; });
  ASSERT_NE(found, warehouses.rows().end());
  warehouses.DBGrid1CellClick(static_cast<int>(found - warehouses.rows().begin()));
  EXPECT_EQ(journal.DBEdit2->text(), QStringLiteral("Склад 4"));
  EXPECT_EQ(journal.warehouseKey(), 4);

  // The box stays ticked for both listings. Between 0 rows and 1 row only the firm and the
  // warehouse have changed.
  journal.CheckBox1->setChecked(true);
  show();
  EXPECT_EQ(journal.list()->rowCount(), 0);  // our sale is firm "1", warehouse 0
  journal.openFirm(QStringLiteral("1"));
  journal.openWarehouse(0);
  show();
  EXPECT_EQ(journal.list()->rowCount(), 1);
}

}  // namespace
}  // namespace saletest
