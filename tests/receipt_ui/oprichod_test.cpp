// The posting and transfer window offscreen: the opening, the kind switch, a scanned code through the quantity
// dialog, F5 posting a transfer with its package rows, and the invoice as a PDF.
#include "receipt/ui/oprichod.h"
#include "catalog/warehouse_store.h"
#include "receipt/posting_saved.h"
#include "receipt/ui/posting_lines_model.h"
#include "receipt/ui/vvod.h"
#include "receipt_fixture.h"
#include "reports/ui/print.h"
#include "reports/ui/report_output.h"
#include "shell/program_folder.h"
#include "support/goods_rows.h"
#include "support/typing.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace receipttest {
namespace {

// Scanned in the tests below, this code must lead to the fixture's tea: the posted rows then carry
// goods key 5 and the invoice shows the tea's name.
const QString kTeaBarcode = QStringLiteral("4600000000028");

// The posting window, the quantity dialog and the print window stand here as real forms joined by
// hooks. Messages collect in said, question texts in asked, prepared reports in previews, so a
// test drives the keys and buttons and then reads what came out.
class Oprichod : public ReceiptFixture {
 protected:
  Oprichod() {
    shell::setProgramFolder(folder.path());
    QFile form(QStringLiteral(DERADO7RE_FORMS_DIR "/oprichod.lrf"));
    EXPECT_TRUE(form.open(QIODevice::ReadOnly));
    folder.write(QStringLiteral("forms/oprichod.lrf"), form.readAll());
    folder.write(QStringLiteral("forms/prich.lrf"), "template 1\n");
    shell::Settings& s = services.settings;
    s.firm = QStringLiteral("1");
    s.sklad = QStringLiteral("2");
    s.msklad = true;
    s.upak = true;
    s.avt_cena = QStringLiteral("1");
    s.fprichodreport = QStringLiteral("forms\\prich.lrf");
    // Questions are recorded and answered yes, with mess(17) alone answered no.
    window.setDialogs({[this](const QString& text) { said << text; },
                       [this](const QString&, const QString& text) {
                         asked << text;
                         return text != context.mess(17);  // the follow-up: stay and see the posted view
                       },
                       {}});
    receipt::OprichodNeighbours hooks;
    hooks.quantityDialog = [this] { return &quantity; };
    hooks.print = [this] { return &print; };
    hooks.weighSavedLine = [this] { ++weighed; };
    window.setNeighbours(hooks);
    // Warehouse and firm are read from the window's fields when the print window asks, so a
    // warehouse chosen after this point still reaches the invoice.
    print.hooks.postingWarehouse = [this] { return window.ed_sklad->text(); };
    print.hooks.postingFirm = [this] { return window.ed_firm->text(); };
    // The prepared report is kept instead of shown; the transfer test turns it into a PDF.
    print.output.preview = [this](const reports::PreparedReport& report) { previews.push_back(report); };
    // Ten of the tea in the main warehouse, so that the transfer of three has stock to draw on.
    testsupport::addLedgerRow(db(), kTea, kMainWarehouse, 1, 10);
    db().commit();
  }
  // The folder is set through a free function, not on a member, so it would outlive this fixture
  // and reach the next test in the same process.
  ~Oprichod() override { shell::setProgramFolder({}); }

  // Call this before the action that opens the dialog. The zero timer fires once events are next
  // processed, which is while the dialog waits for input, and it answers a single time. The field
  // is cleared first so the typed text doesn't join what stands there.
  void answerNext(const QString& text) {
    QTimer::singleShot(0, &quantity, [this, text] {
      quantity.Edit1->clear();
      testsupport::typeText(quantity.Edit1, text);
      QTest::keyClick(quantity.Edit1, Qt::Key_Return);
    });
  }
  void scan(const QString& code) {
    testsupport::typeText(window.Edit2, code);
    QTest::keyClick(window.Edit2, Qt::Key_Return);
  }
  // Plays a pick in the warehouse list: store() notes which field of the window is waiting,
  // choose() then delivers the row to it, so the order matters. Code 2 fills the receiving
  // warehouse ed_sklad, 222 the outflow one ed_sklad1.
  void chooseWarehouse(int code, int fid, const QString& name) {
    catalog::SkladCallers& callers = catalog::SkladCallers::of(services);
    callers.store(services.session, code, &window);
    callers.choose(services.session, catalog::WarehouseRow{fid, QString::number(fid), name, QString()});
  }
  // Row 0 of the document is the heading, so the first goods line is row 1 and an empty document
  // counts 0.
  int lines() { return window.document().rowCount() - 1; }

  // Declared ahead of the three forms because members are built in this order and each form takes
  // it in its constructor.
  shell::FormEnvironment environment{false, [this](const QString& t) { said << t; }};
  receipt::Tf_oprichod window{environment, services};
  receipt::Tf_vvod3 quantity{environment};
  reports::Tf_print print{environment, services};
  std::vector<reports::PreparedReport> previews;
  int weighed = 0;
};

TEST_F(Oprichod, OpensWithTheSettingsFirmAndWarehouse) {
  struct Case {
    const char* avtCena;
    bool upak;
    bool pricesEnabled;
  };
  // Both cases open the same window, so the second also shows that reopening reads the settings
  // afresh.
  for (const Case& c : {Case{"0", false, false}, Case{"1", true, true}}) {
    services.settings.avt_cena = QString::fromLatin1(c.avtCena);
    services.settings.upak = c.upak;
    window.openNewPosting();
    EXPECT_EQ(window.ed_firm->text(), QStringLiteral("Моя фирма"));
    EXPECT_EQ(window.ed_sklad->text(), QStringLiteral("Магазин"));
    EXPECT_EQ(window.ed_osn->text(), services.messages.mess(1, 45));
    EXPECT_EQ(window.ed_cenaz->isEnabled(), c.pricesEnabled);
    EXPECT_EQ(window.Edit1->isVisibleTo(&window), c.upak);
    EXPECT_EQ(window.StringGrid2->isColumnHidden(receipt::ColPackages), !c.upak);
    // The packages column is hidden, not removed: the model has 14 columns with packages on or
    // off, and column numbers stay put.
    EXPECT_EQ(window.linesModel()->columnCount(), 14);
    // Offscreen the window may never become active, and then no widget reports focus; the check
    // counts only when it is active.
    EXPECT_TRUE(window.Edit2->hasFocus() || !window.isActiveWindow());
  }
}

// The basis field: a double click opens the basis dialog, Ctrl+Enter the
// basis form, a plain Enter neither.
TEST_F(Oprichod, TheBasisFieldOpensTheBasisDialogAndForm) {
  // One entry for each opening: true for the dialog, false for the form.
  std::vector<bool> opened;
  receipt::OprichodNeighbours hooks;
  hooks.showBasisDialog = [&opened](bool dialog) { opened.push_back(dialog); };
  window.setNeighbours(hooks);
  window.openNewPosting();
  QTest::mouseDClick(window.ed_osn, Qt::LeftButton);
  QTest::keyClick(window.ed_osn, Qt::Key_Return, Qt::ControlModifier);
  // The keypad's Enter is another key code than Return, so it is tried apart.
  QTest::keyClick(window.ed_osn, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  QTest::keyClick(window.ed_osn, Qt::Key_Return);
  EXPECT_EQ(opened, (std::vector<bool>{true, false, false}));
}

TEST_F(Oprichod, ATransferEmptiesBothWarehousesAndEnablesTheOutflow) {
  window.openNewPosting();
  EXPECT_FALSE(window.ed_sklad1->isEnabled());
  // Index 1 of the kind list is the transfer, 0 the posting. The switch must also drop the
  // warehouse that the settings filled in on opening.
  window.ComboBox1CloseUp(1);
  EXPECT_TRUE(window.ed_sklad->text().isEmpty());
  EXPECT_TRUE(window.ed_sklad1->text().isEmpty());
  EXPECT_TRUE(window.ed_sklad1->isEnabled());
  chooseWarehouse(222, kMainWarehouse, QStringLiteral("Основной склад"));
  EXPECT_EQ(window.ed_sklad1->text(), QStringLiteral("Основной склад"));
  window.ComboBox1CloseUp(0);
  EXPECT_FALSE(window.ed_sklad1->isEnabled());
  EXPECT_TRUE(window.ed_sklad->text().isEmpty()) << "a posting keeps them empty";
}

TEST_F(Oprichod, AScanAddsALineOnceAndF5PostsTheTransfer) {
  window.openNewPosting();
  // The switch empties both warehouses, so it comes before the two choices.
  window.ComboBox1CloseUp(1);
  chooseWarehouse(2, kShopWarehouse, QStringLiteral("Магазин"));
  chooseWarehouse(222, kMainWarehouse, QStringLiteral("Основной склад"));
  answerNext(QStringLiteral("3"));
  scan(kTeaBarcode);
  ASSERT_EQ(lines(), 1) << said.join(u'|').toStdString();
  EXPECT_EQ(window.document().cell(1, receipt::ColQuantity), QStringLiteral("3"));
  EXPECT_EQ(window.document().cell(1, receipt::ColBarcode), kTeaBarcode);
  said.clear();
  // No answer is waiting this time: the repeated code has to end at message 46 without the
  // quantity dialog.
  scan(kTeaBarcode);
  EXPECT_EQ(lines(), 1);
  EXPECT_EQ(said, QStringList{context.mess(46)});

  said.clear();
  QTest::keyClick(window.Edit2, Qt::Key_F5);
  ASSERT_TRUE(window.document().doc_posted) << said.join(u'|').toStdString();
  const QString number = window.document().ed_num;
  // One line of 3 gives two ledger rows: into warehouse 2 with FKODOB 1, then out of warehouse 0
  // with FKODOB 2. The quantity is positive in both, so the direction can't be told from its sign.
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FSCLAD, FCODEDOC, FKODOB, FKOL from TOSTATOK where FNUMDOC = ? "
                                "order by FID"),
                 {number}),
            "5|2|5|1|3; 5|0|7|2|3");
  EXPECT_EQ(count(QStringLiteral("TUPAK")), 2);
  EXPECT_TRUE(window.DBGrid1->isVisibleTo(&window)) << "the posted view";
  EXPECT_FALSE(window.Edit2->isEnabled());

  // Printed as the invoice, with the warehouse and firm of the window.
  window.SpeedButton4Click();
  ASSERT_TRUE(print.isVisible()) << said.join(u'|').toStdString();
  print.SpeedButton1Click();
  ASSERT_EQ(previews.size(), 1U) << said.join(u'|').toStdString();
  const QString pdf = folder.file(QStringLiteral("invoice.pdf"));
  QString error;
  ASSERT_TRUE(reports::exportPdf(previews[0], pdf, &error)) << error.toStdString();
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  // Also false when pdftotext can't be started, so the tool has to be installed where this runs.
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  // Text taken from a PDF may be broken by spaces and line ends anywhere, so all white space goes
  // and the expected strings are written without it.
  const QString text =
      QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
  for (const QString& shown : {QStringLiteral("Накладная№") + number, QStringLiteral("Магазин"),
                               QStringLiteral("Мояфирма"), QStringLiteral("Чайчёрный")})
    EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\nin: " << text.toStdString();
}

TEST_F(Oprichod, ThePostedViewKeepsTheExchangeFromRightsThree) {
  // Both rounds post in the same window, so the second also needs openNewPosting to clear the
  // first document's lines and posted state.
  for (const int rights : {2, 3}) {
    SCOPED_TRACE(rights);
    services.session.rights = rights;
    window.openNewPosting();
    answerNext(QStringLiteral("1"));
    scan(kTeaBarcode);
    ASSERT_EQ(lines(), 1) << said.join(u'|').toStdString();
    window.SpeedButton3Click();
    ASSERT_TRUE(window.document().doc_posted) << said.join(u'|').toStdString();
    // Rights 2 leave the button hidden, rights 3 show it.
    EXPECT_EQ(window.SpeedButton11->isVisibleTo(&window), rights >= 3);
    EXPECT_EQ(window.DBGrid1->model()->rowCount(), 1);
  }
}

TEST_F(Oprichod, TheInvoiceWaitsForThePosting) {
  window.openNewPosting();
  said.clear();
  window.SpeedButton4Click();
  EXPECT_EQ(said, QStringList{context.mess(40)});
  EXPECT_FALSE(print.isVisible());
}

TEST_F(Oprichod, NumpadMinusInTheSavedQuantityAsksTheScalesOnly) {
  window.openNewPosting();
  answerNext(QStringLiteral("2"));
  scan(kTeaBarcode);
  window.SpeedButton3Click();
  ASSERT_TRUE(window.document().doc_posted) << said.join(u'|').toStdString();
  QAbstractItemModel* saved = window.DBGrid1->model();
  const int quantity = receipt::savedLineFields().indexOf(QStringLiteral("FKOL"));
  const QString before = saved->index(0, quantity).data().toString();
  // The quantity column and one other, whichever place the quantity has. Two presses and a count
  // of 1 show that the column decides.
  for (const int column : {quantity, quantity == 0 ? 1 : 0}) {
    window.DBGrid1->setCurrentIndex(saved->index(0, column));
    QTest::keyClick(window.DBGrid1, Qt::Key_Minus, Qt::KeypadModifier);
  }
  QTest::keyClick(window.DBGrid1, Qt::Key_Minus);  // the main keyboard's minus is no weighing key
  EXPECT_EQ(weighed, 1);
  // The hook here merely counts, so an unchanged quantity shows that the key itself writes nothing
  // into the cell.
  EXPECT_EQ(saved->index(0, quantity).data().toString(), before);
}

}  // namespace
}  // namespace receipttest
