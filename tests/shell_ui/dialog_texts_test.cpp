/*
 * Checks the wording, icons, captions and answers of the program's message and question boxes, and
 * the two translators that turn button texts Russian. The make calls return boxes that are never
 * shown here, so their texts are read directly; the ask calls block in a modal loop and are
 * answered by a timer set beforehand. An installed translator serves the whole application, not
 * one test, so the test that installs the library's translations takes them out again.
 */
#include "shell/ui/dialog_texts.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <ostream>

using shell::Answer;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

TEST(DialogTexts, QuestionBoxButtonsReadRussian) {
  const auto yesNo = shell::makeQuestionBox(nullptr, u8("Вопрос"), u8("Выполнить?"));
  EXPECT_EQ(yesNo->button(QMessageBox::Yes)->text(), u8("&Да"));
  EXPECT_EQ(yesNo->button(QMessageBox::No)->text(), u8("&Нет"));
  // Cancel was not asked for, and button() gives null for a standard button the box does not hold.
  EXPECT_EQ(yesNo->button(QMessageBox::Cancel), nullptr);
  // Enter presses the default button, so a bare Enter answers Yes.
  EXPECT_EQ(yesNo->defaultButton(), yesNo->button(QMessageBox::Yes));

  const auto withCancel = shell::makeQuestionBox(nullptr, u8("Вопрос"), u8("Сохранить?"), true);
  EXPECT_EQ(withCancel->button(QMessageBox::Yes)->text(), u8("&Да"));
  EXPECT_EQ(withCancel->button(QMessageBox::No)->text(), u8("&Нет"));
  EXPECT_EQ(withCancel->button(QMessageBox::Cancel)->text(), u8("Отмена"));
}

// A message is captioned with the window it comes from, and a step done
// carries no warning's icon.
TEST(DialogTexts, MessageBoxTakesItsWindowsTitleAndAnIconByWhatItSays) {
  QWidget window;
  window.setWindowTitle(u8("Сводный 2"));
  struct Case {
    const char* text;
    QMessageBox::Icon icon;
  };
  // Near misses set the edges of the rule. "Выполнение прервано" begins with the same letters as
  // "Выполнен" yet must warn, so a match on that beginning alone would give it the wrong icon. "Не
  // записано!" holds the word of "Записано!" but denies it.
  const Case cases[] = {
      {"Записано!", QMessageBox::Information},
      {"Сохранено в /home/shop/svod.csv", QMessageBox::Information},
      {"Проведено. Можно распечатать ордер.", QMessageBox::Information},
      {"Выполнена новая запись!", QMessageBox::Information},
      {"Выполнена  выгрузка группы номенклатуры товаров в файл /home/shop/g.csv", QMessageBox::Information},
      {"Выполнено для 12 товаров", QMessageBox::Information},
      {"Выполнен перерасчет", QMessageBox::Information},
      {"Выполнены все шаги", QMessageBox::Information},
      {"Выполнение прервано", QMessageBox::Warning},
      {"Не записано!", QMessageBox::Warning},
      {"Файл /home/shop/svod.csv недоступен для записи! Открыт в другой программе (Excel)?", QMessageBox::Warning},
      {"Не выбраны группы", QMessageBox::Warning},
  };
  for (const Case& c : cases) {
    const auto box = shell::makeMessageBox(&window, u8(c.text));
    EXPECT_EQ(box->icon(), c.icon) << c.text;
    EXPECT_EQ(box->windowTitle(), u8("Сводный 2")) << c.text;
    EXPECT_EQ(box->text(), u8(c.text));
  }
  // A window without a title, or none: the program's name.
  const QWidget untitled;
  EXPECT_EQ(shell::makeMessageBox(&untitled, u8("Записано!"))->windowTitle(), QApplication::applicationName());
  EXPECT_EQ(shell::makeMessageBox(nullptr, u8("Записано!"))->windowTitle(), QApplication::applicationName());
}

// The translator is asked directly, without being installed, so no other translator can supply the
// answer. The context plays no part: the three texts get the same answer under each context tried,
// the empty one included.
TEST(DialogTexts, TranslatorAnswersExactlyTheThreeTexts) {
  const shell::DialogButtonTranslator translator;
  for (const char* context : {"QPlatformTheme", "QDialogButtonBox", "QFileDialog", ""}) {
    EXPECT_EQ(translator.translate(context, "&Yes"), u8("&Да")) << context;
    EXPECT_EQ(translator.translate(context, "&No"), u8("&Нет")) << context;
    EXPECT_EQ(translator.translate(context, "Cancel"), u8("Отмена")) << context;
  }
  // The match is exact: a missing or added ampersand, another case or a longer text gets no
  // answer. The result has to be null and not merely empty, because null is what makes Qt try the
  // next translator and finally show the source text.
  for (const char* other : {"Yes", "&Cancel", "cancel", "&No to All", "OK", ""})
    EXPECT_TRUE(translator.translate("QPlatformTheme", other).isNull()) << other;

  shell::installDialogButtonTexts();
  shell::installDialogButtonTexts();  // once is enough; a second call changes nothing
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), u8("&Нет"));
  // Not one of the three texts, so it falls through to its English source.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), u8("Save"));
  // A box built by the library itself reads the same.
  QMessageBox box(QMessageBox::Question, u8("Вопрос"), u8("?"), QMessageBox::Yes | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), u8("&Да"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), u8("Отмена"));
}

// Regression: the file, print and colour dialogs and the library's own
// buttons spoke English.
TEST(DialogTexts, QtTranslationsTurnTheLibraryTextsRussian) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The file comes in a package of its own, so a machine without it skips the test instead of
  // failing it.
  if (!QFile::exists(folder + QStringLiteral("/qtbase_ru.qm")))
    GTEST_SKIP() << "no qtbase_ru.qm in " << folder.toStdString() << " (qt6-translations-l10n)";
  const std::unique_ptr<QTranslator> translator = shell::loadQtTranslations(folder);
  ASSERT_TRUE(translator);
  // Asked of the loaded object before it is installed, so these answers can come only from the Qt
  // file.
  EXPECT_EQ(translator->translate("QPlatformTheme", "Cancel"), u8("Отмена"));
  EXPECT_EQ(translator->translate("QPlatformTheme", "Save"), u8("Сохранить"));
  EXPECT_EQ(translator->translate("QFileDialog", "&Open"), u8("&Открыть"));

  // A box the library builds itself, with the program's button texts on top.
  QCoreApplication::installTranslator(translator.get());
  shell::installDialogButtonTexts();
  QMessageBox box(QMessageBox::Question, u8("Вопрос"), u8("?"), QMessageBox::Save | QMessageBox::Yes);
  // The button translator has no answer for Save, so this text has to come from the Qt file.
  EXPECT_EQ(box.button(QMessageBox::Save)->text(), u8("Сохранить"));
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), u8("&Да"));
  // A later test in the same process may expect Save untranslated, so the library's texts go
  // before the test ends.
  QCoreApplication::removeTranslator(translator.get());
}

// A folder without the file gives a null pointer, not an empty translator, so the result needs a
// check before it is installed.
TEST(DialogTexts, MissingQtTranslationsLeaveTheEnglishTexts) {
  const QTemporaryDir empty;
  EXPECT_EQ(shell::loadQtTranslations(empty.path()), nullptr);
}

// Escape is kept apart from the buttons because its meaning depends on which buttons the box has.
enum class Act { Yes, No, Cancel, Escape };

struct AskCase {
  const char* name;
  bool withCancel;
  Act act;
  Answer answer;
};
// gtest picks this overload up by argument lookup and shows the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

class DialogTextsAsk : public testing::TestWithParam<AskCase> {};

TEST_P(DialogTextsAsk, AnswerFollowsTheButton) {
  const AskCase c = GetParam();
  // The box waits in its own loop; the answer is given from inside it.
  QTimer::singleShot(0, [c] {
    // The ask calls do not hand out their box, so it is looked up as the active modal widget and
    // checked before use.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    switch (c.act) {
      case Act::Yes:
        box->button(QMessageBox::Yes)->click();
        break;
      case Act::No:
        box->button(QMessageBox::No)->click();
        break;
      case Act::Cancel:
        box->button(QMessageBox::Cancel)->click();
        break;
      case Act::Escape:
        // Sent to the box and not to a button, so the box itself decides which answer Escape
        // stands for.
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    }
  });
  const Answer answer = c.withCancel ? shell::askYesNoCancel(nullptr, u8("Вопрос"), u8("Удалить?"))
                                     : shell::askYesNo(nullptr, u8("Вопрос"), u8("Удалить?"));
  EXPECT_EQ(answer, c.answer);
}

// Escape gives No in a box of two buttons and Cancel in a box of three, so leaving without a
// choice never counts as Yes.
INSTANTIATE_TEST_SUITE_P(DialogTexts, DialogTextsAsk,
                         testing::Values(AskCase{"Yes", false, Act::Yes, Answer::Yes},
                                         AskCase{"No", false, Act::No, Answer::No},
                                         AskCase{"EscapeIsNo", false, Act::Escape, Answer::No},
                                         AskCase{"YesOfThree", true, Act::Yes, Answer::Yes},
                                         AskCase{"NoOfThree", true, Act::No, Answer::No},
                                         AskCase{"Cancel", true, Act::Cancel, Answer::Cancel},
                                         AskCase{"EscapeIsCancel", true, Act::Escape, Answer::Cancel}));

}  // namespace
