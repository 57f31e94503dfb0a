// The assembly opened from the menu takes components from a scanner through its goods picker, from the keyboard
// alone: Ctrl+F8, the scan into the barcode field, Tab to the goods found, Enter, the quantity; then Ctrl+F8 for the
// next one; F5 posts what was scanned.
#include "app/main_window.h"
#include "receipt/ui/podbor.h"
#include "receipt/ui/sborka.h"
#include "receipt/ui/sborka_vvod.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

namespace {

const QString kTeaBarcode = QStringLiteral("4600000000015");
const QString kRibbonBarcode = QStringLiteral("4600000000022");

class AssemblyScan : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.write(QStringLiteral("Derado7RE.ini"), "[DB]\r\nHostName=localhost\r\n"));
    ASSERT_TRUE(testsupport::copyTemplateDatabase(folder_.path() + QStringLiteral("derado7re.fdb")));
    form_ = std::make_unique<app::TForm1>(db_, [this](const QString& text) { said_ << text; });
    form_->show();
    form_->FormCreate();
    // "Бант" comes first by name: the row a stray Enter in the list would add.
    testsupport::addGoods(db_, testsupport::GoodsRow(1, QStringLiteral("Бант"), 5).withCost(3));
    testsupport::addGoods(
        db_, testsupport::GoodsRow(2, QStringLiteral("Чай"), 12.35).withCost(10.5).withBarcode(kTeaBarcode));
    testsupport::addGoods(db_,
                          testsupport::GoodsRow(3, QStringLiteral("Лента"), 4).withCost(2).withBarcode(kRibbonBarcode));
    for (int goods = 1; goods <= 3; ++goods) testsupport::addLedgerRow(db_, goods, 0, 1, 10);
    db_.exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 3"));  // the product's card comes after the goods
    db_.commit();
    form_->createWindows();
    form_->session().rights = 7;
    form_->session().user_name = QStringLiteral("Админ");
    form_->afterLogIn();
    // The boxes the operator answers: the quantity typed, the product's name, OK to the rest.
    boxes_.setInterval(20);
    QObject::connect(&boxes_, &QTimer::timeout, [this] { answerWaitingBox(); });
    boxes_.start();
  }

  void answerWaitingBox() {
    QWidget* waiting = QApplication::activeModalWidget();
    if (!waiting) return;
    if (auto* quantity = qobject_cast<receipt::Tf_vvod_sborka*>(waiting)) {
      // Typed once the dialog has come up with the keys, into its focused field.
      QWidget* field = QApplication::focusWidget();
      if (!field || field->window() != quantity || answering_) return;
      answering_ = true;
      quantityFields_ << (field == quantity->Edit1);
      // Out of this timer's call, so that a box the keys bring up is answered in turn.
      QTimer::singleShot(0, field, [this, field] {
        QTest::keyClicks(field, quantities_.isEmpty() ? QStringLiteral("1") : quantities_.takeFirst());
        QTest::keyClick(field, Qt::Key_Return);
        answering_ = false;
      });
    } else if (auto* input = qobject_cast<QInputDialog*>(waiting)) {
      if (input->textValue().trimmed().isEmpty()) input->setTextValue(QStringLiteral("Набор"));
      input->accept();
    } else if (auto* box = qobject_cast<QMessageBox*>(waiting)) {
      said_ << box->text();
      QAbstractButton* ok = box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok) : box->button(QMessageBox::Yes);
      if (ok)
        ok->click();
      else
        box->accept();
    }
  }

  // A key to whatever has the focus, as the keyboard sends it.
  static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }

  // What a scanner sends: the digits one key at a time and Enter, to whatever has the focus.
  static void scan(const QString& code) {
    for (const QChar c : code) {
      ASSERT_TRUE(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    press(Qt::Key_Return);
  }

  receipt::Tf_sborka* assembly() { return form_->windows().get<receipt::Tf_sborka>(); }
  receipt::Tf_spodbor* picker() { return form_->windows().get<receipt::Tf_spodbor>(); }

  QString rows(const QString& sql, const QVariantList& values) {
    QSqlQuery q = db_.exec(sql, values);
    QStringList found;
    while (shell::Db::next(q)) {
      QStringList row;
      for (int c = 0; c < q.record().count(); ++c) row << q.value(c).toString().trimmed();
      found << row.join(u'|');
    }
    return found.join(QStringLiteral("; "));
  }

  testsupport::TemporaryProgramFolder folder_{false};
  shell::Db db_;
  std::unique_ptr<app::TForm1> form_;
  QStringList said_;
  QStringList quantities_;      // typed into the quantity dialogs in turn
  QList<bool> quantityFields_;  // whether each quantity dialog had its field focused
  QTimer boxes_;
  bool answering_ = false;  // the quantity being typed
};

TEST_F(AssemblyScan, ScannedComponentsComeThroughThePickerAndArePosted) {
  form_->runHandler(QStringLiteral("MenuItem26Click"));
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  ASSERT_TRUE(assembly() && assembly()->isVisible());
  ASSERT_EQ(QApplication::focusWidget(), assembly()->Edit2);

  // The picker comes up ready for the scanner: the code lands in the barcode field, whose Enter finds the goods.
  quantities_ = {QStringLiteral("2")};
  press(Qt::Key_F8, Qt::ControlModifier);
  ASSERT_TRUE(picker()->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), picker()->Edit1);
  scan(kTeaBarcode);
  EXPECT_EQ(picker()->Edit1->text(), kTeaBarcode);
  EXPECT_EQ(picker()->currentGoodsKey(), 2);
  press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), picker()->DBGrid1);
  press(Qt::Key_Return);
  const receipt::AssemblyDocument& document = assembly()->document();
  ASSERT_EQ(document.rowCount(), 2) << said_.join(u'\n').toStdString();
  EXPECT_EQ(document.cell(1, receipt::assembly::ColGoods), QStringLiteral("2"));
  EXPECT_EQ(document.cell(1, receipt::assembly::ColQuantity), QStringLiteral("2"));
  // An Enter pick leaves the picker: the keys go back to the assembly's code field.
  EXPECT_EQ(QApplication::focusWidget(), assembly()->Edit2);

  // The next scans replace the code the field kept: one the shop does not know, then the ribbon.
  quantities_ = {QStringLiteral("1,5")};
  press(Qt::Key_F8, Qt::ControlModifier);
  ASSERT_EQ(QApplication::focusWidget(), picker()->Edit1);
  scan(QStringLiteral("4600000000099"));
  EXPECT_EQ(picker()->statusText(), QStringLiteral("Штрих-код 4600000000099 не найден"));
  scan(kRibbonBarcode);
  EXPECT_EQ(picker()->Edit1->text(), kRibbonBarcode);
  EXPECT_EQ(picker()->currentGoodsKey(), 3);
  press(Qt::Key_Tab);
  press(Qt::Key_Return);
  ASSERT_EQ(document.rowCount(), 3) << said_.join(u'\n').toStdString();
  EXPECT_EQ(document.cell(2, receipt::assembly::ColGoods), QStringLiteral("3"));
  EXPECT_EQ(document.cell(2, receipt::assembly::ColQuantity), QStringLiteral("1.5"));
  EXPECT_EQ(quantityFields_, QList<bool>({true, true}));
  EXPECT_EQ(QApplication::focusWidget(), assembly()->Edit2);

  press(Qt::Key_F5);
  ASSERT_TRUE(document.doc_posted) << said_.join(u'\n').toStdString();
  EXPECT_EQ(
      rows(QStringLiteral("select FTOVAR, FKOL from TDDPRICHOD where FNUMDOC = ? order by FID"), {document.ed_num}),
      "2|2; 3|1.5");
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKODOB, FKOL from TOSTATOK where FNUMDOC = ? and FTOVAR <= 3 "
                                "order by FID"),
                 {document.ed_num}),
            "2|2|2; 3|2|1.5");
}

}  // namespace
