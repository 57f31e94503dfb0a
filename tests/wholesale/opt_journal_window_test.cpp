// The wholesale window's journal and repricing pages without a screen: listing with the sums, opening an entry of
// each kind, and posting new wholesale prices from picked rows and typed cells.
#include "wholesale/ui/opt.h"
#include "wholesale/ui/opt_lines_model.h"
#include "wholesale/wholesale_journal_model.h"
#include "wholesale/wholesale_posting.h"
#include "wholesale_fixture.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace wholesaletest {
namespace {

using namespace wholesale;

// Drives the real window with its dialogs replaced: messages gather in said, questions in asked.
// The first kind of question gets the answer a test has set, the second is always accepted.
class OptJournalWindow : public WholesaleFixture {
 protected:
  OptJournalWindow() {
    testsupport::addLedgerRow(db(), 5, kWarehouse, 1, 100);
    db().commit();
    services.settings.nomess = true;
    // The dialogs are replaced before the first document is opened, so that nothing the window
    // says or asks can wait for a person.
    window.setDialogs({[this](const QString& text) { said << text; },
                       [this](const QString&, const QString& text) {
                         asked << text;
                         return answer;
                       },
                       [this](const QString&, const QString& text) {
                         asked << text;
                         return true;
                       },
                       {}});
    window.openNewDocument();
    // Both dates are today, the day on which the tests write their entries, so a listing takes
    // them in.
    window.DateEdit1->setDate(QDate::currentDate());
    window.DateEdit2->setDate(QDate::currentDate());
  }

  // Kind 0 lists the shipments and 1 the repricings. The kind is chosen before the click that does
  // the listing.
  void list(int kind) {
    window.RadioGroup1->setItemIndex(kind);
    window.SpeedButton8Click();
  }

  // Column 2 holds the price. The text goes in through the model, as from a cell editor, and is
  // judged only when the repricing is posted.
  void typePrice(int row, const QString& price) {
    QAbstractItemModel* grid = window.StringGrid3->model();
    grid->setData(grid->index(row, 2), price);
  }

  Tf_opt window{{}, services};
};

// The shipment is posted from the fixture's own document, not from the window's, so all that the
// window shows of it later has come from the database.
TEST_F(OptJournalWindow, ListsTheSumsAndOpensAPostedShipment) {
  addLine(5, QStringLiteral("3"));
  addLine(6, QStringLiteral("2"));
  ASSERT_EQ(postButton(context, document).status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  const qint64 posted = document.opt_doc_id;

  list(0);
  ASSERT_EQ(window.journalModel()->rowCount(), 1);
  // 3 of goods 5 at 100 and 2 of goods 6 at 70: 300 + 140 = 440.
  EXPECT_EQ(window.DBEdit5->text(), QStringLiteral("440"));
  EXPECT_EQ(window.journalModel()->key(0), posted);

  window.DBGrid4->setCurrentIndex(window.journalModel()->index(0, 0));
  // On No the chosen entry is not opened and the window's document stays empty; the same click
  // after Yes loads it.
  answer = false;
  window.m_openClick();
  EXPECT_TRUE(window.document().isEmpty());
  answer = true;
  window.m_openClick();
  EXPECT_EQ(window.document().e_numdoc, QString::number(posted));
  EXPECT_TRUE(window.document().opt_posted);
  EXPECT_EQ(window.linesModel()->rowCount(), 2);
  EXPECT_EQ(window.e_sum_opt->text(), QStringLiteral("440"));
}

// Every title of the journal reads whole, the last one too, before and after a listing.
TEST_F(OptJournalWindow, JournalTitlesReadWhole) {
  // The window is given a size and shown first, so that the columns are measured as laid out on
  // the screen.
  window.resize(900, 600);
  window.show();
  QHeaderView* header = window.DBGrid4->horizontalHeader();
  const QFontMetrics metrics(header->font());
  // The header keeps a margin on both sides of a title, hence twice the style's value.
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (const bool listed : {false, true}) {
    // The second pass measures again after a listing, which must not leave a column narrower than
    // its title.
    if (listed) list(0);
    for (int column = 0; column < window.journalModel()->columnCount(); ++column) {
      if (window.DBGrid4->isColumnHidden(column)) continue;
      const QString title = window.journalModel()->headerData(column, Qt::Horizontal).toString();
      EXPECT_GE(window.DBGrid4->columnWidth(column), metrics.horizontalAdvance(title) + margins)
          << title.toStdString() << (listed ? " listed" : " at start");
    }
  }
}

// Posts one good repricing, then tries one with a bad price, then opens the good one from the
// journal. The steps build on each other: the later counts and the listing expect exactly the one
// entry of the first step.
TEST_F(OptJournalWindow, RepricingPostsPickedRowsAndRefusesABadPrice) {
  window.SpeedButton18Click();
  window.pickForRepricing(5);
  window.pickForRepricing(6);
  window.pickForRepricing(5);  // listed already
  ASSERT_EQ(window.StringGrid3->model()->rowCount(), 2);
  // Row 0 is goods 5, the first one picked. The price is typed with a comma and must be stored
  // with a point, as 150.5.
  typePrice(0, QStringLiteral("150,5"));
  window.Edit7->setText(QStringLiteral("приказ 1"));
  window.SpeedButton13Click();
  EXPECT_EQ(rows(QStringLiteral("select FID, FCENAO from TNOMENKL where FID in (5, 6) order by FID")), "5|150.5; 6|70");
  // The entry keeps both picked rows, goods 6 too, whose price of 70 was offered and left as it
  // was.
  EXPECT_EQ(rows(QStringLiteral("select FCODEDOC, FPCN from TJOPT")), "2|5=150.5,6=70");

  // The click starts the list anew, so row 0 is now goods 6.
  window.SpeedButton18Click();
  window.pickForRepricing(6);
  typePrice(0, QStringLiteral("7a"));
  // Emptied so that a message found below can only come from the refused posting.
  said.clear();
  window.SpeedButton13Click();
  EXPECT_FALSE(said.isEmpty());
  // A refusal writes nothing: the old price stays, and the journal still has its single entry.
  EXPECT_EQ(value(QStringLiteral("select FCENAO from TNOMENKL where FID = 6")).toDouble(), 70);
  EXPECT_EQ(count(QStringLiteral("TJOPT")), 1);

  // The entry opens again with its rows and prices.
  list(1);
  ASSERT_EQ(window.journalModel()->rowCount(), 1);
  window.DBGrid4->setCurrentIndex(window.journalModel()->index(0, 0));
  answer = true;
  window.m_openClick();
  QAbstractItemModel* grid = window.StringGrid3->model();
  ASSERT_EQ(grid->rowCount(), 2);
  // Column 0 is the goods key. The rows come back in the order they were picked, with the posted
  // price and the text of Edit7.
  EXPECT_EQ(grid->index(0, 0).data().toString(), QStringLiteral("5"));
  EXPECT_EQ(grid->index(0, 2).data().toString(), QStringLiteral("150.5"));
  EXPECT_EQ(window.Edit7->text(), QStringLiteral("приказ 1"));
}

}  // namespace
}  // namespace wholesaletest
