// The assembly opened from the menu takes a scanner's barcode: its keys and Enter go wherever the focus is, one scan
// adds the line, a second one adds to it, and the posting writes what was scanned.
#include "app/main_window.h"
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

const QString kBarcode = QStringLiteral("4600000000015");

class AssemblyScan : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.write(QStringLiteral("Derado7RE.ini"), "[DB]\r\nHostName=localhost\r\n"));
    ASSERT_TRUE(testsupport::copyTemplateDatabase(folder_.path() + QStringLiteral("derado7re.fdb")));
    form_ = std::make_unique<app::TForm1>(db_, [this](const QString& text) { said_ << text; });
    form_->show();
    form_->FormCreate();
    testsupport::addGoods(db_,
                          testsupport::GoodsRow(1, QStringLiteral("Чай"), 12.35).withCost(10.5).withBarcode(kBarcode));
    testsupport::addLedgerRow(db_, 1, 0, 1, 10);
    db_.exec(QStringLiteral("set generator GEN_TNOMENKL_ID to 1"));  // the product's card comes after the goods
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
      if (!quantities_.isEmpty()) {
        const QString typed = quantities_.takeFirst();
        if (!typed.isEmpty()) {
          quantity->Edit1->clear();
          QTest::keyClicks(quantity->Edit1, typed);
        }
      }
      QTest::keyClick(quantity->Edit1, Qt::Key_Return);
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

  // What a scanner sends: the digits one key at a time and Enter, to whatever has the focus.
  static void scan(const QString& code) {
    for (const QChar c : code) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
  }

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
  QStringList quantities_;  // typed into the quantity dialogs in turn; empty: its offer taken
  QTimer boxes_;
};

TEST_F(AssemblyScan, OneScanAddsTheLineASecondAddsToItAndThePostingWritesThem) {
  form_->runHandler(QStringLiteral("MenuItem26Click"));
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  auto* assembly = form_->windows().get<receipt::Tf_sborka>();
  ASSERT_TRUE(assembly && assembly->isVisible());
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_EQ(QApplication::focusWidget(), assembly->Edit2);

  quantities_ = {QStringLiteral("2")};
  scan(kBarcode);
  const receipt::AssemblyDocument& document = assembly->document();
  ASSERT_EQ(document.rowCount(), 2) << said_.join(u'\n').toStdString();
  EXPECT_EQ(document.cell(1, receipt::assembly::ColGoods), QStringLiteral("1"));
  EXPECT_EQ(document.cell(1, receipt::assembly::ColQuantity), QStringLiteral("2"));
  EXPECT_EQ(QApplication::focusWidget(), assembly->Edit2);

  // The same goods again: the dialog offers one more, taken with Enter.
  quantities_ = {QString()};
  scan(kBarcode);
  ASSERT_EQ(document.rowCount(), 2) << said_.join(u'\n').toStdString();
  EXPECT_EQ(document.cell(1, receipt::assembly::ColQuantity), QStringLiteral("3"));
  EXPECT_EQ(document.cell(1, receipt::assembly::ColPurchaseSum), QStringLiteral("31.5"));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  ASSERT_TRUE(document.doc_posted) << said_.join(u'\n').toStdString();
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKOL from TDDPRICHOD where FNUMDOC = ?"), {document.ed_num}), "1|3");
  EXPECT_EQ(rows(QStringLiteral("select FTOVAR, FKODOB, FKOL from TOSTATOK where FNUMDOC = ? and FTOVAR = 1"),
                 {document.ed_num}),
            "1|2|3");
}

}  // namespace
