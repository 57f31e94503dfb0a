// The receipt window's bar commands that reach other windows: the invoice read back from its PDF, the supplier's
// cash order prepared, posted and shown again, the transfer's destination chooser, and the hooks of the price tags,
// exchange, picker, size help, picture and scanner keys.
#include "catalog/picker_callers.h"
#include "catalog/ui/siz_count.h"
#include "fiscal/devices.h"
#include "fiscal/ui/kassa_r.h"
#include "receipt/ui/prichod.h"
#include "receipt/ui/receipt_lines_model.h"
#include "receipt/ui/sclad_in.h"
#include "receipt_fixture.h"
#include "reports/ui/print.h"
#include "reports/ui/report_output.h"
#include "shell/program_folder.h"
#include "support/cash_rows.h"
#include "support/goods_rows.h"
#include "support/typing.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

namespace receipttest {
namespace {

// Failures come back as text in angle brackets instead of stopping the test, so the caller's
// contains check fails and its output shows the reason. The last argument "-" makes pdftotext
// write to standard output, which is read below.
QString pdfText(const reports::PreparedReport& report, const QString& path) {
  QString error;
  if (!reports::exportPdf(report, path, &error)) return QStringLiteral("<no pdf: ") + error + u'>';
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  // The wait also returns false when the program could not be started, so a machine without
  // pdftotext on its path ends here too.
  if (!pdftotext.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
  // Blanks removed: the font's spacing decides where pdftotext sees one.
  return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}

// Expected texts go through the same blank removal as pdfText's result. Both sides must be
// stripped: "Итого:270.00" would otherwise depend on where the page's text was split.
QString blankless(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// Fixture with the receipt window wired to real neighbour forms and to recording hooks. Messages
// land in said, questions in asked, and each hook that only opens something appends its argument
// to a list, so a test presses a key or button and then reads the lists.
class PrichodCommands : public ReceiptFixture {
 protected:
  PrichodCommands() {
    // The program folder is process-wide state. It is pointed at this test's own folder before the
    // invoice form is copied under forms/, and the destructor empties it again.
    shell::setProgramFolder(folder.path());
    QFile form(QStringLiteral(DERADO7RE_FORMS_DIR "/prich.lrf"));
    EXPECT_TRUE(form.open(QIODevice::ReadOnly));
    folder.write(QStringLiteral("forms/prich.lrf"), form.readAll());
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QString::number(kMainWarehouse);
    services.settings.msklad = true;
    window.setDialogs({[this](const QString& text) { said << text; },
                       [this](const QString&, const QString& text) {
                         // Questions take their answers from the front of the list, and an empty
                         // list means yes. A test that expects a refusal has to queue false at the
                         // right position, as post() does with its second answer.
                         asked << text;
                         if (answers.isEmpty()) return true;
                         return answers.takeFirst();
                       }});
    // The first hooks hand out pointers to members of this fixture, so those forms have to live as
    // long as the window may call them.
    receipt::PrichodNeighbours hooks;
    hooks.print = [this] { return &print; };
    hooks.outflowOrder = [this] { return &kassaR; };
    hooks.cashOrders = [this] { return &state; };
    hooks.destinationChooser = [this] { return &destinations; };
    hooks.sizes = [this] { return &sizes; };
    hooks.openPriceTags = [this](const QString& number) { priceTags << number; };
    hooks.openExchange = [this](int top) { exchangeTops << top; };
    // A picker opened without a group is recorded as -1, which keeps it apart from a real group
    // key in the same list.
    hooks.openGoodsPicker = [this](std::optional<int> group, QRect) { pickerGroups << group.value_or(-1); };
    hooks.showPicture = [this](const QString& code) { pictures << code; };
    // The chooser's answer is fixed, so a test that loads a transfer has to write a file of
    // exactly this name into the folder first.
    hooks.chooseTransferFile = [this] { return folder.file(QStringLiteral("sp1-260101_260131_260201_10-00.csv")); };
    hooks.fiscalContext = [this] { return fiscal::FiscalContext{services, devices, deviceState, {}, {}}; };
    window.setNeighbours(hooks);
    print.output.preview = [this](const reports::PreparedReport& report) { previewed.push_back(report); };
    window.openNewReceipt();
    catalog::PickedFirm supplier;
    // The supplier is handed over through the shared caller list, the way a pick would deliver it.
    // find(1) is dereferenced at once, so caller 1 must be registered by this point. Clearing said
    // afterwards lets each test start with no messages.
    supplier.fobject = QStringLiteral("17");
    supplier.fshortname = QStringLiteral("Поставщик");
    catalog::PostCallers::shared().find(1)->writeBack(supplier);
    said.clear();
  }
  // Without this reset the next test in the process would still see the path of a folder that
  // belongs to this one.
  ~PrichodCommands() override { shell::setProgramFolder({}); }

  // Tea 2 x 60 / 100 and coffee 1 x 150 / 250 on the window.
  void twoLines() {
    // The totals used throughout come from these lines: purchase 2 x 60 + 1 x 150 = 270, retail 2
    // x 100 + 1 x 250 = 450. A failed ASSERT in a helper leaves only the helper, and the calling
    // test runs on.
    ASSERT_TRUE(window.vibor_ex_in(money("2"), money("60"), money("100"), QString::number(kTea)));
    ASSERT_TRUE(window.vibor_ex_in(money("1"), money("150"), money("250"), QString::number(kCoffee)));
  }
  // Posted and left on show: OK to the posting, Cancel to closing the window.
  void post() {
    // Assigning the list drops answers left over from an earlier step, so the first question asked
    // by the posting gets true and the next one false.
    answers = {true, false};
    window.SpeedButton3Click();
    ASSERT_TRUE(window.document().doc_posted) << said.join(u'|').toStdString();
  }
  void save() {
    answers = {true};
    window.SpeedButton6Click();
    ASSERT_TRUE(window.document().doc_saved) << said.join(u'|').toStdString();
  }
  // Looks the header up by the document's trimmed number, so the receipt must have been saved or
  // posted before the key means anything.
  int headerKey() {
    return value(QStringLiteral("select FID from TDPRICHOD where FNUMDOC = ?"), {window.document().ed_num.trimmed()})
        .toInt();
  }
  // Prepares whatever the print form currently holds. SpeedButton4Click has to run first, since
  // that press is what sets the form up for this receipt.
  QString invoiceText() {
    reports::PreparedReport prepared;
    reports::ReportError error;
    if (!print.prepareReport(&prepared, &error)) return QStringLiteral("<not prepared: ") + error.text() + u'>';
    return pdfText(prepared, folder.file(QStringLiteral("invoice.pdf")));
  }

  QList<bool> answers;
  QStringList priceTags;
  QList<int> exchangeTops;
  QList<int> pickerGroups;
  QStringList pictures;
  QStringList messages;
  // Members are built in this order and destroyed in reverse. The environment precedes the forms
  // that take it, state precedes kassaR, and the window comes last so that it goes before the
  // forms its hooks point to.
  shell::FormEnvironment environment{false, [this](const QString& t) { messages << t; }};
  reports::Tf_print print{environment, services};
  std::vector<reports::PreparedReport> previewed;
  fiscal::CashOrderState state;
  fiscal::Tf_kassa_r kassaR{environment, services, state};
  receipt::Tf_sclad_in destinations{environment};
  catalog::Tf_siz_count sizes{environment, services};
  fiscal::Devices devices{fiscal::DeviceEnvironment{folder.path() + QStringLiteral("devices/"), {}, {}}};
  fiscal::DeviceState deviceState;
  receipt::Tf_prichod window{environment, services};
};

// ---- The store transfer file ------------------------------------------------

// "Загрузить" of the lines grid: asked first, on a new and empty receipt only.
TEST_F(PrichodCommands, TheGridsLoadItemReadsAStoreTransferFileIntoANewReceipt) {
  // The file name matches the one chooseTransferFile returns. The rows give purchase sums 160 and
  // 150 and retail sums 200 and 250, hence the totals 310 and 450 checked below.
  folder.write(QStringLiteral("sp1-260101_260131_260201_10-00.csv"),
               QByteArrayLiteral("11;7;4600000000028;%1;1;Tea;2;pc;1;100;80;160;200;1;1;25;0;0;\r\n"
                                 "12;7;4600000000035;%1;1;Coffee;1;pc;1;250;150;150;250;1;2;66;0;0;\r\n")
                   .replace("%1", QByteArray::number(kTea)));
  const QString question = services.messages.mess(13, 58);
  // Only the refusal is queued. The second press finds the list empty and is therefore answered
  // yes.
  answers = {false};
  window.MenuItemLoad->trigger();
  EXPECT_EQ(asked, QStringList{question});
  // The row count includes the heading row, so 1 means no lines and the two loaded lines make 3.
  EXPECT_EQ(window.document().rowCount(), 1);

  window.MenuItemLoad->trigger();
  EXPECT_EQ(asked, (QStringList{question, question}));
  ASSERT_EQ(window.document().rowCount(), 3) << said.join(u'|').toStdString();
  EXPECT_EQ(window.document().cell(2, receipt::ColQuantity), QStringLiteral("1"));
  EXPECT_EQ(window.ed_itog_z->text(), QStringLiteral("310"));
  EXPECT_EQ(window.ed_itog_r->text(), QStringLiteral("450"));

  // Lines on the receipt: the item does nothing.
  window.MenuItemLoad->trigger();
  // The count of questions staying at 2 shows that the item stops before asking, not after a
  // refusal.
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(window.document().rowCount(), 3);
}

// Committing at once, "Проведено по складу. Закрыть?" answered Cancel keeps
// the posted receipt on show, its entry line closed and sky blue.
TEST_F(PrichodCommands, APostedReceiptKeptOnShowClosesItsEntryLine) {
  services.settings.commit_it = true;
  twoLines();
  post();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.Edit2->isEnabled());
  EXPECT_EQ(window.Edit2->palette().color(QPalette::Base), QColor(0xA6, 0xCA, 0xF0));
}

// ---- The invoice -------------------------------------------------------------

TEST_F(PrichodCommands, TheInvoiceOfAPostedReceiptNamesItsKindTheCounterpartyAndOurFirm) {
  struct Case {
    int kind;
    const char* title;  // nullptr: the assembly prints no title
  };
  const Case cases[] = {{receipt::Purchase, "Приходная накладная №"},
                        {receipt::WriteOff, "Накладная на списание №"},
                        {receipt::Return, "Накладная на возврат №"}};
  // Each pass opens a new receipt because post() leaves the previous one posted and on show, and
  // the kind is chosen before any line is added.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    window.openNewReceipt();
    window.cbx_s_p->setCurrentIndex(c.kind);
    twoLines();
    // Nothing is printed before the posting.
    said.clear();
    window.SpeedButton4Click();
    EXPECT_EQ(said, QStringList{services.messages.mess(13, 40)});
    post();
    said.clear();
    window.SpeedButton4Click();
    EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
    ASSERT_TRUE(print.isVisible());
    EXPECT_EQ(print.masterLink(), QStringLiteral("fr_prichods"));
    const QString number = window.document().ed_num.trimmed();
    const QString text = invoiceText();
    for (const QString& shown :
         {QString::fromUtf8(c.title) + number, QStringLiteral("Контрагент:Поставщик"), QStringLiteral("Чай чёрный"),
          QStringLiteral("Кофе «Арабика»"), QStringLiteral("Итого:270.00"), QStringLiteral("450.00")})
      EXPECT_TRUE(text.contains(blankless(shown))) << shown.toStdString() << "\nin: " << text.toStdString();
    // The name is read from the database under key 1, the same key the constructor puts into
    // settings.firm, so the check does not depend on the fixture's wording.
    const QString ownFirm = value(QStringLiteral("select FSHORTNAME from TFIRM where FOBJECT = '1'")).toString();
    EXPECT_TRUE(text.contains(blankless(QStringLiteral("Организация:") + ownFirm))) << text.toStdString();
    // Hidden so that the visibility check of the next pass proves that pass's own press.
    print.hide();
  }
}

TEST_F(PrichodCommands, AMissingInvoiceTemplateIsToldAndNothingShown) {
  // The receipt is posted first because an unposted one is stopped earlier with message 40, and
  // the template would never be looked for.
  twoLines();
  post();
  services.settings.fprichodreport = QStringLiteral("forms\\missing.lrf");
  said.clear();
  window.SpeedButton4Click();
  EXPECT_EQ(said, QStringList{services.messages.mess(13, 41)});
  EXPECT_FALSE(print.isVisible());
}

// ---- The supplier's cash order ------------------------------------------------

TEST_F(PrichodCommands, ACashOrderIsPreparedPostedWithItsLinksAndShownOnTheNextPress) {
  window.SpeedButton9Click();
  EXPECT_EQ(said, QStringList{services.messages.mess(13, 32)});
  EXPECT_FALSE(kassaR.isVisible());

  twoLines();
  save();
  // Saving closes the window, yet the document keeps its number, so the window is simply shown
  // again before the button is pressed.
  window.show();
  const int key = headerKey();
  // A sale's return was paid out under the same header key, and the book holds a balance of 1000.
  testsupport::addCash(db(), fiscal::CashDirection::Receipt, money("1000"), QDate::currentDate());
  fiscal::CashDocument returned =
      testsupport::cashDocument(fiscal::CashDirection::Outflow, money("5"), QDate::currentDate());
  // Sharing the key makes the lookup tell the two orders apart by more than the key. Its amount
  // also moves the balance: 1000 - 5 = 995.
  returned.documentKey = key;
  fiscal::writeCashDocument(db(), returned);
  db().commit();

  said.clear();
  window.SpeedButton9Click();
  ASSERT_TRUE(kassaR.isVisible());
  EXPECT_TRUE(kassaR.SpeedButton4->isEnabled()) << "the other document's order was taken for this one";
  EXPECT_TRUE(kassaR.order().prepared);
  EXPECT_EQ(kassaR.order().amount, money("270"));
  EXPECT_EQ(kassaR.Edit1->text(), QString::number(key));
  EXPECT_EQ(kassaR.counterparty().code, QStringLiteral("17"));
  EXPECT_EQ(kassaR.firm().code, QStringLiteral("1"));
  EXPECT_EQ(state.kassa_itogo, money("995"));  // the book's balance, from its newest row

  kassaR.SpeedButton4Click();
  ASSERT_TRUE(kassaR.order().posted) << messages.join(u'|').toStdString();
  const int order = kassaR.order().orderKey;
  EXPECT_EQ(value(QStringLiteral("select FRORDER from TDPRICHOD where FID = ?"), {key}).toInt(), order);
  EXPECT_EQ(
      value(QStringLiteral("select FDOCKASS from TJPRICHOD where FNUMDOC = ?"), {window.document().ed_num.trimmed()})
          .toInt(),
      order);
  // Posting takes the purchase total from the balance: 995 - 270 = 725. Both the header and the
  // journal must name the order by now.
  EXPECT_EQ(value(QStringLiteral("select FITOGO from TKASSAR where FID = ?"), {order}).toDouble(), 725.0);
  // Hidden so that the later visibility check can only be met by the second press.
  kassaR.hide();

  // The second press shows the written order: nothing to post again.
  const int outflows = count(QStringLiteral("TKASSAR"));
  window.SpeedButton9Click();
  ASSERT_TRUE(kassaR.isVisible());
  EXPECT_FALSE(kassaR.SpeedButton4->isEnabled());
  EXPECT_EQ(kassaR.order().orderKey, order);
  EXPECT_EQ(kassaR.counterparty().code, QStringLiteral("17"));
  EXPECT_EQ(count(QStringLiteral("TKASSAR")), outflows);
}

// The journal's link alone still finds the order (a header saved again keeps its own).
TEST_F(PrichodCommands, TheJournalsLinkFindsTheOrderWhenTheHeaderHasNone) {
  twoLines();
  save();
  const int key = headerKey();
  fiscal::CashDocument paid =
      testsupport::cashDocument(fiscal::CashDirection::Outflow, money("270"), QDate::currentDate());
  paid.documentKey = key;
  // The kind of paid document is part of the search: the same key asked for as a Sale below must
  // find nothing.
  paid.paid = fiscal::PaidDocument::Purchase;
  const fiscal::WrittenCash written = fiscal::writeCashDocument(db(), paid);
  // Zeroing the header's link leaves the journal as the only way to the order.
  db().exec(QStringLiteral("update TDPRICHOD set FRORDER = 0 where FID = ?"), {key});
  db().commit();
  EXPECT_EQ(fiscal::findCashOrderFor(db(), fiscal::CashDirection::Outflow, fiscal::PaidDocument::Purchase, key),
            written.orderKey);
  EXPECT_EQ(fiscal::findCashOrderFor(db(), fiscal::CashDirection::Outflow, fiscal::PaidDocument::Sale, key),
            std::nullopt);
}

// ---- The transfer's destination --------------------------------------------

TEST_F(PrichodCommands, ATransferPostsThroughItsDestinationChooser) {
  window.cbx_s_p->setCurrentIndex(receipt::Transfer);
  twoLines();
  // For a transfer this press only opens the chooser. The posting runs from the chooser's own
  // button, which is why the answers are queued after this point.
  window.SpeedButton3Click();
  ASSERT_TRUE(destinations.isVisible());
  EXPECT_FALSE(window.document().doc_posted);
  EXPECT_EQ(destinations.DBLookupComboBox1->currentData().toInt(), kMainWarehouse);
  QStringList listed;
  for (int i = 0; i < destinations.DBLookupComboBox1->count(); ++i)
    listed << destinations.DBLookupComboBox1->itemText(i);
  EXPECT_TRUE(listed.contains(QStringLiteral("Магазин"))) << listed.join(u'|').toStdString();

  destinations.DBLookupComboBox1->setCurrentIndex(destinations.DBLookupComboBox1->findData(kShopWarehouse));
  answers = {true, false};
  destinations.SpeedButton1Click();
  EXPECT_FALSE(destinations.isVisible());
  ASSERT_TRUE(window.document().doc_posted) << said.join(u'|').toStdString();
  // Out of the receipt's warehouse, into the chosen one.
  EXPECT_EQ(rows(QStringLiteral("select FSCLAD, FKODOB, FKOL from TOSTATOK where FTOVAR = ? order by FSCLAD"), {kTea}),
            "0|2|2; 2|1|2");
}

// ---- Hooks --------------------------------------------------------------------

TEST_F(PrichodCommands, PriceTagsExchangeAndPickerReachTheirWindows) {
  // Pressed before anything is saved, this hands over an empty number. The press after save()
  // hands over the receipt's own.
  window.SpeedButton12Click();
  twoLines();
  save();
  window.show();
  window.SpeedButton12Click();
  EXPECT_EQ(priceTags, (QStringList{QString(), window.document().ed_num.trimmed()}));

  window.SpeedButton11Click();
  EXPECT_EQ(exchangeTops, QList<int>{window.y()});

  window.openNewReceipt();
  window.SpeedButton5Click();
  QTest::keyClick(window.Edit2, Qt::Key_F8);
  testsupport::typeText(window.Edit2, QStringLiteral("/7"));
  QTest::keyClick(window.Edit2, Qt::Key_Return);
  // The button and F8 open the picker without a group, and "/7" with Enter opens it at group 7.
  EXPECT_EQ(pickerGroups, (QList<int>{-1, -1, 7}));
}

TEST_F(PrichodCommands, ThePickerOpensAtTheRightEdgeOfTheWindowsScreen) {
  struct Case {
    const char* name;
    QRect window;
    int left;
  };
  // A 1920 primary screen beside a second one: 3200 pixels of desktop.
  const Case cases[] = {{"primary", QRect(100, 40, 900, 600), 1920 - 400 - 5},
                        {"on its edge", QRect(1920, 40, 900, 600), 1920 - 400 - 5},
                        {"second monitor", QRect(2000, 80, 900, 500), 3200 - 400 - 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The left edge is the screen's right end less the picker's width and 5 pixels: 1920 - 400 - 5
    // = 1515, or 3200 - 400 - 5 = 2795. A window starting exactly at 1920 still counts as on the
    // primary screen.
    const QRect place = receipt::goodsPickerPlace(c.window, 400, 1920, 3200);
    EXPECT_EQ(place, QRect(c.left, c.window.top(), 400, c.window.height()));
  }
}

TEST_F(PrichodCommands, SizeHelpAndPictureShowTheCurrentLine) {
  twoLines();
  // The grid's model has no heading row, so its row 0 is row 1 of the document. Both are set to
  // name the tea line.
  window.StringGrid2->setCurrentIndex(window.linesModel()->index(0, 0));
  window.document().currentRow = 1;
  window.SpeedButton2Click();
  ASSERT_TRUE(sizes.isVisible());
  EXPECT_EQ(sizes.Label3->text(), QStringLiteral("Чай чёрный"));
  EXPECT_EQ(sizes.Label4->text(), QString::number(kTea));
  // F7 in a document never saved: the current line's goods.
  QTest::keyClick(window.Edit2, Qt::Key_F7);
  EXPECT_EQ(pictures, QStringList{QString::number(kTea)});
}

// F3 and Ctrl+B read the scanner's port again, only when one is set.
TEST_F(PrichodCommands, ScannerKeysRestartReadingOnlyWithAPort) {
  services.settings.com_port_enabled = true;
  struct Case {
    const char* port;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool reading;
  };
  const Case cases[] = {{"COM3", Qt::Key_F3, Qt::NoModifier, true},
                        {"COM3", Qt::Key_B, Qt::ControlModifier, true},
                        {"COM0", Qt::Key_F3, Qt::NoModifier, false},
                        {"", Qt::Key_B, Qt::ControlModifier, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    services.settings.comport = QString::fromLatin1(c.port);
    // Reset for each case, otherwise the true left by a COM3 case would carry over into the cases
    // that expect no reading.
    deviceState.com_reading = false;
    QTest::keyClick(window.Edit2, c.key, c.modifiers);
    EXPECT_EQ(deviceState.com_reading, c.reading);
    // The keys must act as commands only and leave no character in the entry line.
    EXPECT_TRUE(window.Edit2->text().isEmpty());
  }
}

}  // namespace
}  // namespace receipttest
