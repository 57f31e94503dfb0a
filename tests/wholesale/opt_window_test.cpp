// The wholesale window without a screen: the opening, the entry line's codes and keys, posting from the keyboard, the
// clients page, and no print-service tick while the posting's question waits.
#include "fiscal/print_service.h"
#include "support/typing.h"
#include "wholesale/ui/opt.h"
#include "wholesale/ui/opt_lines_model.h"
#include "wholesale/wholesale_keys.h"
#include "wholesale/wholesale_saving.h"
#include "wholesale_fixture.h"

#include <QComboBox>
#include <QTableView>
#include <QTest>

namespace wholesaletest {
namespace {

using namespace wholesale;

class OptWindow : public WholesaleFixture {
 protected:
  OptWindow() {
    addGoods(testsupport::GoodsRow(7, QStringLiteral("Мука"), 50).withBarcode(QStringLiteral("4600000000017")), 40);
    testsupport::addLedgerRow(db(), 5, kWarehouse, 1, 100);
    testsupport::addLedgerRow(db(), 7, kWarehouse, 1, 100);
    db().commit();
    services.settings.nomess = true;
    window.setDialogs({[this](const QString& text) { said << text; },
                       [this](const QString&, const QString& text) {
                         asked << text;
                         return answer;
                       },
                       [this](const QString&, const QString& text) {
                         asked << text;
                         return okAnswer ? okAnswer() : true;
                       },
                       {}});
    OptNeighbours neighbours;
    neighbours.runHandler = [this](const QString& handler) { handlers << handler; };
    window.setNeighbours(neighbours);
    window.openNewDocument();
  }

  void type(const QString& text) { testsupport::typeText(window.Edit2, text); }
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window.Edit2, static_cast<Qt::Key>(key), modifiers);
  }

  std::function<bool()> okAnswer;
  QStringList handlers;
  Tf_opt window{{}, services};
};

TEST_F(OptWindow, OpensAnEmptyShipmentForTheFirstClient) {
  ASSERT_TRUE(window.isVisible());
  EXPECT_TRUE(window.document().isEmpty());
  EXPECT_EQ(window.CBx_v_p->currentIndex(), 0);
  EXPECT_EQ(window.e_osn->text(), QStringLiteral("____"));
  EXPECT_EQ(window.e_firm1->text(), QStringLiteral("Моя фирма"));
  EXPECT_EQ(window.e_skl1->text(), QStringLiteral("Основной склад"));
  EXPECT_EQ(window.e_prodav->text(), QStringLiteral("Иванов"));
  EXPECT_EQ(window.DBEdit19->text(), QStringLiteral("ООО Опт"));
  EXPECT_EQ(window.document().clientId, std::optional<int>(kClient));
}

TEST_F(OptWindow, DigitsAndEnterAddALineAndTheKeypadPlusPosts) {
  type(QStringLiteral("5"));
  press(Qt::Key_Return);
  type(QStringLiteral("4600000000017"));
  press(Qt::Key_Return);
  ASSERT_EQ(window.document().rowCount(), 3);
  EXPECT_EQ(window.linesModel()->rowCount(), 2);
  EXPECT_EQ(window.e_sum_opt->text(), QStringLiteral("140"));
  EXPECT_EQ(window.document().last_scan_code, QStringLiteral("4600000000017"));
  EXPECT_TRUE(window.Edit2->text().isEmpty());
  EXPECT_TRUE(window.codeBuffer().isEmpty());

  press(Qt::Key_Plus, Qt::KeypadModifier);
  ASSERT_TRUE(window.document().opt_posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(said.last(), QStringLiteral("Проведено по складу"));
  EXPECT_EQ(window.e_numdoc->text(), QString::number(window.document().opt_doc_id));
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 5 and FKODOB = 2")), 2);
}

// A refused save or posting keeps every typed line and puts the operator on
// the line to mend; only a written document gives way to a new one.
TEST_F(OptWindow, ARefusedSaveKeepsTheLinesOnTheRefusingLine) {
  services.settings.avtras = true;
  addGoods(testsupport::GoodsRow(8, QStringLiteral("Соль"), 30), 0);  // no wholesale price
  db().commit();
  struct Case {
    const char* name;
    std::function<void()> press;
  };
  const auto clickLine = [this](int line) {
    QTableView* grid = window.StringGrid2;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(window.linesModel()->index(line, ColName)).center());
  };
  const Case cases[] = {
      {"Отложить", [this] { QTest::mouseClick(window.SpeedButton6, Qt::LeftButton); }},
      {"Провести", [this] { QTest::mouseClick(window.SpeedButton3, Qt::LeftButton); }},
      {"F5", [this] { press(Qt::Key_F5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.openNewDocument();
    for (const char* code : {"5", "8", "6"}) {
      type(QString::fromLatin1(code));
      press(Qt::Key_Return);
    }
    ASSERT_EQ(window.document().rowCount(), 4);
    clickLine(0);
    said.clear();
    handlers.clear();
    c.press();
    EXPECT_TRUE(said.contains(QStringLiteral("Строка 2: нулевая оптовая цена"))) << said.join(u'\n').toStdString();
    EXPECT_EQ(handlers, QStringList());
    ASSERT_EQ(window.linesModel()->rowCount(), 3);
    EXPECT_EQ(window.document().cell(2, ColGoods), QStringLiteral("8"));
    EXPECT_EQ(window.StringGrid2->currentIndex().row(), 1);
    EXPECT_FALSE(window.document().opt_saved);
    EXPECT_EQ(count(QStringLiteral("TJOPT")), 0);
    EXPECT_EQ(count(QStringLiteral("TDDRASCHOD")), 0);
  }

  // A blank quantity stops the posting on its own line.
  window.document().setCell(3, ColQuantity, QString());
  clickLine(0);
  said.clear();
  press(Qt::Key_F5);
  EXPECT_EQ(said, QStringList{wholesale::zeroQuantityText(context, window.document(), 3)});
  EXPECT_EQ(window.StringGrid2->currentIndex().row(), 2);
  EXPECT_EQ(window.linesModel()->rowCount(), 3);

  // Mended, the save goes through and the next document follows.
  window.document().removeLine(3);
  window.document().removeLine(2);
  said.clear();
  QTest::mouseClick(window.SpeedButton6, Qt::LeftButton);
  EXPECT_EQ(handlers, QStringList{QStringLiteral("Menu_optClick")}) << said.join(u'\n').toStdString();
  EXPECT_EQ(count(QStringLiteral("TJOPT"), QStringLiteral("FREG1 = 0")), 1);
}

// "Новый документ" over typed lines asks first: "Нет" keeps every line, "Да" starts the new document; an empty or
// a posted document starts anew without a question.
TEST_F(OptWindow, ANewDocumentOverTypedLinesAsksAndKeepsThemOnNo) {
  type(QStringLiteral("5"));
  press(Qt::Key_Return);
  ASSERT_EQ(window.linesModel()->rowCount(), 1);
  answer = false;
  QTest::mouseClick(window.SpeedButton5, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked.first().contains(QStringLiteral("не сохранены")));
  EXPECT_EQ(window.linesModel()->rowCount(), 1);
  EXPECT_EQ(window.document().cell(1, ColGoods), QStringLiteral("5"));

  answer = true;
  QTest::mouseClick(window.SpeedButton5, Qt::LeftButton);
  EXPECT_EQ(asked.size(), 2);
  EXPECT_TRUE(window.document().isEmpty());
  EXPECT_EQ(window.linesModel()->rowCount(), 0);

  QTest::mouseClick(window.SpeedButton5, Qt::LeftButton);  // nothing typed: nothing asked
  EXPECT_EQ(asked.size(), 2);
  type(QStringLiteral("5"));
  press(Qt::Key_Return);
  press(Qt::Key_F5);
  ASSERT_TRUE(window.document().opt_posted) << said.join(u'\n').toStdString();
  asked.clear();
  QTest::mouseClick(window.SpeedButton5, Qt::LeftButton);  // posted: nothing to lose
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(window.document().isEmpty());
}

// Closing over a typed line, by "Закрыть" or the title bar's close box, asks as "Новый документ" does: "Нет"
// keeps the window open with its lines, "Да" closes it; a posted document closes without a question.
TEST_F(OptWindow, ClosingOverTypedLinesAsksAndKeepsThemOnNo) {
  window.show();
  type(QStringLiteral("5"));
  press(Qt::Key_Return);
  ASSERT_EQ(window.linesModel()->rowCount(), 1);
  answer = false;
  asked.clear();
  QTest::mouseClick(window.SpeedButton7, Qt::LeftButton);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked.first().contains(QStringLiteral("не сохранены")));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.document().cell(1, ColGoods), QStringLiteral("5"));
  EXPECT_FALSE(window.close());  // the close box: the same question, the same answer
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(window.linesModel()->rowCount(), 1);

  answer = true;
  QTest::mouseClick(window.SpeedButton7, Qt::LeftButton);
  EXPECT_EQ(asked.size(), 3);
  EXPECT_FALSE(window.isVisible());

  window.show();
  press(Qt::Key_F5);
  ASSERT_TRUE(window.document().opt_posted) << said.join(u'\n').toStdString();
  asked.clear();
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(OptWindow, EntryKeysDoWhatTheirTableSays) {
  // Shift+Left moves to the return and colours the panel; the basis stays.
  press(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(window.CBx_v_p->currentIndex(), 1);
  EXPECT_TRUE(window.document().isReturn());
  EXPECT_EQ(window.e_osn->text(), QStringLiteral("____"));
  EXPECT_EQ(window.Panel1->palette().color(QPalette::Window), QColor(Tf_opt::kReturnColour));
  press(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(window.CBx_v_p->currentIndex(), 1);
  press(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(window.CBx_v_p->currentIndex(), 0);

  // "!" never reaches the buffer; Esc empties it.
  type(QStringLiteral("12!3"));
  EXPECT_EQ(window.codeBuffer(), QStringLiteral("123"));
  press(Qt::Key_Escape);
  EXPECT_TRUE(window.codeBuffer().isEmpty());

  // A slash and a letter is no group: asked until No.
  type(QStringLiteral("/x"));
  press(Qt::Key_Return);
  EXPECT_EQ(asked, QStringList{context.mess(3, 50)});

  // Ctrl+J opens the sales journal through the main window.
  press(Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(handlers, QStringList{QStringLiteral("m_jrn_rClick")});

  // Every row of the table answers a command of the window.
  EXPECT_EQ(optEntryKeyCommands(Qt::Key_Up, Qt::ControlModifier, true, false),
            (QStringList{QStringLiteral("scrollTop"), QStringLiteral("post")}));
  EXPECT_EQ(optEntryKeyCommands(Qt::Key_F7, Qt::NoModifier, false, false), QStringList());
  EXPECT_EQ(optEntryKeyCommands(Qt::Key_F5, Qt::NoModifier, false, false), QStringList{QStringLiteral("post")});
}

TEST_F(OptWindow, NoPrintTickWhileThePostingQuestionWaits) {
  services.settings.nowar = false;
  type(QStringLiteral("5"));
  press(Qt::Key_Return);
  bool mayRun = true;
  okAnswer = [&] {
    mayRun = fiscal::printServiceMayRun(db());
    return true;
  };
  press(Qt::Key_F5);
  EXPECT_EQ(asked, QStringList{context.mess(3, 1)});
  EXPECT_FALSE(mayRun);
  EXPECT_TRUE(window.document().opt_posted);
  EXPECT_TRUE(fiscal::printServiceMayRun(db()));
}

TEST_F(OptWindow, ASavedClientStaysTheDocumentsClient) {
  window.SpeedButton20Click();
  EXPECT_EQ(window.clientEditMode(), 1);
  ASSERT_FALSE(window.SpeedButton21->isHidden());
  window.clientEdits[0]->setText(QStringLiteral("ИП О'Нил"));
  window.SpeedButton21Click();
  EXPECT_EQ(window.clientEditMode(), 0);
  EXPECT_EQ(window.DBEdit19->text(), QStringLiteral("ИП О'Нил"));
  const int added = window.document().clientId.value_or(0);
  EXPECT_EQ(value(QStringLiteral("select FUD from TCLIOPT where FID = ?"), {added}).toInt(), 0);

  // Type-ahead over the list: "О" then "О" finds "ООО Опт".
  window.DBGrid5KeyPress(QStringLiteral("\x1b"));
  window.DBGrid5KeyPress(QStringLiteral("О"));
  window.DBGrid5KeyPress(QStringLiteral("О"));
  EXPECT_EQ(window.document().clientId, std::optional<int>(kClient));
  window.DBGrid5KeyPress(QStringLiteral("я"));  // no match: stays
  EXPECT_EQ(window.document().clientId, std::optional<int>(kClient));
}

}  // namespace
}  // namespace wholesaletest
