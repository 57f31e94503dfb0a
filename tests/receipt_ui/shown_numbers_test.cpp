// A receipt reopened from the journal shows its numbers with the regional separator, as a new one does.
#include "receipt/receipt_journal_documents.h"
#include "receipt/ui/prichod.h"
#include "receipt_fixture.h"

#include <QLocale>
#include <QStyledItemDelegate>
#include <QTableView>

namespace receipttest {
namespace {

class ShownNumbers : public ReceiptFixture {
 protected:
  ShownNumbers() {
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QString::number(kMainWarehouse);
    window.setDialogs({[this](const QString& text) { said << text; },
                       [this](const QString&, const QString& text) {
                         asked << text;
                         return answer;
                       }});
  }
  ~ShownNumbers() override { QLocale::setDefault(QLocale::c()); }

  // A purchase stored as the window saves it: one line of 2.5 at 55.5 retail.
  void store() {
    db().exec(QStringLiteral("insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FFIRM, FSCLAD, FOSN, FAVTOR, "
                             "FPFIRM, FUD) values (801, '801', 100.25, 138.75, current_date, '17', ?, 'Основание', "
                             "'Кладовщик', '1', 0)"),
              {kMainWarehouse});
    db().exec(QStringLiteral("insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FREG1, FREG2, FREG3, "
                             "FREG4, FPFIRM, FUD, FSKLAD) values (801, '801', 100.25, 138.75, current_date, "
                             "'10:00:00', 0, 0, 0, 0, '1', 0, ?)"),
              {kMainWarehouse});
    db().exec(QStringLiteral("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR, FDESCR, FKOL, FIZM, FCENAZ, FCENAR, "
                             "FSUMZS, FSUMRS, FNS, FPROZ, FUP, FKOLUP) values (gen_id(GEN_TDDPRICHOD_ID, 1), '801', "
                             "?, 'Чай', 2.5, 'шт.', 40.1, 55.5, 100.25, 138.75, 1, 38, 1, 1)"),
              {kTea});
    db().commit();
  }
  // The cell's text as the grid paints it (the grid shows the lines below the document's title row).
  QString shown(int line, int column) const {
    const QTableView* grid = window.StringGrid2;
    const auto* delegate = qobject_cast<const QStyledItemDelegate*>(grid->itemDelegate());
    const QModelIndex index = grid->model()->index(line, column);
    return delegate ? delegate->displayText(index.data(), grid->locale()) : index.data().toString();
  }

  receipt::Tf_prichod window{{}, services};
};

TEST_F(ShownNumbers, AReopenedReceiptShowsItsFiguresWithTheRegionalSeparator) {
  store();
  for (const auto& [locale, price, quantity, purchase, total] :
       {std::tuple{QLocale(QLocale::Russian, QLocale::Russia), "55,5", "2,5", "40,1", "100,25"},
        std::tuple{QLocale::c(), "55.5", "2.5", "40.1", "100.25"}}) {
    QLocale::setDefault(locale);
    const std::optional<receipt::StoredReceipt> stored = receipt::readStoredReceipt(db(), 801);
    ASSERT_TRUE(stored);
    window.showStoredReceipt(*stored);
    ASSERT_TRUE(window.isVisible());
    ASSERT_EQ(window.document().rowCount(), 2);
    EXPECT_EQ(shown(0, receipt::ColRetailPrice), QString::fromUtf8(price));
    EXPECT_EQ(shown(0, receipt::ColQuantity), QString::fromUtf8(quantity));
    EXPECT_EQ(shown(0, receipt::ColPurchasePrice), QString::fromUtf8(purchase));
    // The goods key and the name are no numbers to change.
    EXPECT_EQ(shown(0, receipt::ColGoods), QString::number(kTea));
    // The totals beside the grid, fields that only show, alike.
    ASSERT_TRUE(window.ed_itog_z->isReadOnly());
    EXPECT_EQ(window.ed_itog_z->text(), QString::fromUtf8(total));
  }
  EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
}

}  // namespace
}  // namespace receipttest
