/*
 * Exercises the window base class through a small real window, and the components on their own.
 * The fixture points the program folder at a temporary directory and collects messages, so a
 * window built with translation switched on reads its language file from there and reports trouble
 * into a list. The order in which the window adds its components drives the component list, the
 * Tab order and, reversed, the lines of the language file. The window declares Q_OBJECT in a
 * source file, which is why the generated moc file is included at the end.
 */
#include "shell/ui/form_base.h"

#include "shell/program_folder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <ostream>

using namespace shell;

// Readable failures.

namespace formtest {

// A small real window; its class name is the manufacturers window's, so it
// reads "lang/zoveda_lang_manufacturerform.lng" with that row's kinds.
class Tf_proizv : public FormBase {
  Q_OBJECT

 public:
  TLabel* Label1;
  TEdit* Edit2;
  TGroupBox* GroupBox1;
  TCheckBox* CheckBox1;
  TButton* Button1;
  TComboBox* ComboBox1;
  TDBGrid* DBGrid1;
  TMenuItem* MenuItem1;
  TSaveDialog* SaveDialog1;

  // The order of the add calls is part of what the tests check: component indexes and Tab follow
  // it, and the language file lists it backwards. Moving a call or adding one changes the expected
  // names and the expected template.
  explicit Tf_proizv(const FormEnvironment& environment, bool scrambleTabOrder = false) : FormBase(environment) {
    setWindowTitle(QStringLiteral("Производители"));
    Label1 = add<TLabel>("Label1", QStringLiteral("Наименование:"));
    Edit2 = add<TEdit>("Edit2");
    Edit2->setHint(QStringLiteral("Наименование производителя|Как в документах"));
    GroupBox1 = add<TGroupBox>("GroupBox1", QStringLiteral("Отбор"));
    // Its parent is the group box, yet it is still registered with the window, right after
    // GroupBox1.
    CheckBox1 = addTo<TCheckBox>(GroupBox1, "CheckBox1", QStringLiteral("Удаленные"));
    Button1 = add<TButton>("Button1", QStringLiteral("OK"));
    Button1->setHint(QStringLiteral("Сохранить"));
    ComboBox1 = add<TComboBox>("ComboBox1", QStringList{QStringLiteral("Все"), QStringLiteral("Свои")});
    DBGrid1 = add<TDBGrid>("DBGrid1", QStringList{QStringLiteral("Код"), QStringLiteral("Имя")});
    MenuItem1 = add<TMenuItem>("MenuItem1", QStringLiteral("Удалить производителя"));
    SaveDialog1 = add<TSaveDialog>("SaveDialog1", QStringLiteral("CSV|*.csv"), QStringLiteral("Сохранить список"));

    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget :
         {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(GroupBox1),
          static_cast<QWidget*>(Button1), static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(DBGrid1)})
      layout->addWidget(widget);
    new QVBoxLayout(GroupBox1);
    GroupBox1->layout()->addWidget(CheckBox1);
    // Spoils Qt's own focus chain on purpose, before created(), so that the Tab test passes only
    // if the declaration order is put back.
    if (scrambleTabOrder) {
      QWidget::setTabOrder(DBGrid1, Button1);
      QWidget::setTabOrder(ComboBox1, Edit2);
    }
    // Comes last because the components must already be registered: the tests find file texts and
    // Tab order in place as soon as the constructor returns.
    created();
  }
};

// A window whose close does work of its own first, as most windows' do.
class ClosingWindow : public Tf_proizv {
 public:
  using FormBase::say;
  using Tf_proizv::Tf_proizv;
  // Must be set before the window is closed, since closeEvent writes through it. A test that never
  // shows or closes the window may leave it null.
  QStringList* log = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override {
    *log << QStringLiteral("own work");
    // The base handler runs after the window's own entry is logged, which gives the order "own
    // work", "closed" that the test expects.
    Tf_proizv::closeEvent(event);
  }
};

}  // namespace formtest

namespace {

using formtest::Tf_proizv;

// Each test gets a fresh fixture, and with it an empty program folder and an empty message list.
class FormBaseTest : public testing::Test {
 protected:
  void SetUp() override { setProgramFolder(dir_.path()); }
  // Runs before dir_ is destroyed, so the program folder stops pointing at the directory before it
  // is removed.
  void TearDown() override { setProgramFolder(QString()); }

  FormEnvironment environment(bool localit) {
    // The sink captures the fixture, so a window built with it must not outlive the test; the
    // windows here are locals of the test body.
    return {localit, [this](const QString& text) { messages_ << text; }};
  }
  QString languageFile() const { return dir_.filePath(QStringLiteral("lang/zoveda_lang_manufacturerform.lng")); }
  // A file that cannot be opened reads as empty bytes, so a missing file fails a comparison with
  // expected text.
  QByteArray read() const {
    QFile f(languageFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The lang folder does not exist in a fresh directory and is made first. The bytes are written
  // untouched, which lets a test store broken UTF-8. The file is closed on return, before a window
  // reads it.
  void write(const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(languageFile()).absolutePath()));
    QFile f(languageFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  QTemporaryDir dir_;
  QStringList messages_;
};

// Full round trip: a window with translation off writes the template, two of its lines are edited,
// a second window picks the edits up, and a third with translation off ignores them.
TEST_F(FormBaseTest, TemplateEditedAndAppliedAtCreation) {
  {
    Tf_proizv design(environment(false));
    // The object name is the class name without its namespace and leading T.
    EXPECT_EQ(design.objectName(), QStringLiteral("f_proizv"));
    ASSERT_EQ(design.writeLanguageTemplate().status, LanguageStatus::Done);
  }
  const QByteArray written = read();
  // One line for the title, then the components from last to first. SaveDialog1 takes two equal
  // lines, and ComboBox1 an empty one, so nine components give ten lines after the title.
  EXPECT_EQ(written, QByteArray("Производители\r\n"
                                "CSV|*.csv/Сохранить список\r\n"
                                "CSV|*.csv/Сохранить список\r\n"
                                "Удалить производителя\r\n"
                                "|Код|Имя|\r\n"
                                "\r\n"
                                "OK|Сохранить\r\n"
                                "Удаленные\r\n"
                                "Отбор\r\n"
                                "Наименование производителя|Как в документах\r\n"
                                "Наименование:\r\n"));

  QByteArray edited = written;
  // The text before the first bar is the caption and all the rest is the hint: "Записать", then
  // "Сохранить запись|F2". The tooltip then stops at the hint's own first bar. Each edit replaces
  // one line with one line, so the other lines keep their places.
  edited.replace("OK|Сохранить\r\n", "Записать|Сохранить запись|F2\r\n");
  // For a grid the first field is the hint, empty in the design, and the column titles follow it.
  edited.replace("|Код|Имя|\r\n", "Список|Код производителя|Наименование|\r\n");
  write(edited);

  Tf_proizv translated(environment(true));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(translated.Button1->text(), QStringLiteral("Записать"));
  EXPECT_EQ(translated.Button1->hint(), QStringLiteral("Сохранить запись|F2"));
  EXPECT_EQ(translated.Button1->toolTip(), QStringLiteral("Сохранить запись"));
  // This model has two columns and no header texts of its own, so the title read below must come
  // from the grid.
  QStandardItemModel model(0, 2);
  translated.DBGrid1->setModel(&model);
  EXPECT_EQ(translated.DBGrid1->horizontalHeader()->model()->headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("Наименование"));
  EXPECT_EQ(translated.DBGrid1->toolTip(), QStringLiteral("Список"));
  // Untouched lines give back the design texts.
  EXPECT_EQ(translated.windowTitle(), QStringLiteral("Производители"));
  EXPECT_EQ(translated.Edit2->toolTip(), QStringLiteral("Наименование производителя"));
  EXPECT_EQ(translated.CheckBox1->text(), QStringLiteral("Удаленные"));
  EXPECT_EQ(translated.SaveDialog1->filter(), QStringLiteral("CSV|*.csv"));
  // The items are not in the file, where this component's line is empty, and an empty line leaves
  // them as designed.
  EXPECT_EQ(translated.ComboBox1->items(), QStringList({QStringLiteral("Все"), QStringLiteral("Свои")}));

  // Switch off: the design texts, whatever the file says.
  Tf_proizv plain(environment(false));
  EXPECT_EQ(plain.Button1->text(), QStringLiteral("OK"));
  EXPECT_EQ(plain.DBGrid1->columnTitles(), QStringList({QStringLiteral("Код"), QStringLiteral("Имя")}));
  // An existing file is never rewritten.
  EXPECT_EQ(plain.writeLanguageTemplate().status, LanguageStatus::Skipped);
  // Compared with the edited bytes, so even a rewrite with the design texts would be noticed.
  EXPECT_EQ(read(), edited);
}

TEST_F(FormBaseTest, DamagedFileShowsItsMessageAndKeepsWhatWasApplied) {
  // The third line is not valid UTF-8: 0xC3 opens a two-byte sequence and 0x28 cannot continue it.
  // It falls on the second of SaveDialog1's two lines, so the title and the first dialog line are
  // good.
  write(QByteArray("Изготовители\r\nCSV|*.csv/Сохранить\r\n\xC3\x28\r\n"));
  Tf_proizv window(environment(true));
  EXPECT_EQ(messages_, QStringList{QStringLiteral(
                           "File zoveda_lang_manufacturerform.lng is corrupt.For start width default lang remove this "
                           "file from home-folder Derado7RE")});
  // Lines are applied as they are read and not rolled back: the title and the dialog caption
  // before the bad line stay translated, while Button1, whose line would come later, keeps its
  // design text.
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Изготовители"));
  EXPECT_EQ(window.SaveDialog1->title(), QStringLiteral("Сохранить"));
  EXPECT_EQ(window.Button1->text(), QStringLiteral("OK"));
}

TEST_F(FormBaseTest, ComponentsAreFoundByNameInDesignOrder) {
  Tf_proizv window(environment(false));
  const QStringList names = {"Label1",    "Edit2",   "GroupBox1", "CheckBox1",  "Button1",
                             "ComboBox1", "DBGrid1", "MenuItem1", "SaveDialog1"};
  ASSERT_EQ(window.componentCount(), names.size());
  for (int i = 0; i < window.componentCount(); ++i) EXPECT_EQ(window.componentName(i), names[i]);
  EXPECT_EQ(window.component<TEdit>(u"Edit2"), window.Edit2);
  // A name that exists but belongs to another type gives null, just as an unknown name does.
  EXPECT_EQ(window.component<TLabel>(u"Edit2"), nullptr);
  EXPECT_EQ(window.component<TEdit>(u"Edit3"), nullptr);
  // A save dialog is an open dialog.
  EXPECT_EQ(window.component<TOpenDialog>(u"SaveDialog1"), window.SaveDialog1);
  // Indexes start at zero, so 8 is the last of the nine components.
  EXPECT_EQ(window.componentType(8), ComponentType::SaveDialog);
  EXPECT_EQ(window.CheckBox1->parentWidget(), window.GroupBox1);
  EXPECT_EQ(window.MenuItem1->parent(), &window);
}

TEST_F(FormBaseTest, TabFollowsTheDeclaration) {
  Tf_proizv window(environment(false), /*scrambleTabOrder=*/true);
  window.show();
  window.activateWindow();
  // Keyboard focus exists only in an active window; without the wait focusWidget() could still be
  // null.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.Edit2->setFocus();
  // Label1 and GroupBox1 are absent because they take no Tab focus; the check box inside the group
  // comes in its declared place.
  const QList<QWidget*> expected = {window.CheckBox1, window.Button1, window.ComboBox1, window.DBGrid1};
  for (QWidget* next : expected) {
    // The key goes to whichever widget has the focus now, so each step starts where the last one
    // ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString() << " expected, got "
                                                 << QApplication::focusWidget()->objectName().toStdString();
  }
}

TEST_F(FormBaseTest, ModalShowReturnsTheResultOrZeroForTheCloseBox) {
  Tf_proizv window(environment(false));
  // Queued before showModal, which blocks; the timer fires inside its loop.
  QTimer::singleShot(0, &window, [&window] { window.closeModal(6); });
  EXPECT_EQ(window.showModal(), 6);
  EXPECT_FALSE(window.isVisible());
  QTimer::singleShot(0, &window, [&window] {
    EXPECT_TRUE(window.isShownModal());
    window.close();
  });
  // The same window is shown again, so 0 also proves that the 6 of the first showing is not kept.
  EXPECT_EQ(window.showModal(), 0);
  EXPECT_FALSE(window.isShownModal());
}

TEST_F(FormBaseTest, ClosedIsSentOnceAfterTheWindowsOwnCloseWork) {
  formtest::ClosingWindow window(environment(false));
  QStringList log;
  window.log = &log;
  QObject::connect(&window, &FormBase::closed, [&log] { log << QStringLiteral("closed"); });
  window.show();
  EXPECT_TRUE(window.close());
  // The whole list is compared, so a second "closed" would fail as well as a wrong order.
  EXPECT_EQ(log, (QStringList{QStringLiteral("own work"), QStringLiteral("closed")}));
  EXPECT_FALSE(window.isVisible());
}

TEST_F(FormBaseTest, SayGoesToTheHookWhenSetElseToTheWindowsSink) {
  formtest::ClosingWindow window(environment(false));
  QStringList hooked;
  window.say([&hooked](const QString& text) { hooked << text; }, QStringLiteral("в крючок"));
  // An empty sink counts as no hook, and the text goes to the sink given with the environment. The
  // two lists are checked in full, so neither message may reach both places.
  window.say(MessageSink(), QStringLiteral("в окно"));
  EXPECT_EQ(hooked, QStringList{QStringLiteral("в крючок")});
  EXPECT_EQ(messages_, QStringList{QStringLiteral("в окно")});
}

TEST(Components, TooltipIsTheHintBeforeItsFirstBar) {
  TEdit edit;
  TButton button;
  TComboBox combo;
  TMenuItem item;
  // The tooltip is cut at the first bar while hint() gives back the whole text; a hint without a
  // bar is its own tooltip.
  const auto check = [](auto& component) {
    component.setHint(QStringLiteral("Коротко|длинно|еще"));
    EXPECT_EQ(component.toolTip(), QStringLiteral("Коротко"));
    EXPECT_EQ(component.hint(), QStringLiteral("Коротко|длинно|еще"));
    component.setHint(QStringLiteral("без черты"));
    EXPECT_EQ(component.toolTip(), QStringLiteral("без черты"));
  };
  check(edit);
  check(button);
  check(combo);
  check(item);
}

TEST(Components, RadioGroupKeepsItsItemsAndChoice) {
  // No item is chosen at the start, and -1 stands for that.
  TRadioGroup group(QStringLiteral("Вид"), {QStringLiteral("Все"), QStringLiteral("Приход"), QStringLiteral("Расход")});
  EXPECT_EQ(group.itemIndex(), -1);
  group.setItemIndex(2);
  EXPECT_EQ(group.itemIndex(), 2);
  ComponentTexts texts = group.texts();
  texts.items = {QStringLiteral("All"), QStringLiteral("In"), QStringLiteral("Out")};
  // New captions of the same number must not disturb the choice: index 2 stays chosen while its
  // text changes from "Расход" to "Out".
  group.setTexts(texts);
  EXPECT_EQ(group.items(), QStringList({QStringLiteral("All"), QStringLiteral("In"), QStringLiteral("Out")}));
  EXPECT_EQ(group.itemIndex(), 2);
  // Worth its own check because Qt does not let the checked button of an exclusive group simply be
  // unchecked.
  group.setItemIndex(-1);
  EXPECT_EQ(group.itemIndex(), -1);
}

TEST(Components, ComboBoxSetItemsReplacesTheList) {
  TComboBox combo({QStringLiteral("Старый")});
  combo.setItems({QStringLiteral("Иванов"), QStringLiteral("Петров")});
  combo.setItems({QStringLiteral("Сидоров")});
  EXPECT_EQ(combo.items(), QStringList{QStringLiteral("Сидоров")});
  // The earlier current text went with its list, and the first new line became current.
  EXPECT_EQ(combo.currentText(), QStringLiteral("Сидоров"));
}

TEST(Components, CheckListBoxChecksAndGivesTheCheckedKeys) {
  // A line's key is its leading number, and spaces before it are skipped, so " 7 Молоко" has key
  // 7.
  TCheckListBox list({QStringLiteral("12 Хлеб"), QStringLiteral(" 7 Молоко")});
  list.setAllChecked(true);
  list.appendItems({QStringLiteral("30 Сыр"), QStringLiteral("4 Чай")});
  EXPECT_EQ(list.count(), 4);
  // Appended lines come unchecked; those there keep their marks.
  EXPECT_EQ(list.checkedKeys(), (std::vector<int>{12, 7}));
  list.setChecked(0, false);
  list.setChecked(3, true);
  // Keys come in line order, not sorted: with the first line unchecked and the fourth checked, the
  // result is 7, then 4.
  EXPECT_EQ(list.checkedKeys(), (std::vector<int>{7, 4}));
  list.setAllChecked(false);
  EXPECT_TRUE(list.checkedKeys().empty());
  list.setItems({QStringLiteral("5 Соль")});
  EXPECT_EQ(list.count(), 1);
  // The marks do not pass from the old lines to new ones at the same place.
  EXPECT_FALSE(list.checked(0));
}

TEST(Components, CheckListBoxSelectsTheFirstLineThatMatches) {
  TCheckListBox list({QStringLiteral("1 Хлеб"), QStringLiteral("2 Молоко"), QStringLiteral("3 Молоко топленое")});
  const auto containing = [](const QString& part) {
    return [part](const QString& line) { return line.contains(part); };
  };
  // Both the second and the third line contain the word; the search stops at the earlier one, row
  // 1.
  EXPECT_TRUE(list.selectFirst(containing(QStringLiteral("Молоко"))));
  EXPECT_EQ(list.currentRow(), 1);
  // Nothing found: the current line stays.
  EXPECT_FALSE(list.selectFirst(containing(QStringLiteral("Сыр"))));
  EXPECT_EQ(list.currentRow(), 1);
  EXPECT_TRUE(list.selectFirst(containing(QStringLiteral("топл"))));
  EXPECT_EQ(list.currentRow(), 2);
}

// The program's filter joins captions and masks with bars, with semicolons between the masks of
// one caption; Qt wants "caption (masks)" with spaces between masks and ";;" between entries.
struct FilterCase {
  const char* filter;
  const char* qt;
};
// The quotes keep the empty filter visible in a failure message.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << '"' << c.filter << '"'; }

class ComponentsFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(ComponentsFilter, DialogFilterBecomesQtFilter) {
  EXPECT_EQ(qtFileFilter(QString::fromUtf8(GetParam().filter)), QString::fromUtf8(GetParam().qt));
}

// The last case has no bar, and its single text serves as both caption and mask.
INSTANTIATE_TEST_SUITE_P(Components, ComponentsFilter,
                         testing::Values(FilterCase{"", ""}, FilterCase{"CSV|*.csv", "CSV (*.csv)"},
                                         FilterCase{"Текст|*.txt;*.csv|Все|*.*", "Текст (*.txt *.csv);;Все (*.*)"},
                                         FilterCase{"*.lrf", "*.lrf (*.lrf)"}));

TEST(Components, SaveDialogIsSetUpForSaving) {
  TSaveDialog save(QStringLiteral("CSV|*.csv"), QStringLiteral("Сохранить"));
  save.setInitialDir(QDir::tempPath());
  const auto dialog = save.makeDialog(nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Сохранить"));
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("CSV (*.csv)")});
  // A name typed without its extension gets the filter's.
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("csv"));
  TOpenDialog open(QStringLiteral("CSV|*.csv"));
  EXPECT_EQ(open.makeDialog(nullptr)->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(open.makeDialog(nullptr)->defaultSuffix(), QString());
  // A suffix is taken only from a plain "*.ext" mask: "*" names no extension, and "sp*.csv"
  // restricts the name as well, so both leave it empty.
  EXPECT_EQ(TSaveDialog(QStringLiteral("Все|*")).makeDialog(nullptr)->defaultSuffix(), QString());
  EXPECT_EQ(TSaveDialog(QStringLiteral("Обмен|sp*.csv")).makeDialog(nullptr)->defaultSuffix(), QString());
}

// A dialog whose setting names only a Windows drive (the default "c:\\" of
// the exchange, archive and Z-report folders) opens in the folder the program
// uses for it, never at the file system's root.
TEST(Components, DialogOpensInTheFolderTheProgramUsesForItsSetting) {
  QTemporaryDir home;
  setProgramFolder(home.path());
  // Only obmen is made here. The archive folder is left out on purpose, so its presence at the end
  // shows that the program's own code created it.
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("obmen")));
  const QString archive = home.path() + QStringLiteral("/archive");
  struct Case {
    QString stored;
    QString opens;
  } cases[] = {{QStringLiteral("c:\\"), archive},
               {QStringLiteral("D:"), archive},
               {QStringLiteral("e:/"), archive},
               {QStringLiteral("obmen\\"), home.path() + QStringLiteral("/obmen")},
               {home.path() + QStringLiteral("/obmen"), home.path() + QStringLiteral("/obmen")}};
  for (const Case& c : cases) {
    TOpenDialog dialog;
    dialog.setInitialDir(c.stored);
    // Both sides are canonical, so a temporary directory reached through a link still compares
    // equal.
    const QString opened = dialog.makeDialog(nullptr)->directory().canonicalPath();
    EXPECT_EQ(opened, QDir(c.opens).canonicalPath()) << c.stored.toStdString();
    EXPECT_EQ(dialog.initialDir(), c.stored);  // the setting's text stays as typed
  }
  // A missing folder has an empty canonical path, and two empty paths would compare equal above,
  // so the folder's existence is checked separately.
  EXPECT_TRUE(QFileInfo(archive).isDir());
  // This test does not use the fixture, so it resets the program folder itself before its
  // directory is removed.
  setProgramFolder(QString());
}

}  // namespace

#include "form_base_test.moc"
#include "support/qt_printers.h"
