// The sale window at the desk: a new sale, a scanner's codes typed into the entry line, the hot keys, posting with F5
// and keys that arrive while a code is still being looked up.
#include "sale/ui/raschod.h"
#include "app/main_menu.h"
#include "app/main_window.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "fiscal/devices.h"
#include "fiscal/register_emulation.h"
#include "fiscal/ui/kassa_o.h"
#include "sale/sale_posting.h"
#include "sale/ui/sale_lines_model.h"
#include "sale/ui/vvod2.h"
#include "sale/ui/webdescr.h"
#include "sale_fixture.h"
#include "support/modal_boxes.h"
#include "support/program_folder.h"
#include "support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace saletest {
namespace {

const QString kTea = QStringLiteral("4600000000017");
const QString kCoffee = QStringLiteral("4600000000024");

class SaleWindow : public SaleFixture {
 protected:
  SaleWindow() {
    db().exec(QStringLiteral("update TNOMENKL set FSHKOD = ? where FID = 5"), {kTea});
    db().exec(QStringLiteral("update TNOMENKL set FSHKOD = ? where FID = 6"), {kCoffee});
    testsupport::addLedgerRow(db(), 5, 0, 1, 10);
    testsupport::addLedgerRow(db(), 6, 0, 1, 10);
    db().commit();
    services.settings.nowar = true;  // no "Вы уверены?" before each posting
    services.settings.avtras = false;
    window.tellHook = [this](const QString& text) { told << text; };
    window.askHook = [this](const QString& caption, const QString& text) {
      questions << caption + u'|' + text;
      return answer;
    };
    sale::RaschodNeighbours neighbours;
    neighbours.fiscalContext = [this] {
      return fiscal::FiscalContext{services, devices, deviceState, [this](const QString& t) { told << t; }, {}};
    };
    neighbours.quantityDialog = [this] { return &quantityDialog; };
    neighbours.description = [this] { return &description; };
    neighbours.playSound = [](const QString&) {};
    neighbours.runHandler = [this](const QString& handler) { handlers << handler; };
    window.setNeighbours(std::move(neighbours));
    window.openNewSale();
    told.clear();
  }

  // A scanner: the digits, then Enter, into the entry line.
  void scan(const QString& code) {
    testsupport::typeText(window.Edit2, code);
    QTest::keyClick(window.Edit2, Qt::Key_Return);
  }
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.Edit2, static_cast<Qt::Key>(key), modifiers);
  }
  QString cell(int row, int column) { return window.document().cell(row, column); }

  testsupport::TemporaryProgramFolder folder{false};
  fiscal::Devices devices{fiscal::DeviceEnvironment{folder.path() + QStringLiteral("devices/"), {}, {}}};
  fiscal::DeviceState deviceState;
  sale::Tf_vvod2 quantityDialog;
  sale::Tf_webdescr description{{}};
  sale::Tf_raschod window{{}, services};
  QStringList told;
  QStringList questions;
  QStringList handlers;
};

TEST_F(SaleWindow, NewSaleShowsTheHeaderFromTheSettingsAndHidesCostsFromSellers) {
  services.session.rights = 1;
  window.openNewSale();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.e_firm1->text(), QStringLiteral("Моя фирма"));
  EXPECT_EQ(window.e_skl1->text(), QStringLiteral("Основной склад"));
  EXPECT_EQ(window.e_pokup->text(), QStringLiteral("Розничный покупатель"));
  EXPECT_EQ(window.e_osn->text(), services.settings.osnprod);
  EXPECT_EQ(window.Edit5->text(), QStringLiteral("0"));
  EXPECT_EQ(window.CBx_v_p->currentIndex(), 0);
  EXPECT_TRUE(window.StringGrid2->isColumnHidden(sale::ColCost));
  EXPECT_TRUE(window.StringGrid2->isColumnHidden(sale::ColCostSum));
  EXPECT_TRUE(window.e_sum_z->isHidden());
  // No sale yet in a new shop: no date to doubt the clock by.
  EXPECT_FALSE(told.contains(context.mess(1, 27)));

  services.session.rights = 7;
  window.openNewSale();
  EXPECT_FALSE(window.StringGrid2->isColumnHidden(sale::ColCost));
  EXPECT_FALSE(window.e_sum_z->isHidden());
}

TEST_F(SaleWindow, AScannedCodeShowsItsLineAndTheTotals) {
  scan(kTea);
  ASSERT_EQ(window.document().rowCount(), 2);
  EXPECT_EQ(cell(1, sale::ColGoods), QStringLiteral("5"));
  EXPECT_EQ(cell(1, sale::ColQuantity), QStringLiteral("1"));
  EXPECT_EQ(window.linesModel()->rowCount(), 1);
  EXPECT_EQ(window.linesModel()->index(0, sale::ColName).data().toString(), QStringLiteral("Чай чёрный"));
  EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("100"));
  EXPECT_TRUE(window.Edit2->text().isEmpty());

  // The same code again with nomess: one line of two.
  services.settings.nomess = true;
  scan(kTea);
  scan(QStringLiteral("!") + kCoffee);  // a scanner's "!" prefix never reaches the buffer
  ASSERT_EQ(window.document().rowCount(), 3);
  EXPECT_EQ(cell(1, sale::ColQuantity), QStringLiteral("2"));
  EXPECT_EQ(cell(2, sale::ColGoods), QStringLiteral("6"));
  EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("450"));
}

// The paints a widget received since it was cleared, as one region.
class PaintedRegion : public QObject {
 public:
  explicit PaintedRegion(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
  QRegion region;

 private:
  QWidget* widget_;
};

// A scan tells the grid which line it added or raised: the grid repaints
// that line (and the current row's move), not every line and the empty
// space below them as a reset of the whole model would.
TEST_F(SaleWindow, AScanRepaintsTheLineItAddsOrRaisesAndNotTheWholeGrid) {
  services.settings.nomess = true;
  scan(kTea);
  QApplication::processEvents();
  const QAbstractItemModel* model = window.linesModel();
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
  QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
  PaintedRegion painted(window.StringGrid2->viewport());

  scan(kCoffee);
  QApplication::processEvents();
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(inserted.count(), 1);
  if (!inserted.isEmpty()) {
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
  }

  painted.region = QRegion();
  scan(kTea);
  QApplication::processEvents();
  ASSERT_EQ(cell(1, sale::ColQuantity), QStringLiteral("2"));
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(layouts.count(), 0);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(changed.count(), 1);
  if (!changed.isEmpty()) {
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 0);
  }
  const QTableView* grid = window.StringGrid2;
  const int linesBottom = grid->rowViewportPosition(1) + grid->rowHeight(1);
  ASSERT_LT(linesBottom, grid->viewport()->height());
  EXPECT_LE(painted.region.boundingRect().bottom(), linesBottom) << "the grid was painted whole";
  // Of the raised line, the cells it changed: its quantity, not its name.
  EXPECT_TRUE(painted.region.intersects(grid->visualRect(model->index(0, sale::ColQuantity))));
  EXPECT_FALSE(painted.region.intersects(grid->visualRect(model->index(0, sale::ColName))));
}

// The entry line emptied and the totals changed by a scan paint themselves
// whole, the window under them is not painted again; the entry line shows
// the document colour while it has the keys.
TEST_F(SaleWindow, AScanPaintsTheEntryLineAndTheTotalsNotTheWindowUnderThem) {
  scan(kTea);
  QApplication::processEvents();
  QWidget* under = window.Edit2->parentWidget();
  ASSERT_EQ(window.e_sum_r->parentWidget(), under);
  const QString before = window.e_sum_r->text();
  PaintedRegion painted(under);
  PaintedRegion entry(window.Edit2);
  PaintedRegion total(window.e_sum_r);
  scan(kCoffee);
  QApplication::processEvents();
  ASSERT_NE(window.e_sum_r->text(), before);
  EXPECT_TRUE(window.Edit2->text().isEmpty());
  EXPECT_FALSE(entry.region.isEmpty());
  EXPECT_FALSE(total.region.isEmpty());
  EXPECT_FALSE(painted.region.intersects(window.Edit2->geometry()));
  EXPECT_FALSE(painted.region.intersects(window.e_sum_r->geometry()));

  const QColor plain = window.e_sum_r->palette().color(QPalette::Base);
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(window.Edit2, &in);
  EXPECT_EQ(window.Edit2->palette().color(QPalette::Base), QColor(198, 209, 197));
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(window.Edit2, &out);
  EXPECT_EQ(window.Edit2->palette().color(QPalette::Base), plain);
}

TEST_F(SaleWindow, F5PostsTheSaleAndItsRowsLand) {
  scan(kTea);
  scan(kCoffee);
  press(Qt::Key_F5);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 2);
  EXPECT_EQ(value(QStringLiteral("select FSUMR from TJRASCHOD")).toDouble(), 350);
  EXPECT_TRUE(deviceState.printfr_flag);
  EXPECT_TRUE(window.isHidden());  // posted: the window makes way for the main window
  EXPECT_TRUE(window.document().journalView);
}

TEST_F(SaleWindow, CtrlF5PostsOnceWithoutPrinting) {
  deviceState.printfr_flag = true;
  scan(kTea);
  press(Qt::Key_F5, Qt::ControlModifier);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD")), 1);
  EXPECT_FALSE(deviceState.printfr_flag);
}

// F5 asks in the box of the posting: "Проведение продажи", OK and Cancel.
TEST_F(SaleWindow, PostingIsConfirmedWithOkOrCancel) {
  services.settings.nowar = false;
  window.askHook = nullptr;
  scan(kTea);
  {
    testsupport::ModalBoxes boxes(QMessageBox::Cancel);
    press(Qt::Key_F5);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].caption, QStringLiteral("Проведение продажи"));
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("Вы уверены?"));
    EXPECT_EQ(boxes.seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
  }
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD")), 0);
  testsupport::ModalBoxes boxes(QMessageBox::Ok);
  press(Qt::Key_F5);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 1);
}

// A seller logged in with a full name: the register's receipt names the
// cashier on its paper, on every register family and driver.
TEST_F(SaleWindow, TheRegistersReceiptNamesTheCashier) {
  struct Family {
    const char* name;
    int frType;
    bool atol10;
    bool format105;
    const char* unit;
  };
  const Family families[] = {{"first", 0, false, true, "register1"},
                             {"second_older", 1, false, false, "register2"},
                             {"second_newer", 1, true, true, "register2"}};
  services.settings.checkfr = true;
  services.settingsWindow.E_pass_kas = QStringLiteral("1");
  services.session.cashierFullName = QStringLiteral("Петрова А.В.");
  int posted = 0;
  for (const Family& family : families) {
    SCOPED_TRACE(family.name);
    services.settings.fr_type = family.frType;
    services.settings.atol_10 = family.atol10;
    services.settings.checkformat = family.format105;
    services.session.smena_open = true;
    window.openNewSale();
    scan(kTea);
    press(Qt::Key_F5);
    ASSERT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), ++posted)
        << told.join(u'|').toStdString();
    const QString paper =
        QString::fromUtf8(folder.read(QStringLiteral("devices/%1.paper.txt").arg(QLatin1String(family.unit))));
    EXPECT_TRUE(paper.contains(QRegularExpression(QStringLiteral("КАССИР +Петрова А.В.\n[^\n]*Чай"))))
        << paper.toStdString();
    folder.write(QStringLiteral("devices/%1.paper.txt").arg(QLatin1String(family.unit)), {});
  }
}

// The register refuses the receipt: the lines stay on the screen as typed,
// with their total; the refusal, told once, names the journal's row that the
// next F5 replaces; and that F5 posts the sale with one receipt.
TEST_F(SaleWindow, ARegisterRefusalKeepsTheLinesAndTheNextF5PostsThem) {
  services.settings.checkfr = true;
  services.settings.fr_type = 0;
  services.settings.checkformat = true;
  services.settingsWindow.E_pass_kas = QStringLiteral("1");
  services.session.smena_open = true;
  window.openNewSale();
  folder.write(QStringLiteral("devices/script.txt"), "fail FNCloseCheckEx code 5\n");
  scan(kTea);
  scan(kCoffee);
  const QString total = window.e_sum_r->text();
  told.clear();
  press(Qt::Key_F5);
  ASSERT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 0);
  const QString number =
      value(QStringLiteral("select FNUMDOC from TJRASCHOD where FREG1 = 0 and FUD = 0")).toString().trimmed();
  ASSERT_EQ(window.document().rowCount(), 3) << told.join(u'|').toStdString();
  EXPECT_EQ(cell(1, sale::ColGoods), QStringLiteral("5"));
  EXPECT_EQ(cell(2, sale::ColGoods), QStringLiteral("6"));
  EXPECT_EQ(window.e_sum_r->text(), total);
  EXPECT_EQ(window.e_numdoc->text().trimmed(), number);
  const QString refusal = told.join(u'|');
  EXPECT_TRUE(refusal.contains(QStringLiteral("Ошибка печати чека-5"))) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QStringLiteral("№ ") + number)) << refusal.toStdString();
  QStringList once = told;
  EXPECT_EQ(once.removeDuplicates(), 0) << refusal.toStdString();

  told.clear();
  press(Qt::Key_F5);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 1) << told.join(u'|').toStdString();
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FUD = 0")), 1);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 2);
  EXPECT_EQ(fiscal::RegisterEmulation(devices, QStringLiteral("register1")).state().receiptNumber, 1);
  for (const QString& text : told) {
    EXPECT_FALSE(text.contains(QStringLiteral("Общая сумма должна превышать"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Список товаров пуст"))) << text.toStdString();
  }
}

// With the register's shift closed, a new sale asks for it to be opened, on
// either family; the exchange file has no shift.
TEST_F(SaleWindow, ANewSaleAsksToOpenAClosedShiftOnEitherFamily) {
  services.settings.checkfr = true;
  services.session.smena_open = false;
  for (const int frType : {0, 1, 2}) {
    for (const bool atol10 : {false, true}) {
      SCOPED_TRACE(frType * 10 + atol10);
      services.settings.fr_type = frType;
      services.settings.atol_10 = atol10;
      told.clear();
      window.openNewSale();
      EXPECT_EQ(told.contains(context.mess(1, 44)), frType != 2);
    }
  }
  services.session.smena_open = true;
  services.settings.fr_type = 1;
  told.clear();
  window.openNewSale();
  EXPECT_FALSE(told.contains(context.mess(1, 44)));
}

// The administrator sells on either receipt format of the first register
// family: the paper names the cashier, and the older receipt says what was
// paid and the change.
TEST_F(SaleWindow, TheAdministratorsReceiptNamesTheCashierAndTheMoneyPaid) {
  services.settings.checkfr = true;
  services.settings.fr_type = 0;
  services.settingsWindow.E_pass_kas = QStringLiteral("30");
  services.session.smena_open = true;
  services.session.cashierFullName = QStringLiteral("Иванов И.И.");
  for (const bool format105 : {false, true}) {
    SCOPED_TRACE(format105 ? "1.05" : "older");
    services.settings.checkformat = format105;
    folder.write(QStringLiteral("devices/register1.paper.txt"), {});
    window.openNewSale();
    scan(kCoffee);
    window.Edit3->setText(QStringLiteral("300"));
    QTest::keyClick(window.Edit3, Qt::Key_Return);
    press(Qt::Key_F5);
    const QString paper = QString::fromUtf8(folder.read(QStringLiteral("devices/register1.paper.txt")));
    EXPECT_TRUE(paper.contains(QRegularExpression(QStringLiteral("КАССИР +Иванов И.И.\n")))) << paper.toStdString();
    if (!format105) {
      EXPECT_TRUE(paper.contains(QStringLiteral("Внесено = 300 | Сдача = 50"))) << paper.toStdString();
    }
  }
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 2) << told.join(u'|').toStdString();
}

TEST_F(SaleWindow, ALineOfQuantityZeroStopsThePostingAndKeepsTheLines) {
  services.settings.avtras = true;
  scan(kTea);
  window.document().setCell(1, sale::ColQuantity, QStringLiteral("0"));
  press(Qt::Key_F5);
  EXPECT_TRUE(told.contains(context.mess(3, 42)));
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD")), 0);
  EXPECT_EQ(window.document().rowCount(), 2);
}

TEST_F(SaleWindow, HotKeysActOnTheWindow) {
  scan(kTea);
  press(Qt::Key_Left, Qt::ShiftModifier);
  press(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(window.CBx_v_p->currentIndex(), 1);
  EXPECT_TRUE(window.document().isReturn());

  // Esc empties the buffer only; Delete empties the line as well.
  testsupport::typeText(window.Edit2, QStringLiteral("12"));
  press(Qt::Key_Escape);
  EXPECT_EQ(window.Edit2->text(), QStringLiteral("12"));
  EXPECT_TRUE(window.desk().entryBuffer.isEmpty());
  testsupport::typeText(window.Edit2, QStringLiteral("3"));
  press(Qt::Key_Delete);
  EXPECT_TRUE(window.Edit2->text().isEmpty());
  EXPECT_TRUE(window.desk().entryBuffer.isEmpty());

  // Up shows the header, Down hides it again.
  QScrollBar* bar = window.findChild<QScrollArea*>()->verticalScrollBar();
  press(Qt::Key_Up);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(window.CheckBoxSkidka->isChecked());
  window.Edit2->setFocus();
  press(Qt::Key_Down);
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), 216));

  press(Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(handlers, QStringList{QStringLiteral("m_jrn_rClick")});

  // Ctrl+Delete takes the current line away.
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_TRUE(window.document().isEmpty());
  EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("0"));

  // F2 asks before the window closes.
  answer = false;
  press(Qt::Key_F2);
  EXPECT_TRUE(window.isVisible());
  answer = true;
  press(Qt::Key_F2);
  EXPECT_TRUE(window.isHidden());
}

// Keys that once went to the main window under names nobody answered, and
// Ctrl+F9, which only shows the journal, whatever `otl` says.
// Shift+Left turns the sale into a return with the return's basis, as the
// kind list does; the journal shows that basis.
TEST_F(SaleWindow, ShiftLeftMakesAReturnWithTheReturnsBasis) {
  services.settings.osnvozv = QStringLiteral("Возврат товара");
  scan(kTea);
  EXPECT_EQ(window.e_osn->text(), services.settings.osnprod);
  press(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(window.e_osn->text(), QStringLiteral("Возврат товара"));
  press(Qt::Key_F5);
  ASSERT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1 and FREG2 = 1")), 1)
      << told.join(u'|').toStdString();
  EXPECT_EQ(value(QStringLiteral("select b.FOSN from TJRASCHOD a join TDRASCHOD b on a.FNUMDOC = b.FNUMDOC"))
                .toString()
                .trimmed(),
            QStringLiteral("Возврат товара"));

  // Pressed again on a return, a basis typed meanwhile stays.
  window.openNewSale();
  scan(kTea);
  press(Qt::Key_Left, Qt::ShiftModifier);
  window.e_osn->setText(QStringLiteral("Брак"));
  press(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(window.e_osn->text(), QStringLiteral("Брак"));
  EXPECT_TRUE(window.document().isReturn());
}

TEST_F(SaleWindow, CtrlQCtrlGAndCtrlF9DoWhatTheKeyHelpSays) {
  services.settings.otl = true;
  db().exec(QStringLiteral("update TNOMENKL set FWEBDESCR = ? where FID = 6"), {QStringLiteral("Зёрна арабики")});
  db().commit();
  scan(kCoffee);

  // Ctrl+Q: the current goods' description in its window.
  QString described;
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!description.isVisible()) return;
    described = description.Memo1->toPlainText();
    description.close();
  });
  closer.start();
  press(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(described, QStringLiteral("Зёрна арабики"));

  // Ctrl+G: the register receipt again, asked first.
  answer = false;
  press(Qt::Key_G, Qt::ControlModifier);
  ASSERT_FALSE(questions.isEmpty());
  EXPECT_TRUE(questions.last().startsWith(QStringLiteral("Повторная печать чека ФР|")));

  // Ctrl+F9 with lines: the journal, and the sale stays on the desk.
  press(Qt::Key_F9, Qt::ControlModifier);
  EXPECT_EQ(handlers, QStringList{QStringLiteral("SpeedButton11Click")});
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD")), 0);
  EXPECT_EQ(window.document().rowCount(), 2);
  // F9 alone defers it.
  press(Qt::Key_F9);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 0")), 1);
}

TEST_F(SaleWindow, MoneyReceivedShowsTheChange) {
  scan(kCoffee);
  press(Qt::Key_PageDown);
  testsupport::typeText(window.Edit3, QStringLiteral("3a0"));
  EXPECT_EQ(window.Edit3->text(), QStringLiteral("300"));
  QTest::keyClick(window.Edit3, Qt::Key_Return);
  EXPECT_EQ(window.Edit4->text(), QStringLiteral("50"));
}

TEST_F(SaleWindow, ATypedKeyOpensTheQuantityDialog) {
  QTimer::singleShot(0, &quantityDialog, [this] {
    testsupport::typeText(quantityDialog.Edit1, QStringLiteral("3"));
    QTest::keyClick(quantityDialog.Edit1, Qt::Key_Return);
  });
  testsupport::typeText(window.Edit2, QStringLiteral("6"));
  QTest::keyClick(window.Edit2, Qt::Key_Return);
  ASSERT_EQ(window.document().rowCount(), 2);
  EXPECT_EQ(cell(1, sale::ColQuantity), QStringLiteral("3"));
  EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("750"));

  // A key that names no goods: asked whether to try again.
  answer = false;
  testsupport::typeText(window.Edit2, QStringLiteral("12a"));
  QTest::keyClick(window.Edit2, Qt::Key_Return);
  EXPECT_TRUE(questions.last().endsWith(context.mess(3, 50)));
}

TEST_F(SaleWindow, ContainerCodeIsBookedWithTara) {
  services.settings.tara = true;
  scan(QStringLiteral("0099900120"));
  // Committed at once: a program closed now (its transaction rolled back)
  // keeps the container.
  db().rollback();
  EXPECT_EQ(value(QStringLiteral("select FEMK from TTARA")).toInt(), 120);
  EXPECT_TRUE(window.document().isEmpty());
}

TEST_F(SaleWindow, LanguageFileReplacesTheDesignTextsAndADamagedOneIsNamed) {
  ASSERT_EQ(window.writeLanguageTemplate().status, shell::LanguageStatus::Done);
  const QString file = QStringLiteral("lang/zoveda_lang_salesform.lng");
  QByteArray text = folder.read(file);
  ASSERT_TRUE(text.contains("Провести (F5)|Ctrl+стрелка вверх"));
  text.replace("Провести (F5)|Ctrl+стрелка вверх", "Post (F5)|Ctrl+Up");
  ASSERT_TRUE(folder.write(file, text));
  QStringList shown;
  sale::Tf_raschod translated({true, [&](const QString& message) { shown << message; }}, services);
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(translated.SpeedButton3->text(), QStringLiteral("Post (F5)"));
  EXPECT_EQ(translated.SpeedButton3->hint(), QStringLiteral("Ctrl+Up"));

  ASSERT_TRUE(folder.write(file, QByteArray("Sale\r\n\xC3\x28\r\n")));
  sale::Tf_raschod damaged({true, [&](const QString& message) { shown << message; }}, services);
  EXPECT_EQ(shown,
            QStringList{QStringLiteral("File zoveda_lang_salesform.lng is corrupt.For start default remove string "
                                       "localit=1 from file Derado7RE.ini")});
}

TEST_F(SaleWindow, APostedSaleIsShownReadOnlyWithItsSumsAndSorts) {
  scan(kCoffee);
  scan(kTea);
  press(Qt::Key_F5);
  const QString number = value(QStringLiteral("select FNUMDOC from TJRASCHOD")).toString().trimmed();
  window.openNewSale();
  window.showStoredSale(number);
  EXPECT_TRUE(window.DBGrid1->isVisibleTo(&window));
  EXPECT_FALSE(window.StringGrid2->isVisibleTo(&window));
  ASSERT_EQ(window.shownModel()->rowCount(), 2);
  EXPECT_EQ(window.shownModel()->index(0, 2).data().toString(), QStringLiteral("Кофе"));
  EXPECT_EQ(window.shownModel()->index(0, 8).data().toString(), QStringLiteral("250"));
  EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("350"));
  window.DBGrid1TitleClick(8);  // by the calculated retail sum
  EXPECT_EQ(window.shownModel()->index(0, 2).data().toString(), QStringLiteral("Чай чёрный"));

  // Shown, it can be posted no more: the entry grid has no lines, and the
  // seller hears whose lines are on the screen.
  told.clear();
  press(Qt::Key_F5);
  EXPECT_EQ(told, QStringList{context.mess(3, 35) + sale::shownSaleNotPostedText(number)});
  EXPECT_TRUE(told.first().contains(QStringLiteral("продажа № ") + number)) << told.first().toStdString();
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD")), 1);
}

TEST_F(SaleWindow, AQuantityTypedIntoTheGridRecalculatesTheLine) {
  scan(kCoffee);
  const QModelIndex quantity = window.linesModel()->index(0, sale::ColQuantity);
  window.StringGrid2->setCurrentIndex(quantity);
  window.StringGrid2->edit(quantity);
  auto* editor = window.StringGrid2->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  editor->selectAll();
  testsupport::typeText(editor, QStringLiteral("2,5"));
  EXPECT_EQ(editor->text(), QStringLiteral("2") + QLocale().decimalPoint() + QStringLiteral("5"));
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor hands its text over once the key is done, the line follows.
  EXPECT_TRUE(QTest::qWaitFor([&] { return cell(1, sale::ColSum) == u"625"; }));
  EXPECT_EQ(cell(1, sale::ColQuantity), QStringLiteral("2.5"));
  EXPECT_EQ(cell(1, sale::ColSum), QStringLiteral("625"));
  EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("625"));
  // Only the quantity and the marking take typing.
  EXPECT_FALSE(window.linesModel()->flags(window.linesModel()->index(0, sale::ColPrice)) & Qt::ItemIsEditable);
}

// "abc" or "1e309" typed into the cell used to read as 0, and "-5" was taken.
TEST_F(SaleWindow, AQuantityCellThatIsNoQuantityIsRefusedByName) {
  scan(kCoffee);
  const QModelIndex quantity = window.linesModel()->index(0, sale::ColQuantity);
  for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("1e309"), QStringLiteral("-5"),
                               QStringLiteral("0"), QStringLiteral("99999999999")}) {
    told.clear();
    window.StringGrid2->setCurrentIndex(quantity);
    window.StringGrid2->edit(quantity);
    auto* editor = window.StringGrid2->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    testsupport::typeText(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The text is checked once the editor has closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); })) << typed.toStdString();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
    EXPECT_EQ(cell(1, sale::ColQuantity), QStringLiteral("1")) << typed.toStdString();
    EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("250")) << typed.toStdString();
    ASSERT_EQ(told.size(), 1) << typed.toStdString();
    EXPECT_TRUE(told[0].contains(typed)) << told[0].toStdString();
  }
}

// The seller types a quantity into the grid that brings the total under a
// rouble and presses Enter: the warning's box comes once the cell is in, and
// the sale goes on whole (a box shown inside the editor's commit let Qt go on
// with an editor that was gone).
TEST_F(SaleWindow, AGridEditUnderARoubleWarnsAfterTheCellIsInAndTheSaleGoesOn) {
  scan(kCoffee);
  window.tellHook = nullptr;  // the real box, as the seller gets it
  // Active, as on the seller's screen: the keys move the focus.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  testsupport::ModalBoxes boxes;
  auto typeQuantity = [&](const QString& text, const QString& sum) {
    window.StringGrid2->setFocus();
    window.StringGrid2->setCurrentIndex(window.linesModel()->index(0, sale::ColQuantity));
    QTest::keyClick(window.StringGrid2, Qt::Key_F2);
    auto* editor = window.StringGrid2->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    testsupport::typeText(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.e_sum_r->text() == sum; })) << text.toStdString();
    EXPECT_EQ(window.focusWidget(), window.Edit2);  // the next code goes to the entry line
  };
  typeQuantity(QStringLiteral("0,001"), QStringLiteral("0.25"));
  EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Общая сумма должна превышать 1 рубль")});
  ASSERT_EQ(window.document().rowCount(), 2);
  EXPECT_EQ(cell(1, sale::ColSum), QStringLiteral("0.25"));
  EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("0.25"));

  typeQuantity(QStringLiteral("2"), QStringLiteral("500"));
  EXPECT_EQ(boxes.seen.size(), 1u);
  press(Qt::Key_F5);
  EXPECT_EQ(value(QStringLiteral("select FSUMR from TJRASCHOD where FREG1 = 1")).toDouble(), 500);
}

TEST_F(SaleWindow, HeaderFieldsOpenThePickersAndTakeTheirChoice) {
  catalog::Tf_post firms({}, services);
  catalog::Tf_sklad warehouses({}, services);
  sale::RaschodNeighbours neighbours;
  neighbours.postPicker = [&] { return &firms; };
  neighbours.warehousePicker = [&] { return &warehouses; };
  window.setNeighbours(std::move(neighbours));
  db().exec(QStringLiteral("update TFIRM set FSKIDKA_POKUP = 3 where FOBJECT = '77'"));
  db().exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (4, '4', 'Склад у окна', '')"));
  db().commit();

  // Without several warehouses the firm and the warehouse stay as they are.
  QTest::mouseClick(window.e_skl1, Qt::LeftButton);
  EXPECT_FALSE(warehouses.isVisible());

  QTest::mouseClick(window.e_pokup, Qt::LeftButton);
  ASSERT_TRUE(firms.isVisible());
  EXPECT_EQ(services.session.post_caller, 3);
  ASSERT_EQ(firms.currentRow()->code(), QStringLiteral("77"));  // buyers only, by name
  firms.DBGrid1Choose();
  EXPECT_EQ(window.e_pokup->text(), QStringLiteral("Покупатель"));
  EXPECT_EQ(window.document().buyerCode(), QStringLiteral("77"));
  EXPECT_EQ(window.document().pokup_skidka, 30000);

  services.settings.msklad = true;
  QTest::mouseClick(window.e_skl1, Qt::LeftButton);
  ASSERT_TRUE(warehouses.isVisible());
  int row = 0;
  while (row < static_cast<int>(warehouses.rows().size()) && warehouses.rows().at(row).fid != 4) ++row;
  warehouses.DBGrid1CellClick(row);
  EXPECT_EQ(window.e_skl1->text(), QStringLiteral("Склад у окна"));
  EXPECT_EQ(window.document().warehouseKey(), QStringLiteral("4"));
}

TEST_F(SaleWindow, ToolButtonsOfTheDesk) {
  // The write-off needs the right.
  services.session.rights = 3;
  services.settings.spis = false;
  window.SpeedButton17Click();
  EXPECT_TRUE(told.contains(QStringLiteral("Запрещено администратором")));
  EXPECT_TRUE(window.isVisible());

  // The deferral turns the automatic cash entry off once, with its message once.
  services.settings.avtokass = true;
  told.clear();
  window.SpeedButton18Click();
  window.SpeedButton18Click();
  EXPECT_FALSE(services.settings.avtokass);
  EXPECT_EQ(told.count(context.mess(3, 73)), 1);

  // A shipment list joins the lines; a damaged one is refused whole.
  folder.write(QStringLiteral("list.txo"), "5;1;2;\r\n");
  folder.write(QStringLiteral("bad.txo"), "5;1;2;\r\nx;1;2;\r\n");
  EXPECT_TRUE(window.loadShipmentFile(folder.file(QStringLiteral("list.txo"))));
  EXPECT_FALSE(window.loadShipmentFile(folder.file(QStringLiteral("bad.txo"))));
  EXPECT_EQ(window.document().rowCount(), 2);
  EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("200"));
  EXPECT_TRUE(told.last().contains(QStringLiteral("bad.txo")));

  // The weight a paid sum buys, from the shown sale's current line.
  press(Qt::Key_F5);
  window.showStoredSale(value(QStringLiteral("select FNUMDOC from TJRASCHOD")).toString());
  window.Edit3->setText(QStringLiteral("150"));
  QTest::keyClick(window.Edit3, Qt::Key_End);
  EXPECT_EQ(window.Edit4->text(), QStringLiteral("1.5"));
}

// The loads from a shipment list and from another store's sales open in the
// exchange folder the program uses for the default "c:\\".
TEST_F(SaleWindow, FileLoadsOpenInTheProgramsExchangeFolder) {
  services.settings.changfolder = QStringLiteral("c:\\");
  answer = true;
  QStringList folders;
  QTimer closer;
  closer.setInterval(5);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    folders << dialog->directory().canonicalPath();
    dialog->reject();
  });
  closer.start();
  window.MenuItem7Click();
  window.MenuItem2Click();
  const QString archive = QDir(folder.file(QStringLiteral("archive"))).canonicalPath();
  ASSERT_FALSE(archive.isEmpty());
  EXPECT_EQ(folders, QStringList({archive, archive}));
}

// "Списание" says what it will do, disabled, until the write-off window exists.
TEST_F(SaleWindow, WriteOffButtonWaitsForTheWriteOffWindow) {
  EXPECT_FALSE(window.SpeedButton17->isEnabled());
  EXPECT_EQ(window.SpeedButton17->hint(), QStringLiteral("Закрыть продажу и открыть закупки/Списания"));
  sale::RaschodNeighbours neighbours;
  neighbours.openWriteOff = [] { return true; };
  window.setNeighbours(std::move(neighbours));
  EXPECT_TRUE(window.SpeedButton17->isEnabled());
}

// The opening's last steps: a maximised window takes its place below the main
// bar; with serial numbers kept the header stays in view.
TEST_F(SaleWindow, NewSaleLaysOutAMaximisedWindowAndShowsTheHeaderWithSerialNumbers) {
  QWidget main;
  main.move(20, 10);
  sale::RaschodNeighbours neighbours;
  neighbours.mainWindow = [&] { return &main; };
  window.setNeighbours(std::move(neighbours));
  const int width = window.width();
  window.showMaximized();
  window.openNewSale();
  EXPECT_FALSE(window.isMaximized());
  EXPECT_EQ(window.pos(), QPoint(20, 45));
  EXPECT_EQ(window.width(), width);
  EXPECT_EQ(window.height(), std::max(300, window.screen()->geometry().height() - 45 - 110));
  QScrollBar* bar = window.findChild<QScrollArea*>()->verticalScrollBar();
  EXPECT_EQ(bar->value(), std::min(bar->maximum(), 216));

  services.settings.usn = true;
  window.openNewSale();
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(SaleWindow, ADeferredSaleReopenedForEditingIsPostedUnderANewNumber) {
  services.settings.otl = true;
  scan(kCoffee);
  scan(kTea);
  press(Qt::Key_F9);
  const QString deferred = value(QStringLiteral("select FNUMDOC from TJRASCHOD")).toString().trimmed();
  ASSERT_FALSE(deferred.isEmpty());
  window.openNewSale();

  ASSERT_TRUE(window.reopenForEditing(deferred));
  EXPECT_FALSE(window.reopenForEditing(QStringLiteral("999999")));
  ASSERT_EQ(window.document().rowCount(), 3);
  EXPECT_EQ(cell(1, sale::ColGoods), QStringLiteral("6"));
  EXPECT_EQ(cell(2, sale::ColName), QStringLiteral("Чай чёрный"));
  EXPECT_EQ(window.e_numdoc->text(), deferred);
  EXPECT_EQ(window.e_pokup->text(), QStringLiteral("Розничный покупатель"));
  EXPECT_EQ(window.e_sum_r->text(), QStringLiteral("350"));
  EXPECT_GT(window.reopenedJournalKey(), 0);

  scan(kTea);  // one more tea: the line grows
  told.clear();
  questions.clear();
  press(Qt::Key_F5);
  EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString() << questions.join(u'|').toStdString();
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FNUMDOC = ? and FUD = 1 and FREG1 = 2"), {deferred}), 1);
  EXPECT_EQ(value(QStringLiteral("select FSUMR from TJRASCHOD where FREG1 = 1")).toDouble(), 450);
}

// A scanner types on while the previous code is still being looked up, and
// the look-up lets the window system run (as a question or the chooser
// would): the next code waits its turn, whole and in order.
TEST_F(SaleWindow, KeysTypedDuringASlowLookUpArriveInOrder) {
  int lookups = 0;
  window.beforeCodeLookup = [&](const QString&) {
    if (lookups++ > 0) return;
    for (const QChar c : kCoffee)
      QApplication::postEvent(window.Edit2, new QKeyEvent(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c)));
    QApplication::postEvent(window.Edit2, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
    // A slow database call, then the window system runs what waited.
    db().scalar(
        QStringLiteral("execute block returns (n int) as begin n = 0; while (n < 200000) do n = n + 1; suspend; end"));
    QThread::msleep(20);
    QApplication::processEvents();
  };
  scan(kTea);
  QApplication::processEvents();
  ASSERT_EQ(window.document().rowCount(), 3);
  EXPECT_EQ(cell(1, sale::ColGoods), QStringLiteral("5"));
  EXPECT_EQ(cell(2, sale::ColGoods), QStringLiteral("6"));
  EXPECT_EQ(lookups, 2);
}

// The closed-shift message sends the seller to Insert: in the sale window it
// opens the main window's cash-desk window, whose button opens the shift on
// the register, and the sale goes through after it.
TEST(SaleWindowOnTheDesk, InsertOpensTheCashDeskWhereTheClosedShiftIsOpened) {
  testsupport::TemporaryProgramFolder folder{true};
  ASSERT_TRUE(folder.write(QStringLiteral("Derado7RE.ini"),
                           "[DB]\r\nHostName=localhost\r\n[User]\r\ncheckfr=1\r\nfr_type=0\r\nnowar=1\r\n"
                           "avtras=0\r\nnomess=1\r\ns_warn=0\r\n"));
  shell::Db db;
  QStringList messages;
  auto form = std::make_unique<app::TForm1>(db, [&](const QString& text) { messages << text; });
  form->FormCreate();
  form->createWindows();
  form->session().rights = 5;
  form->session().user_name = QStringLiteral("ivan");
  app::noteLogIn(form->menu()->inputs(), 5, true, false);
  form->menu()->refresh();
  form->services().settingsWindow.E_pass_kas = QStringLiteral("1");
  form->db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FSHKOD, FCENAR, FCENAZ, FUD, "
                                 "FSKLAD, FDEL) values (5, '5', 0, 'Чай', 'шт.', ?, 100, 60, 0, 0, 0)"),
                  {kTea});
  testsupport::addLedgerRow(form->db(), 5, 0, 1, 10);
  form->db().commit();

  auto* sale = form->windows().get<sale::Tf_raschod>();
  auto* cash = form->windows().get<fiscal::Tf_kassa_o>();
  ASSERT_TRUE(sale && cash);
  QStringList told;
  sale->tellHook = [&](const QString& text) { told << text; };
  // The desk has no printer set up: the sale goes on without its paper.
  sale->askHook = [](const QString&, const QString&) { return true; };
  form->runHandler(QStringLiteral("m_oper_rClick"));
  ASSERT_TRUE(sale->isVisible());
  testsupport::typeText(sale->Edit2, kTea);
  QTest::keyClick(sale->Edit2, Qt::Key_Return);
  QTest::keyClick(sale->Edit2, Qt::Key_F5);
  ASSERT_TRUE(told.contains(sale::shiftClosedText())) << told.join(u'|').toStdString();

  QTest::keyClick(sale->Edit2, Qt::Key_Insert);
  ASSERT_TRUE(cash->isVisible());
  ASSERT_TRUE(cash->SpeedButton11->isVisible());
  QTest::mouseClick(cash->SpeedButton11, Qt::LeftButton);
  EXPECT_TRUE(form->session().smena_open);
  EXPECT_TRUE(QString::fromUtf8(folder.read(QStringLiteral("devices/register1.paper.txt")))
                  .contains(QStringLiteral("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ")));

  told.clear();
  QTest::keyClick(sale->Edit2, Qt::Key_F5);
  EXPECT_FALSE(told.contains(sale::shiftClosedText())) << told.join(u'|').toStdString();
  EXPECT_EQ(form->db().scalar(QStringLiteral("select count(*) from TJRASCHOD where FREG1 = 1")).toInt(), 1)
      << told.join(u'|').toStdString();
}

}  // namespace
}  // namespace saletest
