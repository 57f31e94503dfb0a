// The assembly window: a new document from the settings, a picked goods item through the quantity dialog (typed and
// weighed), F5 posting with the boxes answered, the cost tab on the new product, the saved-lines grid's keys, F7 and
// Ctrl+F3, the window's states and its language file.
#include "receipt/ui/sborka.h"
#include "assembly_fixture.h"
#include "fiscal/device_services.h"
#include "fiscal/devices.h"
#include "receipt/ui/podbor.h"
#include "receipt/ui/sborka_saved_model.h"
#include "receipt/ui/sborka_vvod.h"
#include "shell/language_file.h"
#include "support/locale_for.h"
#include "support/typing.h"

#include <QHeaderView>
#include <QLocale>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace receipttest {
namespace {

// Gives each test an assembly window whose boxes and neighbour windows are lambdas that only
// record: texts go to `said` and `asked`, requests to other windows go to `calls` or `costSheet`.
// A test queues its input first, then triggers the window, then compares these records, the
// document's cells and the database rows.
class SborkaWindow : public AssemblyFixture {
 protected:
  SborkaWindow() {
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QString::number(kShopWarehouse);
    services.settings.okrug = 2;
    // The next goods id drawn from the generator is 17, so the tests can name the posted product
    // by that number.
    db().exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 16"));
    db().commit();
    receipt::SborkaDialogs boxes;
    boxes.say = [this](const QString& text) { said << text; };
    // Every confirmation is accepted, so posting is never stopped by a question; the text is kept
    // for a test that wants to look at it.
    boxes.askOk = [this](const QString&, const QString& text) {
      asked << text;
      return true;
    };
    boxes.input = dialogs.input;
    window.setDialogs(boxes);
    receipt::SborkaNeighbours neighbours;
    // The window receives the same dialog object each time. That lets answerQuantity attach its
    // keystrokes to the dialog before the window opens it.
    neighbours.quantityDialog = [this] { return &quantity; };
    // Read at the moment of weighing, so a test sets `weight` before it sends the weight key.
    neighbours.weigh = [this] { return weight; };
    neighbours.openCostSheet = [this](int product) { costSheet = product; };
    neighbours.restartScanner = [this] { calls << QStringLiteral("scanner"); };
    neighbours.showSupplierPicker = [this] { calls << QStringLiteral("suppliers"); };
    neighbours.showPicture = [this](const QString& goods) { calls << QStringLiteral("picture ") + goods; };
    // The context is built anew on each call and takes vesi_modul from the settings at that
    // moment. A test may therefore choose the scales module after the fixture is constructed.
    neighbours.weighSavedLine = [this] {
      fiscal::FiscalContext scales{services, devices, deviceState, [this](const QString& text) { said << text; }, {}};
      return fiscal::weighSavedLine(scales, services.settings.vesi_modul);
    };
    window.setNeighbours(neighbours);
  }

  // The next quantity dialog gets `keys`: typed text, or the weight key.
  void answerQuantity(const QString& typed, bool weigh = false) {
    // The zero timer waits for an event loop, which the quantity dialog runs while vibor_n is
    // still inside its call. Call this before vibor_n: afterwards it would be too late, because
    // vibor_n returns only when the dialog is done.
    QTimer::singleShot(0, &quantity, [this, typed, weigh] {
      // Emptied first so that the typed digits do not join whatever the field already holds.
      quantity.Edit1->clear();
      if (weigh)
        QTest::keyClick(quantity.Edit1, Qt::Key_Minus, Qt::KeypadModifier);
      else
        testsupport::typeText(quantity.Edit1, typed);
      // Return is needed in both cases: the weight key only fills the field, it does not accept
      // the dialog.
      QTest::keyClick(quantity.Edit1, Qt::Key_Return);
    });
  }

  // Two components picked, typed, and F5 with the boxes answered.
  void postTwoComponents() {
    // Both components get ledger rows in the shop's warehouse, committed before the document
    // opens.
    testsupport::addLedgerRow(db(), kTea, kShopWarehouse, 1, 5);
    testsupport::addLedgerRow(db(), kRibbon, kShopWarehouse, 1, 5);
    db().commit();
    window.openNewDocument();
    answerQuantity(QStringLiteral("2"));
    window.vibor_n(QString::number(kTea));
    answerQuantity(QStringLiteral("0.5"));
    window.vibor_n(QString::number(kRibbon));
    // These answers are for the input boxes F5 opens, in their order. They must be set before the
    // key is sent, since the boxes are answered while keyClick is still running.
    answers = {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")};
    QTest::keyClick(window.Edit2, Qt::Key_F5);
    // A failed ASSERT leaves only this helper, not the calling test. The streamed text lists what
    // the window said, which usually names the reason.
    ASSERT_TRUE(window.document().doc_posted) << said.join(u'\n').toStdString();
  }
  // Rows count from 0 here, as in the grid's model. The document's own rows start at 1, because
  // its row 0 holds the titles.
  void selectSaved(int row, int column) {
    window.DBGrid1->setCurrentIndex(window.DBGrid1->model()->index(row, column));
  }
  // Follows the model's present order, so after a sort the same row number can mean another goods
  // item.
  QString savedCell(int row, int column) { return window.DBGrid1->model()->index(row, column).data().toString(); }

  // Declared before the window, so it is destroyed after it and the pointer given out by
  // quantityDialog stays valid for the window's whole life.
  receipt::Tf_vvod_sborka quantity;
  // Built before the constructor body fills in the firm and the warehouse; settings that a
  // document needs have to be read when it is opened.
  receipt::Tf_sborka window{{}, services};
  QString weight;
  QStringList calls;
  // The device folder lies inside the fixture's own folder, so a script written to
  // devices/script.txt serves this test alone.
  fiscal::Devices devices{fiscal::DeviceEnvironment{folder.path() + QStringLiteral("devices/"), {}, {}}};
  fiscal::DeviceState deviceState;
};

// Follows one document through its whole life: opened from the settings, filled once by typing and
// once by weighing, posted, and then replaced by an empty one.
TEST_F(SborkaWindow, APickedItemIsWeighedAndF5PostsTheProduct) {
  window.openNewDocument();
  ASSERT_TRUE(window.isVisible());
  EXPECT_EQ(window.ed_sklad->text(), QStringLiteral("Магазин"));
  EXPECT_EQ(window.ed_osn->text(), services.messages.mess(1, 46));
  EXPECT_TRUE(window.StringGrid2->isColumnHidden(receipt::assembly::ColWholesalePrice));

  answerQuantity(QStringLiteral("2"));
  window.vibor_n(QString::number(kTea));
  // Longer than the window keeps, to show that the reading is cut and not rounded: rounding to
  // four decimals would give 1.2346.
  weight = QStringLiteral("1.2345678");
  answerQuantity({}, true);
  window.vibor_n(QString::number(kRibbon));
  // Two component lines and the title row make 3.
  ASSERT_EQ(window.document().rowCount(), 3) << said.join(u'\n').toStdString();
  // The scales' first 6 characters: 1.2345 × 4 = 4.938.
  EXPECT_EQ(window.document().cell(2, receipt::assembly::ColQuantity), QStringLiteral("1.2345"));
  // 2 × 60 for the tea plus 4.938 for the ribbon is 124.938, shown as 124.94.
  EXPECT_EQ(window.ed_itog_z->text(), QStringLiteral("124.94"));

  answers = {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")};
  window.Edit2->setFocus();
  QTest::keyClick(window.Edit2, Qt::Key_F5);
  EXPECT_TRUE(window.document().doc_posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(said.last(), context.mess(28));
  EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet2);
  EXPECT_FALSE(window.StringGrid2->isVisible());
  // The cost tab was asked for the newly created product, the first id after the generator's 16.
  EXPECT_EQ(costSheet, 17);
  // Each group is goods, FKODOB and quantity: the two components carry 2, the finished product
  // carries 1.
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKODOB, FKOL from TOSTATOK where FNUMDOC = ? order by FID"),
                 {window.document().ed_num}),
            "5|2|2; 8|2|1.2345; 17|1|1");
  // The next document shows the entry grid again.
  window.openNewDocument();
  EXPECT_TRUE(window.StringGrid2->isVisible());
  EXPECT_TRUE(window.document().isEmpty());
  EXPECT_FALSE(window.document().doc_posted);
}

// The window made in a comma locale.
struct RussianLocale {
  testsupport::LocaleFor locale{QLocale(QLocale::Russian, QLocale::Russia)};
};
// Bases are constructed in the order listed and destroyed in reverse. RussianLocale must come
// first so that the window is built, used and destroyed while the comma locale is in force.
class SborkaWindowInRussian : public RussianLocale, public SborkaWindow {};

// The totals beside the grid carry the grid's separator.
TEST_F(SborkaWindowInRussian, TheTotalsShowTheRegionalSeparator) {
  window.openNewDocument();
  // One quantity is typed with a comma and the next with a point. Both must be read as numbers, or
  // the total below would not come out: 30 + 4.938 = 34.938, shown as 34,94.
  answerQuantity(QStringLiteral("0,5"));
  window.vibor_n(QString::number(kTea));
  answerQuantity(QStringLiteral("1.2345"));
  window.vibor_n(QString::number(kRibbon));
  ASSERT_EQ(window.document().rowCount(), 3) << said.join(u'\n').toStdString();
  EXPECT_EQ(window.ed_itog_z->text(), QStringLiteral("34,94"));  // 0.5 × 60 + 1.2345 × 4
}

// "Подбор " opens the assembly picker; a double click and a batch add component lines through the quantity dialog,
// the supplier filter reads the document's supplier row.
TEST_F(SborkaWindow, ThePickerFillsTheDocument) {
  // The extra text holds both p44 and the word набор, matching the supplier code and the asked
  // word supplied below.
  testsupport::addGoods(db(), testsupport::GoodsRow(31, QStringLiteral("Коробка"), 20).withExtra("p44 набор"));
  db().commit();
  receipt::Tf_spodbor picker{{false, [this](const QString& text) { said << text; }}, services};
  picker.hooks.handOver = [this](const QString& key, bool) { window.vibor_n(key); };
  // Looked up in the document on each call, so the supplier row set further down is seen by the
  // picker's filter.
  picker.hooks.supplierCode = [this] { return window.document().vleValue(receipt::assembly::VleSupplierCode); };
  picker.hooks.askText = [](const QString&, const QString&) { return QStringLiteral("набор"); };
  receipt::SborkaNeighbours neighbours;
  neighbours.quantityDialog = [this] { return &quantity; };
  // Refers to the local picker, so the button may be clicked only while this test body is running.
  neighbours.openGoodsPicker = [&] { picker.openFor(window.frameGeometry(), 1920); };
  window.setNeighbours(neighbours);
  window.openNewDocument();
  window.document().setVle(receipt::assembly::VleSupplierCode, QStringLiteral("Postav"), QStringLiteral("44"));
  window.SpeedButton5->click();
  ASSERT_TRUE(picker.isVisible());
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("Подбор при сборке"));

  picker.selectGoodsRow(picker.shown().rowOfFid(kRibbon));
  answerQuantity(QStringLiteral("2"));
  picker.DBGrid1DblClick();
  // A single queued answer is enough for the batch command: it adds one line, goods 31 with
  // quantity 3.
  answerQuantity(QStringLiteral("3"));
  picker.MenuItem5Click();
  picker.CheckBox1->setChecked(true);
  picker.SpeedButton6Click();
  ASSERT_EQ(picker.shown().rowCount(), 1);
  EXPECT_EQ(picker.currentGoodsKey(), 31);

  QStringList lines;
  // Starts at 1 to pass over the title row.
  for (int row = 1; row < window.document().rowCount(); ++row)
    lines << window.document().cell(row, receipt::assembly::ColGoods) + u'x' +
                 window.document().cell(row, receipt::assembly::ColQuantity);
  EXPECT_EQ(lines, QStringList({"8x2", "31x3"})) << said.join(u'\n').toStdString();
}

TEST_F(SborkaWindow, EscInTheQuantityDialogTakesTheLineBack) {
  window.openNewDocument();
  QTimer::singleShot(0, &quantity, [this] { QTest::keyClick(quantity.Edit1, Qt::Key_Escape); });
  window.vibor_n(QString::number(kTea));
  // The line must be gone from the document and from the grid's model alike; checking one would
  // not show that the other followed.
  EXPECT_TRUE(window.document().isEmpty());
  EXPECT_EQ(window.StringGrid2->model()->rowCount(), 0);
}

TEST_F(SborkaWindow, TheSavedLinesGridAfterThePosting) {
  namespace saved = receipt::saved;
  services.settings.vesi_modul = QStringLiteral("Scale45");
  // The scales' answer comes from this script, so it has to exist before the weight key is
  // pressed.
  ASSERT_TRUE(folder.write(QStringLiteral("devices/script.txt"), "weight 1.234\n"));
  postTwoComponents();
  // isHidden reads the grid's own flag and does not depend on which tab is in front; posting
  // leaves TabSheet2 there.
  ASSERT_FALSE(window.DBGrid1->isHidden());
  window.PageControl1->setCurrentWidget(window.TabSheet1);
  ASSERT_EQ(window.DBGrid1->model()->rowCount(), 2);
  EXPECT_EQ(window.DBGrid1->model()->headerData(saved::Descr, Qt::Horizontal).toString(),
            QStringLiteral("Наименование"));
  EXPECT_EQ(savedCell(0, saved::Descr), QStringLiteral("Чай чёрный"));
  // Taken before any sorting or weighing, to be compared later with the table's contents.
  const std::string stored = rows(QStringLiteral("select FTOVAR, FKOL from TDDPRICHOD order by FID"));

  // A title click sorts the posted lines; the type-ahead finds by the name's beginning.
  emit window.DBGrid1->horizontalHeader()->sectionClicked(saved::Descr);
  // Л comes before Ч, so the ribbon is now row 0 and the tea row 1.
  EXPECT_EQ(savedCell(0, saved::Descr), QStringLiteral("Лента"));
  selectSaved(0, saved::Descr);
  testsupport::typeText(window.DBGrid1, QStringLiteral("Ча"));
  EXPECT_EQ(window.DBGrid1->currentIndex().row(), 1);
  // Without Esc the next letter would extend the search to "ЧаЛ", which begins no name here.
  QTest::keyClick(window.DBGrid1, Qt::Key_Escape);
  testsupport::typeText(window.DBGrid1, QStringLiteral("Л"));
  EXPECT_EQ(window.DBGrid1->currentIndex().row(), 0) << "Esc starts the search afresh";

  // Down on the last line starts no new row; Delete leaves a posted document's lines.
  selectSaved(1, saved::Kol);
  QTest::keyClick(window.DBGrid1, Qt::Key_Down);
  QTest::keyClick(window.DBGrid1, Qt::Key_Delete);
  EXPECT_EQ(window.DBGrid1->model()->rowCount(), 2);
  EXPECT_EQ(window.DBGrid1->currentIndex().row(), 1);

  // Keypad minus on the quantity weighs into the grid only.
  QTest::keyClick(window.DBGrid1, Qt::Key_Minus, Qt::KeypadModifier);
  // The scales' number as the system writes numbers.
  EXPECT_EQ(savedCell(1, saved::Kol), QStringLiteral("1.234").replace(u'.', QLocale::system().decimalPoint()));
  // The weighed 1.234 is visible in the grid while the table still holds what was posted.
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOL from TDDPRICHOD order by FID")), stored);
  selectSaved(1, saved::Descr);
  QTest::keyClick(window.DBGrid1, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(savedCell(0, saved::Kol), QStringLiteral("0.5")) << "only on the quantity column";

  // F7 shows the current saved line's picture; Ctrl+F3 on a posted document only restarts the scanner.
  calls.clear();
  // The key goes to the entry line, yet the picture is chosen by the saved grid's current row: row
  // 1, the tea, goods 5.
  QTest::keyClick(window.Edit2, Qt::Key_F7);
  QTest::keyClick(window.Edit2, Qt::Key_F3, Qt::ControlModifier);
  EXPECT_EQ(calls, (QStringList{QStringLiteral("picture 5"), QStringLiteral("scanner")}));

  // "!" hands over to the entry line.
  window.Edit2->setText(QStringLiteral("12"));
  QTest::keyClick(window.DBGrid1, '!');
  EXPECT_EQ(window.focusWidget(), window.Edit2);
  EXPECT_TRUE(window.Edit2->text().isEmpty());
}

TEST_F(SborkaWindow, EntryLineKeysBeforeThePosting) {
  window.openNewDocument();
  calls.clear();
  // No saved lines yet: F7 has no line to show.
  QTest::keyClick(window.Edit2, Qt::Key_F7);
  QTest::keyClick(window.Edit2, Qt::Key_F3, Qt::ControlModifier);
  QTest::keyClick(window.Edit2, Qt::Key_F3);
  // F7 leaves no entry, and the two F3 presses together leave three, in this order.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("scanner"), QStringLiteral("suppliers"), QStringLiteral("scanner")}));
}

TEST_F(SborkaWindow, ClosingReturnsToTheDesignLayoutAndANewDocument) {
  postTwoComponents();
  const QSize design(1000, 640);
  // Maximised on purpose, so that closing has a window state and a size to undo.
  window.showMaximized();
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(window.size(), design);
  EXPECT_FALSE(window.document().doc_posted);
  EXPECT_FALSE(window.document().doc_saved);
  EXPECT_EQ(window.document().product, 0);
  EXPECT_EQ(window.DBGrid1->model()->rowCount(), 0);
  window.openNewDocument();
  EXPECT_TRUE(window.DBGrid1->isHidden());
  EXPECT_FALSE(window.StringGrid2->isHidden());
}

TEST_F(SborkaWindow, TheLanguageFileRenamesTheCaptionAndTheSavedGridsTitles) {
  const shell::LanguageWindow* row = window.languageWindow();
  ASSERT_NE(row, nullptr);
  // Starts from the window's own template, so the file has the right structure and differs only in
  // the two texts replaced below.
  QByteArray texts = shell::languageTemplateText(*window.languageTarget(), *row);
  // QByteArray::replace does nothing when the text is absent, so these two checks make sure that
  // both replacements really take place.
  ASSERT_TRUE(texts.startsWith("Сборка\r\n")) << texts.left(80).toStdString();
  ASSERT_TRUE(texts.contains("|N|Код|Наименование|")) << texts.toStdString();
  texts.replace("Сборка\r\n", "Комплектация\r\n");
  texts.replace("|N|Код|Наименование|", "|N|Код|Изделие|");
  ASSERT_TRUE(folder.write(QStringLiteral("lang/zoveda_lang_purchaseform.lng"), texts));
  QStringList messages;
  shell::FormEnvironment translated;
  // With this set the constructor reads the language file, so the file must be written before the
  // window is made.
  translated.localit = true;
  translated.showMessage = [&messages](const QString& text) { messages << text; };
  receipt::Tf_sborka other(translated, services);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
  EXPECT_EQ(other.windowTitle(), QStringLiteral("Комплектация"));
  EXPECT_EQ(other.DBGrid1->model()->headerData(receipt::saved::Descr, Qt::Horizontal).toString(),
            QStringLiteral("Изделие"));

  // A damaged file: its message, and the design texts stay.
  ASSERT_TRUE(folder.write(QStringLiteral("lang/zoveda_lang_purchaseform.lng"), QByteArray("Сборка\r\n\xff\xfe\0")));
  messages.clear();
  receipt::Tf_sborka damaged(translated, services);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.front().contains(QStringLiteral("zoveda_lang_purchaseform.lng")))
      << messages.front().toStdString();
  EXPECT_EQ(damaged.DBGrid1->model()->headerData(receipt::saved::Descr, Qt::Horizontal).toString(),
            QStringLiteral("Наименование"));
}

// Spaces around the type are ignored but its case is not: " rabota " still gives R, while
// "Material" with a capital falls to the grey O, as does an empty type.
TEST(CostTypeMark, MaterialWorkAndAnythingElse) {
  struct Case {
    const char* type;
    char letter;
    QColor background;
  };
  for (const Case& c :
       {Case{"material", 'M', QColor(0x00, 0x80, 0x00)}, Case{" rabota ", 'R', QColor(0x00, 0x00, 0x80)},
        Case{"Material", 'O', QColor(0x80, 0x80, 0x80)}, Case{"", 'O', QColor(0x80, 0x80, 0x80)}}) {
    SCOPED_TRACE(c.type);
    const receipt::CostTypeMark mark = receipt::costTypeMark(QString::fromLatin1(c.type));
    EXPECT_EQ(mark.letter, QChar::fromLatin1(c.letter));
    EXPECT_EQ(mark.background, c.background);
  }
}

}  // namespace
}  // namespace receipttest
