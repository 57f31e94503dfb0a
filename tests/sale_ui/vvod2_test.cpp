// The quantity dialog at the desk: typed keys through its filter, Enter, Esc and the close box, the colour and place,
// and the scales' weight through the emulator.
#include "sale/ui/vvod2.h"
#include "fiscal/device_services.h"
#include "scan_fixture.h"
#include "support/typing.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace saletest {
namespace {

using sale::ColQuantity;
using sale::Currency;
using sale::QuantityDialogResult;

// Shown for goods sold by the piece when a fraction is entered; it does not block the entry.
const QString kPieceWarning = QStringLiteral("ВНИМАНИЕ! Товар штучный");

// Shorthand for expected quantities, written with a dot. The parse result is dereferenced
// unchecked, so pass only text that is a valid number.
Currency qty(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// Drives the modal dialog from inside its own event loop. A call to vibor() reaches the hook set
// here, which runs the dialog and stores its result; a timer armed beforehand plays the seller
// while run() is still blocking. What the dialog shows is copied out in that callback and checked
// after the dialog has closed.
class QuantityDialog : public ScanFixture {
 protected:
  QuantityDialog() {
    saleWindow.setGeometry(100, 120, 900, 600);
    saleWindow.show();
    // The lambda reads weigh at each call, so a derived fixture or a test can set the scales after
    // this constructor has run.
    adder.hooks.quantityDialog = [this](const sale::QuantityRequest& request) {
      results.push_back(dialog.run(request, adder, weigh, &saleWindow));
    };
  }

  // Runs `open` (which shows the dialog); `operate` runs once the dialog
  // waits for the seller. A dialog still open after five seconds is closed,
  // so that a fault fails the test instead of hanging it.
  void withDialog(const std::function<void()>& open, const std::function<void()>& operate) {
    // Armed before open(), which blocks until the dialog closes: the event can only be delivered
    // by the dialog's own loop. For the same reason the caller's locals, captured by reference in
    // `operate`, are still alive when it runs.
    QTimer::singleShot(0, &dialog, [this, operate] {
      wasVisible = dialog.isVisible();
      // Position and visibility are kept here because both are to be checked after the dialog has
      // gone.
      shownAt = dialog.pos();
      operate();
    });
    QTimer::singleShot(5000, &dialog, [this] { dialog.close(); });
    open();
  }
  // Goes the way of a sale: the adder puts the goods on the document and then asks for the
  // quantity through the hook.
  void viborWith(int goods, const std::function<void()>& operate) {
    withDialog([&] { adder.vibor(Currency::fromInt(1), QString::number(goods)); }, operate);
  }
  // Base is the palette role a line edit paints its background with.
  QColor entryColour() const { return dialog.Edit1->palette().color(QPalette::Base); }

  QWidget saleWindow;
  sale::Tf_vvod2 dialog;
  // Empty by default, which means a desk without scales.
  std::function<QString()> weigh;
  // One entry per dialog run, in order, so a test can compare a whole series of openings at once.
  std::vector<QuantityDialogResult> results;
  bool wasVisible = false;
  QPoint shownAt;
};

TEST_F(QuantityDialog, ShowsTheLineAndEnterWritesTheQuantityAndTheTotals) {
  QString caption, code, name, edit;
  // Starts as true so that the later check for false proves the callback has really read the
  // label.
  bool label2Enabled = true;
  viborWith(5, [&] {
    caption = dialog.windowTitle();
    code = dialog.Label3->text();
    name = dialog.Label4->text();
    edit = dialog.Edit1->text();
    label2Enabled = dialog.Label2->isEnabled();
    QTest::keyClicks(dialog.Edit1, QStringLiteral("3"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  });
  EXPECT_TRUE(wasVisible);
  EXPECT_EQ(caption, QStringLiteral("Ввод количества (Enter)"));
  EXPECT_EQ(code, QStringLiteral("5"));
  EXPECT_EQ(name, QStringLiteral("Чай чёрный"));
  EXPECT_TRUE(edit.isEmpty());
  EXPECT_FALSE(label2Enabled);
  EXPECT_EQ(dialog.Label2->text(), QStringLiteral("Derado7RE"));
  EXPECT_EQ(dialog.Edit1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);

  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(results, std::vector<QuantityDialogResult>{QuantityDialogResult::Written});
  // One line makes two rows: row 0 is not a goods line, so the first goods stand in row 1.
  ASSERT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.amount(1, ColQuantity), qty("3"));
  // The totals are optional and are dereferenced next, so the test must stop here if they were not
  // worked out. 3 at 100 each gives 300.
  ASSERT_TRUE(state.totals.has_value());
  EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("300"));
}

TEST_F(QuantityDialog, TypedKeysGoThroughTheFilterAndAPieceFractionIsWrittenThenWarned) {
  QStringList seen;
  viborWith(20, [&] {
    QLineEdit* edit = dialog.Edit1;
    // The filter turns the typed dot into a comma, so the field shows "1,5"; the quantity is still
    // read as 1.5.
    QTest::keyClicks(edit, QStringLiteral("1.5"));
    seen << edit->text();
    edit->clear();
    // Five keys leave "200". The minus is dropped, while some letters come out as a 0 instead of
    // being refused.
    QTest::keyClicks(edit, QStringLiteral("2a-l"));
    testsupport::typeText(edit, QStringLiteral("ж"));
    seen << edit->text();
    // One Backspace for each character of "200"; the key has to pass the filter for the next entry
    // to start empty.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("1.5"));
    // The keypad's Enter is a key code of its own and must work like Return.
    QTest::keyClick(edit, Qt::Key_Enter);
  });
  EXPECT_EQ(seen, QStringList({QStringLiteral("1,5"), QStringLiteral("200")}));
  // The fraction stays on the line although the goods are sold by the piece; the warning comes in
  // addition.
  EXPECT_EQ(document.amount(1, ColQuantity), qty("1.5"));
  EXPECT_EQ(said, QStringList{kPieceWarning});
}

// A barcode scanned while the dialog waits (its digits and Enter at a scanner's pace) is refused whole: the field
// keeps what it held and the dialog waits on; Ctrl+A selects instead of typing "0"; what the hand types then goes in.
TEST_F(QuantityDialog, AScanIntoTheFieldIsRefusedWholeAndCtrlATypesNothing) {
  QStringList seen;
  bool openAfterScan = false;
  viborWith(5, [&] {
    QLineEdit* edit = dialog.Edit1;
    QTest::keyClicks(edit, QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_End);  // the hand's key, long before the scan
    dialog.scanGuard().paceMs = 60000;   // every key below comes at a scanner's pace
    // Thirteen digits and the Enter belong together: had the digits alone been refused, the Enter
    // would have accepted the "2" and closed the dialog.
    QTest::keyClicks(edit, QStringLiteral("4600000000017"));
    QTest::keyClick(edit, Qt::Key_Return);
    openAfterScan = dialog.isVisible();
    seen << edit->text();
    // The text is still "2" and is now wholly selected, so the 3 typed afterwards replaces it and
    // the line gets 3, not 23.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    seen << edit->text() << edit->selectedText();
    // No pause between two keys can be shorter than this, so nothing counts as a scan any more.
    dialog.scanGuard().paceMs = -1;  // typed by hand
    QTest::keyClicks(edit, QStringLiteral("3"));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_TRUE(openAfterScan);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")}));
  EXPECT_EQ(document.amount(1, ColQuantity), qty("3"));
  EXPECT_TRUE(said.isEmpty());
}

TEST_F(QuantityDialog, AWrongTextKeepsTheDialogOpen) {
  bool openAfterEnter = false;
  viborWith(20, [&] {
    // Enter on an empty field is refused with a message and the dialog stays, so the seller can
    // correct the entry without choosing the goods again.
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    openAfterEnter = dialog.isVisible();
    QTest::keyClicks(dialog.Edit1, QStringLiteral("2"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  });
  EXPECT_TRUE(openAfterEnter);
  EXPECT_EQ(said, QStringList{QStringLiteral("Количество введено не корректно!")});
  EXPECT_EQ(document.amount(1, ColQuantity), qty("2"));
}

TEST_F(QuantityDialog, ShortageAsksAndNoWritesAndClosesWhileTheStockRefusesWithoutShortSale) {
  testsupport::addGoods(db(), testsupport::GoodsRow(40, QStringLiteral("Гвозди"), 10).withExtra(QStringLiteral("-")));
  testsupport::addLedgerRow(db(), 40, 0, 1, 2);
  db().commit();
  // With stop_ost on, ordering more than the stock is refused outright as long as minus_ost is
  // off.
  services.settings.stop_ost = true;
  bool openAfterRefusal = false;
  viborWith(40, [&] {
    QTest::keyClicks(dialog.Edit1, QStringLiteral("3"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    openAfterRefusal = dialog.isVisible();
    // The setting is read again at each Enter. The same 3, still in the field, is refused the
    // first time and written the second.
    services.settings.minus_ost = true;
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  });
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(said, QStringList{QStringLiteral("Остаток меньше заказанного количества")});
  EXPECT_EQ(questions.size(), 1);
  EXPECT_EQ(results, std::vector<QuantityDialogResult>{QuantityDialogResult::Written});
  EXPECT_EQ(document.amount(1, ColQuantity), qty("3"));
  // The entry is emptied after writing, so the next opening does not start with the old quantity.
  EXPECT_TRUE(dialog.Edit1->text().isEmpty());
}

TEST_F(QuantityDialog, EscAndTheCloseBoxTakeTheNewLineBackButKeepAnEarlierOne) {
  viborWith(5, [&] {
    QTest::keyClicks(dialog.Edit1, QStringLiteral("1"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  });
  // Goods 20 are new to the document, so leaving without a quantity removes the line just added,
  // and the total falls back to the 100 of the first line.
  viborWith(20, [&] { QTest::keyClick(dialog.Edit1, Qt::Key_Escape); });
  EXPECT_EQ(document.rowCount(), 2);
  EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("100"));
  viborWith(20, [&] { dialog.close(); });
  EXPECT_EQ(document.rowCount(), 2);
  // "No" to the question about goods already listed continues with the existing line. It was there
  // before the dialog, so Esc and the close box leave it with its quantity of 1.
  answers = {false};  // the same goods once more
  viborWith(5, [&] { QTest::keyClick(dialog.Edit1, Qt::Key_Escape); });
  answers = {false};
  viborWith(5, [&] { dialog.close(); });
  EXPECT_EQ(document.rowCount(), 2);
  EXPECT_EQ(document.amount(1, ColQuantity), qty("1"));
  EXPECT_EQ(results, (std::vector<QuantityDialogResult>{QuantityDialogResult::Written, QuantityDialogResult::TakenBack,
                                                        QuantityDialogResult::TakenBack, QuantityDialogResult::Kept,
                                                        QuantityDialogResult::Kept}));
  // Leaving the dialog must clear both flags, or the next goods would be treated as a repeat.
  EXPECT_FALSE(state.repeatFlag);
  EXPECT_FALSE(state.quantityRepeatMode);
}

TEST_F(QuantityDialog, RepeatModeAddsTheTypedQuantityAndAPack) {
  viborWith(20, [&] {
    QTest::keyClicks(dialog.Edit1, QStringLiteral("2"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  });
  // A starting count of 1, so the increase by one pack can be told from a count set afresh.
  document.setCell(1, sale::ColPacks, QStringLiteral("1"));
  answers = {false};
  viborWith(20, [&] {
    QTest::keyClicks(dialog.Edit1, QStringLiteral("3"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  });
  EXPECT_EQ(document.rowCount(), 2);
  // 2 + 3 = 5 on the same line, and 5 at 80 each gives the 400 expected below.
  EXPECT_EQ(document.amount(1, ColQuantity), qty("5"));
  EXPECT_EQ(document.cell(1, sale::ColPacks), QStringLiteral("2"));
  EXPECT_EQ(state.totals->e_sum_r, QStringLiteral("400"));
}

TEST_F(QuantityDialog, TheEntryIsColouredByTheUnit) {
  struct Case {
    const char* unit;
    QColor colour;
  };
  // Weight and volume units have fixed colours. Pieces take the tooltip background of the current
  // palette, so that value is asked for and not written out.
  const Case cases[] = {{"кг", QColor(255, 0, 255)},
                        {"л", QColor(128, 128, 0)},
                        {"шт.", QGuiApplication::palette().color(QPalette::ToolTipBase)}};
  int fid = 50;
  for (const Case& c : cases) {
    testsupport::addGoods(db(),
                          testsupport::GoodsRow(fid, QStringLiteral("Товар"), 10).withUnit(QString::fromUtf8(c.unit)));
    QColor shown;
    viborWith(fid, [&] {
      shown = entryColour();
      QTest::keyClick(dialog.Edit1, Qt::Key_Escape);
    });
    EXPECT_EQ(shown, c.colour) << c.unit;
    // New goods for each unit, so the question about goods already listed does not come up.
    ++fid;
  }
}

TEST_F(QuantityDialog, StandsCentredOrFollowsTheSaleWindowToTheSecondMonitor) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  viborWith(5, [&] { QTest::keyClick(dialog.Edit1, Qt::Key_Escape); });
  // The screen's own origin is added because a primary screen need not start at 0.
  EXPECT_EQ(shownAt.x(), screen.x() + (screen.width() - dialog.width()) / 2);
  EXPECT_EQ(shownAt.y(), screen.y() + (screen.height() - dialog.height()) / 2);

  // The sale window on a second monitor the desk does not have: the dialog
  // that follows it comes up wholly on the desk's one screen.
  saleWindow.move(screen.width() + 10, 50);
  viborWith(5, [&] { QTest::keyClick(dialog.Edit1, Qt::Key_Escape); });
  // The whole rectangle must fit, not just the corner: a dialog partly off the screen could hide
  // its entry field.
  EXPECT_TRUE(screen.contains(QRect(shownAt, dialog.size()))) << shownAt.x() << "," << shownAt.y();
}

// The scales of the weighing module, emulated; the sale window's keypad
// minus opens the dialog on an existing line with the repeat flag set.
class ScalesDialog : public QuantityDialog {
 protected:
  // Runs after the base constructor has set the hook; assigning weigh this late works because it
  // is read only when a dialog opens.
  ScalesDialog() {
    services.settings.vesi_modul = QStringLiteral("Scale45");
    weigh = [this] { return fiscal::vesi_x(fiscalContext, services.settings.vesi_modul); };
    // One kilogram at 500 is on the line beforehand, so a test can tell whether the quantity was
    // replaced or left alone.
    row = addLine(QStringLiteral("10"), QStringLiteral("Сыр"), QStringLiteral("1"), QStringLiteral("500"));
    document.setCell(row, sale::ColUnit, QStringLiteral("кг"));
    recalculateAll();
  }
  // Writes the file the emulated scales take their answers from. It replaces the earlier content
  // and has to be called before the weight is asked for.
  void script(const QString& text) {
    QFile file(deviceFolder.filePath(QStringLiteral("script.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }
  // Opens the dialog on the existing row, past vibor() and the hook, so the result is stored here.
  // It presses no key itself; the minus is sent by `operate`.
  void keypadMinus(const std::function<void()>& operate) {
    state.repeatFlag = true;
    withDialog(
        [&] {
          results.push_back(
              dialog.run({row, QStringLiteral("10"), QStringLiteral("Сыр"), sale::QuantityColour::Fuchsia, false},
                         adder, weigh, &saleWindow));
        },
        operate);
  }

  // Must stay before the devices, whose initialiser builds its paths from this folder. The last of
  // those paths is the file that script() writes.
  QTemporaryDir deviceFolder;
  fiscal::Devices devices{fiscal::DeviceEnvironment{
      deviceFolder.filePath(QStringLiteral("devices/")), {}, deviceFolder.filePath(QStringLiteral("script.txt"))}};
  fiscal::DeviceState deviceState;
  QStringList deviceSaid;
  fiscal::FiscalContext fiscalContext{
      services, devices, deviceState, [this](const QString& text) { deviceSaid << text; }, {}};
  int row = 0;
};

TEST_F(ScalesDialog, KeypadMinusPutsTheFirstSixCharactersOfTheWeightIntoTheEntry) {
  script(QStringLiteral("weight 12.3456789"));
  QString entry;
  keypadMinus([&] {
    // The modifier is what tells the keypad's minus, which asks the scales, from the minus of the
    // main keys.
    QTest::keyClick(dialog.Edit1, Qt::Key_Minus, Qt::KeypadModifier);
    entry = dialog.Edit1->text();
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
  });
  // The module's number comes in the system's format and is read back whole.
  EXPECT_EQ(entry, QStringLiteral("12") + QLocale::system().decimalPoint() + QStringLiteral("345"));
  // The weight replaces the 1 that stood on the line and is not added to it. 12.345 at 500 gives
  // 6172.5.
  EXPECT_EQ(document.amount(row, ColQuantity), qty("12.345"));
  EXPECT_EQ(document.cell(row, sale::ColSum), QStringLiteral("6172.5"));
}

TEST_F(ScalesDialog, AScaleErrorLeavesTheEntryAndEscKeepsTheLine) {
  // The emulator answers the weight request with an error, so there is nothing to put into the
  // field.
  script(QStringLiteral("fail ReadWeight code 3"));
  QString entry;
  keypadMinus([&] {
    QTest::keyClicks(dialog.Edit1, QStringLiteral("2"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(dialog.Edit1, Qt::Key_Minus);  // the other minus is dropped
    entry = dialog.Edit1->text();
    QTest::keyClick(dialog.Edit1, Qt::Key_Escape);
  });
  // Neither minus may change the "2": the first brings no weight, the second is no valid
  // character.
  EXPECT_EQ(entry, QStringLiteral("2"));
  EXPECT_EQ(deviceSaid.size(), 1) << "the scales say why there is no weight";
  EXPECT_EQ(results, std::vector<QuantityDialogResult>{QuantityDialogResult::Kept});
  EXPECT_EQ(document.rowCount(), 2);
  // Esc discards the typed 2 as well; the line keeps the quantity it had before.
  EXPECT_EQ(document.amount(row, ColQuantity), qty("1"));
}

TEST_F(QuantityDialog, WithoutScalesKeypadMinusLeavesTheEntry) {
  const int row = addLine(QStringLiteral("10"), QStringLiteral("Сыр"), QStringLiteral("1"), QStringLiteral("500"));
  document.setCell(row, sale::ColUnit, QStringLiteral("кг"));
  QString entry;
  withDialog(
      [&] {
        state.repeatFlag = true;
        // An empty function is passed for the scales, so the dialog must check it before calling;
        // invoking an empty std::function throws.
        dialog.run({row, QStringLiteral("10"), QStringLiteral("Сыр"), sale::QuantityColour::Fuchsia, false}, adder, {},
                   &saleWindow);
      },
      [&] {
        QTest::keyClicks(dialog.Edit1, QStringLiteral("7"));
        QTest::keyClick(dialog.Edit1, Qt::Key_Minus, Qt::KeypadModifier);
        entry = dialog.Edit1->text();
        dialog.close();
      });
  EXPECT_EQ(entry, QStringLiteral("7"));
  EXPECT_EQ(document.rowCount(), 2) << "the close box keeps a line that was there before";
}

}  // namespace
}  // namespace saletest
