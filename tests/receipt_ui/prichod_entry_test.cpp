// The receipt window's entry line: scanned codes through the quantity dialog, the code dispatch, hostile texts, the
// quantity dialogs' keys, the line editors and deleting lines.
#include "catalog/picker_callers.h"
#include "receipt/receipt_editors.h"
#include "receipt/receipt_line_adding.h"
#include "receipt/ui/osn_v.h"
#include "receipt/ui/prichod.h"
#include "receipt/ui/receipt_lines_model.h"
#include "receipt/ui/vvod.h"
#include "receipt_fixture.h"
#include "sale/ui/vibor.h"
#include "support/goods_rows.h"
#include "support/typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPaintEvent>
#include <QTableView>
#include <QTimer>

namespace receipttest {
namespace {

constexpr int kSugar = 7;   // code "A-77", article "ART9", barcode 4600000000035, 6 to a package
constexpr int kSalt = 8;    // shares barcode 2000000000001 with kPepper
constexpr int kPepper = 9;  // code "990"
const QString kTeaBarcode = QStringLiteral("4600000000028");

class PrichodEntry : public ReceiptFixture {
 protected:
  PrichodEntry() {
    using testsupport::GoodsRow;
    testsupport::addGoods(db(), GoodsRow(kSugar, QStringLiteral("Сахар"), 90)
                                    .withCost(70)
                                    .withCode(QStringLiteral("A-77"))
                                    .withPackSize(6)
                                    .withUnit(QStringLiteral("кг"))
                                    .withBarcode(QStringLiteral("4600000000035")));
    testsupport::addGoods(db(),
                          GoodsRow(kSalt, QStringLiteral("Соль"), 20).withBarcode(QStringLiteral("2000000000001")));
    testsupport::addGoods(db(), GoodsRow(kPepper, QStringLiteral("Перец"), 40)
                                    .withCode(QStringLiteral("990"))
                                    .withBarcode(QStringLiteral("2000000000001")));
    db().exec(QStringLiteral("update TNOMENKL set FSHKOD2 = 'ART9' where FID = ?"), {kSugar});
    db().commit();
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QStringLiteral("0");
    window.setDialogs({[this](const QString& text) { said << text; },
                       [this](const QString&, const QString& text) {
                         asked << text;
                         return answer;
                       }});
    receipt::PrichodNeighbours hooks;
    hooks.quantityDialog = [this] { return &quantity; };
    hooks.extraQuantityDialog = [this] { return &extra; };
    hooks.chooser = [this] { return &chooser; };
    hooks.weigh = [this] { return scale; };
    hooks.openGoodsPicker = [this](std::optional<int> group, QRect) { pickerGroups << group.value_or(-1); };
    window.setNeighbours(hooks);
    window.openNewReceipt();
    catalog::PickedFirm supplier;
    supplier.fobject = QStringLiteral("17");
    supplier.fshortname = QStringLiteral("Поставщик");
    catalog::PostCallers::shared().find(1)->writeBack(supplier);
    said.clear();
  }

  // The next quantity dialog is answered with `text` and `key`.
  void answerNext(receipt::QuantityDialog& dialog, const QString& text, Qt::Key key = Qt::Key_Return) {
    QTimer::singleShot(0, &dialog, [&dialog, text, key] {
      dialog.Edit1->clear();
      testsupport::typeText(dialog.Edit1, text);
      QTest::keyClick(dialog.Edit1, key);
    });
  }
  void scan(const QString& code) {
    testsupport::typeText(window.Edit2, code);
    QTest::keyClick(window.Edit2, Qt::Key_Return);
  }
  QString cell(int row, int column) { return window.document().cell(row, column); }
  int lines() { return window.document().rowCount() - 1; }

  receipt::Tf_vvod quantity;
  receipt::Tf_vvod_dop extra;
  sale::Tf_vibor chooser{{}, services};
  QString scale = QStringLiteral("E");
  QList<int> pickerGroups;
  receipt::Tf_prichod window{{}, services};
};

TEST_F(PrichodEntry, ScannedBarcodeAddsTheLineThroughTheQuantityDialog) {
  answerNext(quantity, QStringLiteral("3"));
  scan(kTeaBarcode);
  ASSERT_EQ(lines(), 1);
  EXPECT_EQ(cell(1, receipt::ColGoods), QString::number(kTea));
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("3"));
  EXPECT_EQ(cell(1, receipt::ColPurchaseSum), QStringLiteral("180"));
  EXPECT_EQ(cell(1, receipt::ColBarcode), kTeaBarcode);
  EXPECT_EQ(window.ed_itog_z->text(), QStringLiteral("180"));
  EXPECT_EQ(window.ed_itog_r->text(), QStringLiteral("300"));
  EXPECT_EQ(window.linesModel()->rowCount(), 1);
  EXPECT_TRUE(window.codeBuffer().isEmpty());
  EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
}

// The next barcode scanned while the quantity dialog waits is refused whole: the field keeps "2" and the dialog
// waits for the Enter of a hand; the line gets 2.
TEST_F(PrichodEntry, AScanIntoTheQuantityDialogIsRefusedWhole) {
  bool openAfterScan = false;
  QString kept;
  QTimer::singleShot(0, &quantity, [&] {
    quantity.Edit1->clear();
    QTest::keyClicks(quantity.Edit1, QStringLiteral("2"));
    QTest::keyClick(quantity.Edit1, Qt::Key_End);  // the hand's key, long before the scan
    quantity.scanGuard().paceMs = 60000;           // the next keys come at a scanner's pace
    QTest::keyClicks(quantity.Edit1, kTeaBarcode);
    QTest::keyClick(quantity.Edit1, Qt::Key_Return);
    openAfterScan = quantity.isVisible();
    kept = quantity.Edit1->text();
    quantity.scanGuard().paceMs = -1;
    QTest::keyClick(quantity.Edit1, Qt::Key_End);
    QTest::keyClick(quantity.Edit1, Qt::Key_Return);
  });
  scan(kTeaBarcode);
  EXPECT_TRUE(openAfterScan);
  EXPECT_EQ(kept, QStringLiteral("2"));
  ASSERT_EQ(lines(), 1);
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("2"));
}

// The labels beside the totals follow the scanned line's goods.
// The basis field: a double click opens the basis dialog, Ctrl+Enter the
// basis form, a plain Enter neither.
TEST_F(PrichodEntry, TheBasisFieldOpensTheBasisDialogAndForm) {
  std::vector<bool> opened;
  receipt::PrichodNeighbours hooks;
  hooks.showBasisDialog = [&opened](bool dialog) { opened.push_back(dialog); };
  window.setNeighbours(hooks);
  QTest::mouseDClick(window.ed_osn, Qt::LeftButton);
  QTest::keyClick(window.ed_osn, Qt::Key_Return, Qt::ControlModifier);
  QTest::keyClick(window.ed_osn, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
  QTest::keyClick(window.ed_osn, Qt::Key_Return);
  EXPECT_EQ(opened, (std::vector<bool>{true, false, false}));
}

TEST_F(PrichodEntry, SideLabelsFollowTheScannedLine) {
  testsupport::addLedgerRow(db(), kTea, kMainWarehouse, 1, 7.5);
  db().commit();
  services.settings.view_ost = true;
  services.settings.view_shkod = true;
  const auto labels = [this] {
    return QStringList{window.Label19->text(), window.Label20->text(), window.Label23->text()};
  };
  answerNext(quantity, QStringLiteral("2"));
  scan(kTeaBarcode);
  ASSERT_EQ(lines(), 1);
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("3"), QStringLiteral("7.5"), kTeaBarcode}));
  EXPECT_EQ(cell(1, receipt::ColStock), QStringLiteral("7.5"));
  EXPECT_EQ(window.ed_kol->text(), QStringLiteral("2"));
  // A second line: its goods have no kept balance and no barcode.
  answerNext(quantity, QStringLiteral("1"));
  scan(QString::number(kCoffee));
  ASSERT_EQ(lines(), 2);
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("0"), QString(), QString()}));
  EXPECT_EQ(window.ed_itog_z->text(), QStringLiteral("270"));
  // A third taken back with Esc: the labels are the last line's again.
  answerNext(quantity, QStringLiteral("5"), Qt::Key_Escape);
  scan(QString::number(kSugar));
  ASSERT_EQ(lines(), 2);
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("0"), QString(), QString()}));
  window.document().currentRow = 1;
  window.StringGrid2Click();
  EXPECT_EQ(labels(), (QStringList{QStringLiteral("3"), QStringLiteral("7.5"), kTeaBarcode}));
}

// The entry line emptied, the line editors and the totals a scan changes
// paint themselves: the boxes under them are not painted again.
TEST_F(PrichodEntry, AScanLeavesTheBoxesUnderTheFieldsItChangesUnpainted) {
  class Painted : public QObject {
   public:
    explicit Painted(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
    QRegion region;
  };
  answerNext(quantity, QStringLiteral("2"));
  scan(kTeaBarcode);
  QApplication::processEvents();
  QWidget* entryBox = window.Edit2->parentWidget();
  QWidget* totalsBox = window.ed_itog_z->parentWidget();
  Painted underEntry(entryBox);
  Painted underTotals(totalsBox);
  Painted entry(window.Edit2);
  Painted total(window.ed_itog_z);
  answerNext(quantity, QStringLiteral("1"));
  scan(QString::number(kCoffee));
  QApplication::processEvents();
  ASSERT_EQ(lines(), 2);
  ASSERT_EQ(window.ed_itog_z->text(), QStringLiteral("270"));
  EXPECT_FALSE(entry.region.isEmpty());
  EXPECT_FALSE(total.region.isEmpty());
  for (QWidget* field : {static_cast<QWidget*>(window.Edit2), static_cast<QWidget*>(window.ed_kol),
                         static_cast<QWidget*>(window.ed_cenaz), static_cast<QWidget*>(window.ed_cenar)})
    EXPECT_FALSE(underEntry.region.intersects(field->geometry())) << field->objectName().toStdString();
  for (QWidget* field : {window.ed_itog_z, window.ed_itog_r})
    EXPECT_FALSE(underTotals.region.intersects(field->geometry())) << field->objectName().toStdString();
}

// What each kind of code adds, or what it tells.
TEST_F(PrichodEntry, CodeDispatch) {
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (1, '990', '7700000000001')"));
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (2, ?, '7700000000002')"), {kSugar});
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (3, '5', '7700000000003')"));
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (4, '6', '7700000000003')"));
  db().commit();
  struct Case {
    const char* code;
    bool article;
    int goods;            // the goods added; 0 none
    const char* message;  // what is told, as page 13's number; nullptr none
  };
  const Case cases[] = {
      {"5", false, kTea, nullptr},                      // a goods key
      {"ART9", true, kSugar, nullptr},                  // an article
      {"4600000000035", false, kSugar, nullptr},        // a main barcode
      {"7700000000001", false, kPepper, nullptr},       // an extra barcode naming the goods code
      {"7700000000002", false, kSugar, nullptr},        // an extra barcode naming the goods key
      {"7700000000003", false, 0, "49"},                // an extra barcode held twice
      {"4600000099999", false, 0, "37"},                // no such barcode
      {"NOPE", true, 0, "45"},                          // an article nobody has
      {"12a", false, 0, "45"},                          // a short key that is no number
      {"9999", false, 0, "45"},                         // a key of no goods
      {"' or 1=1 --", false, 0, "37"},                  // SQL text
      {"'; delete from TNOMENKL; --", false, 0, "37"},  // more of it
      {"' or ''='", true, 0, "45"},                     // SQL text as an article
      {"'", false, 0, "45"},                            // a quote as a short key
      {"/ab", false, 0, "45"},                          // a group that is no number
      {"\"x\"", false, 0, "45"},                        // double quotes
  };
  const int goodsBefore = count(QStringLiteral("TNOMENKL"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    window.openNewReceipt();
    said.clear();
    window.CheckBox1->setChecked(c.article);
    answerNext(quantity, QStringLiteral("1"));
    scan(QString::fromUtf8(c.code));
    if (c.goods) {
      ASSERT_EQ(lines(), 1);
      EXPECT_EQ(cell(1, receipt::ColGoods), QString::number(c.goods));
    } else {
      EXPECT_EQ(lines(), 0);
    }
    if (c.message) {
      ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
      EXPECT_TRUE(said.front().startsWith(services.messages.mess(13, QString::fromLatin1(c.message).toInt())));
    } else {
      EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
    }
    EXPECT_FALSE(window.CheckBox1->isChecked());
    QTest::qWait(0);  // an unused answer goes before the next case
  }
  EXPECT_EQ(count(QStringLiteral("TNOMENKL")), goodsBefore);
}

TEST_F(PrichodEntry, GroupsEmptyCodesAndLongTextsAddNothing) {
  scan(QStringLiteral("/7"));
  EXPECT_EQ(pickerGroups, QList<int>{7});
  scan(QString());
  EXPECT_TRUE(window.ed_kol->hasFocus() || !window.isActiveWindow());
  scan(QString(200, u'7'));
  scan(QStringLiteral("   "));
  EXPECT_EQ(lines(), 0);
}

TEST_F(PrichodEntry, ScannerPrefixAndCapitalMAreNotCollected) {
  answerNext(quantity, QStringLiteral("1"));
  scan(QStringLiteral("!M4600000M000028"));
  ASSERT_EQ(lines(), 1);
  EXPECT_EQ(cell(1, receipt::ColGoods), QString::number(kTea));
}

TEST_F(PrichodEntry, SeveralGoodsOnOneBarcodeOpenTheChooser) {
  // The chooser's pick opens the quantity dialog, which is answered once it waits.
  QTimer::singleShot(0, &chooser, [this] {
    QTimer::singleShot(100, &quantity, [this] {
      quantity.Edit1->clear();
      testsupport::typeText(quantity.Edit1, QStringLiteral("2"));
      QTest::keyClick(quantity.Edit1, Qt::Key_Return);
    });
    chooser.pick(1);
  });
  scan(QStringLiteral("2000000000001"));
  ASSERT_EQ(lines(), 1);
  EXPECT_EQ(cell(1, receipt::ColGoods), QString::number(kPepper));
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("2"));
}

TEST_F(PrichodEntry, GoodsAlreadyListedAskAndAddToTheirLine) {
  answerNext(quantity, QStringLiteral("2"));
  scan(QStringLiteral("5"));
  answer = false;
  scan(QStringLiteral("5"));
  EXPECT_EQ(asked, QStringList{QStringLiteral("Товар уже есть в списке. Будем добавлять?")});
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("2"));
  answer = true;
  answerNext(extra, QStringLiteral("3"));
  scan(QStringLiteral("5"));
  ASSERT_EQ(lines(), 1);
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("5"));
  EXPECT_EQ(cell(1, receipt::ColPurchaseSum), QStringLiteral("300"));
  // Esc in the extra dialog leaves the line as it was.
  answerNext(extra, QStringLiteral("4"), Qt::Key_Escape);
  scan(QStringLiteral("5"));
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("5"));
}

// The quantity is asked in a panel over the window, which holds the window as
// a modal dialog would: the operator's keys outside it are held back, Tab
// keeps to its field, keys it leaves go no further.
TEST_F(PrichodEntry, TheQuantityPanelHoldsTheWindowLikeADialog) {
  bool over = false;
  bool namePlaced = false;
  QString typedBehind;
  QWidget* focusAfterTab = nullptr;
  QTimer::singleShot(0, &quantity, [&] {
    over = !quantity.isWindow() && quantity.parentWidget() == &window && quantity.isVisible();
    // The goods name takes the room between the caption and the field.
    const QRect name = quantity.Label2->geometry();
    namePlaced = quantity.Label2->isVisible() && !quantity.Label2->text().isEmpty() && name.height() > 0 &&
                 name.width() > quantity.width() * 3 / 4 && name.bottom() < quantity.Edit1->geometry().top();
    QTest::keyClick(window.Edit2, Qt::Key_9, Qt::NoModifier);
    typedBehind = window.Edit2->text();
    QTest::keyClick(quantity.Edit1, Qt::Key_Tab);
    focusAfterTab = window.focusWidget();
    QTest::keyClick(quantity.Edit1, Qt::Key_F5);
    quantity.Edit1->clear();
    testsupport::typeText(quantity.Edit1, QStringLiteral("4"));
    QTest::keyClick(quantity.Edit1, Qt::Key_Return);
  });
  scan(kTeaBarcode);
  EXPECT_TRUE(over);
  EXPECT_TRUE(namePlaced);
  EXPECT_TRUE(typedBehind.isEmpty());
  EXPECT_EQ(focusAfterTab, quantity.Edit1);
  ASSERT_EQ(lines(), 1);
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("4"));
  EXPECT_FALSE(window.document().doc_posted);
  EXPECT_FALSE(quantity.isVisible());
  EXPECT_TRUE(window.Edit2->text().isEmpty());
}

// A quantity the dialog refuses brings up a message over the waiting panel:
// the operator's Enter closes it, and the window goes on.
TEST_F(PrichodEntry, AMessageOverTheQuantityPanelTakesTheOperatorsKeys) {
  bool stuck = false;
  window.setDialogs({[&](const QString& text) {
                       said << text;
                       QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, &window);
                       QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Return); });
                       QTimer::singleShot(3000, &box, [&box, &stuck] {
                         stuck = true;
                         box.done(QMessageBox::Ok);
                       });
                       box.exec();
                     },
                     [this](const QString&, const QString& text) {
                       asked << text;
                       return answer;
                     }});
  answerNext(quantity, QStringLiteral("0"));
  scan(kTeaBarcode);
  EXPECT_FALSE(stuck);
  EXPECT_EQ(said, QStringList{services.messages.mess(41, 4)});
  EXPECT_FALSE(quantity.isVisible());
  EXPECT_TRUE(window.Edit2->text().isEmpty());
}

// Enter in a question's own box: OK (Yes) as the platform's box has it, Cancel
// where the question preselects it.
TEST(ReceiptQuestions, EnterTakesTheButtonTheQuestionPreselects) {
  using Buttons = receipt::ReceiptQuestion::Buttons;
  struct Case {
    Buttons buttons;
    QMessageBox::StandardButton accepting;  // the box's OK or Yes
    bool answer;
  };
  for (const Case& c : {Case{Buttons::OkCancel, QMessageBox::Ok, true},
                        Case{Buttons::OkCancelCancelPreselected, QMessageBox::Ok, false},
                        Case{Buttons::YesNo, QMessageBox::Yes, true}}) {
    bool shown = false;
    QTimer::singleShot(0, [&shown, &c] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      shown = box->buttons().size() == 2 && box->button(c.accepting) != nullptr;
      QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(
        receipt::askReceiptQuestion(nullptr, {QStringLiteral("Заголовок"), QStringLiteral("Вопрос?"), c.buttons}, {}),
        c.answer)
        << static_cast<int>(c.buttons);
    EXPECT_TRUE(shown) << static_cast<int>(c.buttons);
  }
}

// The panel is painted while it waits. Once answered, the window paints the
// place it covered together with the new line, however the answer came, and
// goes on painting after.
TEST_F(PrichodEntry, TheWindowRepaintsWhereThePanelWas) {
  class Painted : public QObject {
   public:
    explicit Painted(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
    ~Painted() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == &window_ || window_.isAncestorOf(widget))
          region += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(&window_, QPoint()));
      }
      return false;
    }
    QRegion region;

   private:
    QWidget& window_;
  };
  // Answered at once, by a call queued as the panel shows: other events wait
  // behind the answer in the same pass of the panel's loop.
  class AnswerAsItShows : public QObject {
   public:
    explicit AnswerAsItShows(receipt::QuantityDialog& panel) : panel_(panel) { panel.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show)
        QMetaObject::invokeMethod(
            &panel_,
            [this] {
              testsupport::typeText(panel_.Edit1, QStringLiteral("1"));
              QTest::keyClick(panel_.Edit1, Qt::Key_Return);
            },
            Qt::QueuedConnection);
      return false;
    }

   private:
    receipt::QuantityDialog& panel_;
  };
  QApplication::processEvents();
  Painted painted(window);
  const QRect entry(window.Edit2->mapTo(&window, QPoint()), window.Edit2->size());
  QRect panel;
  bool panelPainted = false;
  QTimer::singleShot(20, &quantity, [&] {
    panel = quantity.geometry();
    panelPainted = painted.region.intersects(panel);
    painted.region = {};
    testsupport::typeText(quantity.Edit1, QStringLiteral("2"));
    QTest::keyClick(quantity.Edit1, Qt::Key_Return);
  });
  painted.region = {};
  scan(kTeaBarcode);
  ASSERT_EQ(lines(), 1);
  EXPECT_TRUE(panelPainted);
  QApplication::processEvents();
  EXPECT_TRUE((QRegion(panel) - painted.region).isEmpty());

  window.openNewReceipt();
  QApplication::processEvents();
  {
    AnswerAsItShows answer(quantity);
    painted.region = {};
    scan(kTeaBarcode);
  }
  ASSERT_EQ(lines(), 1);
  EXPECT_TRUE(painted.region.isEmpty());
  QApplication::processEvents();
  EXPECT_TRUE((QRegion(panel) - painted.region).isEmpty());
  painted.region = {};
  testsupport::typeText(window.Edit2, QStringLiteral("4"));
  QApplication::processEvents();
  EXPECT_TRUE(painted.region.intersects(entry));
}

// A picker's window stands over the document as goods are handed over: the
// quantity panel brings its window forward and takes the keys, as a modal
// window would, instead of waiting unseen behind the picker.
TEST_F(PrichodEntry, TheQuantityPanelComesForwardOverAnotherWindow) {
  window.show();
  QWidget picker;
  picker.resize(200, 100);
  picker.show();
  picker.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  bool forward = false;
  QTimer::singleShot(0, &quantity, [&] {
    forward = QTest::qWaitForWindowActive(&window, 2000) && quantity.Edit1->hasFocus();
    testsupport::typeText(quantity.Edit1, QStringLiteral("3"));
    QTest::keyClick(quantity.Edit1, Qt::Key_Return);
  });
  scan(kTeaBarcode);
  ASSERT_EQ(lines(), 1);
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("3"));
  EXPECT_TRUE(forward);
}

TEST_F(PrichodEntry, QuantityDialogEndings) {
  struct Case {
    const char* typed;
    Qt::Key key;
    int lines;
    const char* quantity;
    bool told;
  };
  const Case cases[] = {
      {"20", Qt::Key_Return, 1, "20", false},
      {"", Qt::Key_Return, 0, nullptr, true},    // nothing typed: the line goes
      {"0", Qt::Key_Return, 1, "0", true},       // zero stays, and is told
      {"7", Qt::Key_Escape, 0, nullptr, false},  // Esc takes the line back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    window.openNewReceipt();
    said.clear();
    answerNext(quantity, QString::fromLatin1(c.typed), c.key);
    scan(QStringLiteral("7"));
    ASSERT_EQ(lines(), c.lines);
    if (c.quantity) {
      EXPECT_EQ(cell(1, receipt::ColQuantity), QString::fromLatin1(c.quantity));
      // Six to a package: 20 is 3 packages (3.33 rounded).
      if (c.typed == std::string("20")) {
        EXPECT_EQ(cell(1, receipt::ColPackages), QStringLiteral("3"));
      }
    }
    EXPECT_EQ(said.contains(services.messages.mess(41, 4)), c.told);
  }
}

TEST_F(PrichodEntry, QuantityKeysFollowEachDialog) {
  struct Case {
    QChar key;
    QChar receipt;  // Tf_vvod, Tf_vvod_dop with a point separator
    QChar posting;  // Tf_vvod3
  };
  const Case cases[] = {{u'7', u'7', u'7'},       {u',', u'.', u','}, {u'.', u'.', u','}, {u'-', QChar(), QChar()},
                        {u'l', QChar(), QChar()}, {u'a', u'0', u'0'}, {u' ', u'0', u'0'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString(c.key).toStdString());
    EXPECT_EQ(receipt::quantityKey(c.key, u'.', false).value_or(QChar()), c.receipt);
    EXPECT_EQ(receipt::quantityKey(c.key, u'.', true).value_or(QChar()), c.posting);
  }
  EXPECT_EQ(receipt::quantityKey(u'.', u',', false), QChar(u','));
}

// Keypad minus puts the scales' weight into the field; a failure leaves it.
TEST_F(PrichodEntry, KeypadMinusReadsTheScales) {
  for (const auto& [answered, expected] : {std::pair{QStringLiteral("1.234567"), QStringLiteral("1.2345")},
                                           std::pair{QStringLiteral("E3"), QStringLiteral("")}}) {
    SCOPED_TRACE(answered.toStdString());
    window.openNewReceipt();
    scale = answered;
    QString shown;
    QTimer::singleShot(0, &quantity, [this, &shown] {
      QTest::keyClick(quantity.Edit1, Qt::Key_Minus, Qt::KeypadModifier);
      shown = quantity.Edit1->text();
      QTest::keyClick(quantity.Edit1, Qt::Key_Escape);
    });
    scan(QStringLiteral("7"));
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(PrichodEntry, KeysTypedDuringASlowLookUpArriveInOrder) {
  bool typedDuring = false;
  window.beforeCodeLookup = [&](const QString&) {
    if (typedDuring) return;
    typedDuring = true;
    testsupport::typeText(window.Edit2, QStringLiteral("6"));
    QTest::keyClick(window.Edit2, Qt::Key_Return);
  };
  answerNext(quantity, QStringLiteral("1"));
  QTimer::singleShot(50, &quantity, [this] { answerNext(quantity, QStringLiteral("2")); });
  scan(QStringLiteral("5"));
  QTest::qWait(100);
  ASSERT_EQ(lines(), 2);
  EXPECT_EQ(cell(1, receipt::ColGoods), QString::number(kTea));
  EXPECT_EQ(cell(2, receipt::ColGoods), QString::number(kCoffee));
}

TEST_F(PrichodEntry, DeletingALineLeavesAPostedDocumentAlone) {
  answerNext(quantity, QStringLiteral("1"));
  scan(QStringLiteral("5"));
  answerNext(quantity, QStringLiteral("1"));
  scan(QStringLiteral("6"));
  ASSERT_EQ(lines(), 2);
  window.document().doc_posted = true;
  window.MenuItem1Click();
  EXPECT_EQ(lines(), 2);
  EXPECT_TRUE(window.document().doc_posted);
  window.document().doc_posted = false;
  window.StringGrid2->setCurrentIndex(window.linesModel()->index(0, 0));
  window.MenuItem1Click();
  ASSERT_EQ(lines(), 1);
  EXPECT_EQ(cell(1, receipt::ColGoods), QString::number(kCoffee));
  EXPECT_EQ(window.ed_itog_z->text(), QStringLiteral("150"));
  // A posted document adds nothing either, and its editors change no line.
  window.document().doc_posted = true;
  scan(QStringLiteral("5"));
  EXPECT_EQ(lines(), 1);
  EXPECT_TRUE(said.contains(services.messages.mess(13, 21)));
  window.Edit1->setFocus();
  window.Edit1->setText(QStringLiteral("3"));
  QTest::keyClick(window.Edit1, Qt::Key_Return);
  window.ed_kol->setFocus();
  window.ed_kol->setText(QStringLiteral("9"));
  window.Edit2->setFocus();
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("1"));
}

TEST_F(PrichodEntry, LineEditorsWriteBackIntoTheLine) {
  receipt::ReceiptDocument& doc = document;
  doc.clearLines();
  const int row = addLine(kTea, QStringLiteral("3"), QStringLiteral("60"), QStringLiteral("100"));
  doc.SpinEdit1 = 0;
  receipt::LineEditors editors{QStringLiteral("3"), QStringLiteral("0.3333"), QStringLiteral("25"),
                               QStringLiteral("0.3333"), QString()};
  ASSERT_TRUE(receipt::purchasePriceLeft(context, doc, row, editors));
  EXPECT_EQ(doc.cell(row, receipt::ColPurchaseSum), QStringLiteral("1"));
  ASSERT_TRUE(receipt::retailPriceLeft(context, doc, row, editors));
  EXPECT_EQ(doc.cell(row, receipt::ColRetailSum), QStringLiteral("1"));

  // The markup uses the percent the editor holds when Enter is pressed or it is left.
  doc.SpinEdit1 = 2;
  editors.ed_cenaz = QStringLiteral("80");
  struct Case {
    const char* percent;
    int procNak;
    const char* retail;  // nullptr: left as it was
  };
  const Case cases[] = {{"25", 10, "100"}, {"100", 10, nullptr}, {"0", 10, nullptr}, {"25", 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    editors.ed_proz = QString::fromLatin1(c.percent);
    editors.ed_cenar = QStringLiteral("1");
    EXPECT_EQ(receipt::markupEntered(context, doc, row, editors, c.procNak), c.retail != nullptr);
    EXPECT_EQ(editors.ed_cenar, c.retail ? QString::fromLatin1(c.retail) : QStringLiteral("1"));
  }
  editors = {QStringLiteral("3"), QString(), QString(), QString(), QStringLiteral("100")};
  ASSERT_TRUE(receipt::priceFromSum(editors, u'.'));
  EXPECT_EQ(editors.ed_cenaz, QStringLiteral("33.33"));
  editors.ed_kol = QStringLiteral("0");
  EXPECT_FALSE(receipt::priceFromSum(editors, u'.'));
  EXPECT_FALSE(receipt::sumFromPrice(editors, u'.'));

  // Packages: three of six.
  doc.setCell(row, receipt::ColGoods, QString::number(kSugar));
  ASSERT_TRUE(receipt::packagesEntered(context, doc, row, QStringLiteral("3"), editors));
  EXPECT_EQ(doc.cell(row, receipt::ColQuantity), QStringLiteral("18"));
  EXPECT_EQ(doc.cell(row, receipt::ColPackages), QStringLiteral("3"));
}

TEST_F(PrichodEntry, EditorKeysAndTheScannerHandOff) {
  EXPECT_EQ(receipt::editorKey(u'a', u'.'), QChar(u'0'));
  EXPECT_EQ(receipt::editorKey(u'-', u'.'), QChar(u'0'));
  EXPECT_EQ(receipt::editorKey(u',', u'.'), QChar(u'.'));
  answerNext(quantity, QStringLiteral("2"));
  scan(QStringLiteral("5"));
  window.ed_kol->setFocus();
  window.ed_kol->setText(QStringLiteral("9"));
  testsupport::typeText(window.ed_kol, QStringLiteral("!"));
  EXPECT_EQ(cell(1, receipt::ColQuantity), QStringLiteral("2"));
  EXPECT_EQ(window.Edit2->text(), QString());
}

}  // namespace
}  // namespace receipttest

namespace receipttest {
namespace {

TEST_F(PrichodEntry, ScannedCodeAndF5PostTheReceipt) {
  answerNext(quantity, QStringLiteral("4"));
  scan(kTeaBarcode);
  ASSERT_EQ(lines(), 1);
  QTest::keyClick(window.Edit2, Qt::Key_F5);
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD"), QStringLiteral("FREG1 = 1")), 1) << said.join(u'|').toStdString();
  EXPECT_EQ(value(QStringLiteral("select sum(FKOL) from TDDPRICHOD")).toDouble(), 4.0);
}

TEST_F(PrichodEntry, SaveWritesTheReceiptUnposted) {
  window.SpeedButton6Click();
  EXPECT_EQ(said, QStringList{services.messages.mess(13, 31)});
  answerNext(quantity, QStringLiteral("2"));
  scan(QStringLiteral("6"));
  window.SpeedButton6Click();
  EXPECT_EQ(count(QStringLiteral("TJPRICHOD"), QStringLiteral("FREG1 = 0")), 1) << said.join(u'|').toStdString();
  EXPECT_FALSE(window.isVisible());
}

TEST(BasisText, JoinsItsPartsWithDoubleDashes) {
  EXPECT_EQ(receipt::basisText(QStringLiteral("№ док."), QStringLiteral("15"), QStringLiteral("01.02.2026")),
            QStringLiteral("№ док.--15--от--01.02.2026--"));
}

}  // namespace
}  // namespace receipttest
