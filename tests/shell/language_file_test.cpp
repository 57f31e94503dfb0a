/*
 * Checks two operations that mirror each other: writing a window's texts out as a template, and
 * applying such a file back onto a window. A fake window holds plain records in place of controls,
 * and a window row says which kinds take lines and what becomes of the caption. Lines carry no
 * keys, so position alone ties them to components: caption first, then the kinds from last to
 * first, and the components within a kind from last to first. Later tests cover damaged files, the
 * table of window rows, the kind list parser and the writing of missing templates.
 */
#include "shell/language_file.h"

#include "shell/program_folder.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <ostream>
#include <vector>

using shell::CaptionLine;
using shell::ComponentTexts;
using shell::ComponentType;
using shell::KindList;
using shell::LanguageStatus;
using shell::LanguageWindow;
using shell::TemplateMode;

namespace shell {
// GoogleTest finds this by argument-dependent lookup, so it must stand in the namespace of
// ComponentTexts; in the unnamed namespace below it would not be found and a failed comparison
// would print raw bytes.
void PrintTo(const ComponentTexts& t, std::ostream* os) {
  *os << "{caption \"" << t.caption.toStdString() << "\" hint \"" << t.hint.toStdString() << "\" filter \""
      << t.filter.toStdString() << "\" title \"" << t.title.toStdString() << "\" items \""
      << t.items.join(u'|').toStdString() << "\"}";
}
}  // namespace shell

namespace {

// The position in the window's vector serves as the component index, and the name is what a grid
// filter such as DG[DBGrid2] is compared with.
struct FakeComponent {
  ComponentType type;
  QString name;
  ComponentTexts texts;
};

// A window without a screen: a list of components and a caption.
class FakeWindow : public shell::LanguageTarget {
 public:
  QString caption;
  std::vector<FakeComponent> components;

  int componentCount() const override { return static_cast<int>(components.size()); }
  // The index goes straight into the vector without a bounds check, so callers must stay within 0
  // and componentCount() - 1.
  ComponentType componentType(int i) const override { return components[i].type; }
  QString componentName(int i) const override { return components[i].name; }
  ComponentTexts componentTexts(int i) const override { return components[i].texts; }
  // Replaces all the texts at once, so the caller must pass back the fields it does not mean to
  // change. The number of items must stay as it was: a combo box of three items gets three back
  // even when its line holds one piece.
  void setComponentTexts(int i, const ComponentTexts& texts) override {
    EXPECT_EQ(texts.items.size(), components[i].texts.items.size()) << "a line changed the number of items";
    components[i].texts = texts;
  }
  QString windowCaption() const override { return caption; }
  void setWindowCaption(const QString& text) override { caption = text; }

  // Looks a component up by its exact name and takes the first match. An unknown name fails the
  // test but still returns a usable value, so the remaining checks run.
  const ComponentTexts& texts(const char* name) const {
    for (const FakeComponent& c : components)
      if (c.name == QLatin1StringView(name)) return c.texts;
    ADD_FAILURE() << "no component " << name;
    // Static because a reference to it is returned and must outlive the call.
    static const ComponentTexts none;
    return none;
  }
};

QString u8(const char* text) { return QString::fromUtf8(text); }

// Leaves filter and title empty; dialog() below is the counterpart that fills those two and leaves
// caption, hint and items empty.
ComponentTexts texts(const char* caption, const char* hint, std::initializer_list<const char*> items = {}) {
  ComponentTexts t;
  t.caption = u8(caption);
  t.hint = u8(hint);
  for (const char* item : items) t.items << u8(item);
  return t;
}

ComponentTexts dialog(const char* filter, const char* title) {
  ComponentTexts t;
  t.filter = u8(filter);
  t.title = u8(title);
  return t;
}

// One component of each class, in design order.
FakeWindow everyKind() {
  FakeWindow w;
  w.caption = u8("Окно");
  // The order is part of the expected results, since lines run from last to first. The round-trip
  // test also reaches for the radio group at index 10 and the panel at the back, so a new
  // component placed before them means changing that test. Two grids make both the name filter and
  // the reversed order visible, and the panel of type Other takes no line.
  w.components = {
      {ComponentType::Edit, "Edit1", texts("", "e-hint")},
      {ComponentType::DataEdit, "DBEdit1", texts("", "de-hint")},
      {ComponentType::CheckListBox, "CheckListBox1", texts("", "cl-hint")},
      {ComponentType::Label, "Label1", texts("Склад:", "")},
      {ComponentType::GroupBox, "GroupBox1", texts("Группа", "")},
      {ComponentType::CheckBox, "CheckBox1", texts("Печать", "")},
      {ComponentType::Button, "Button1", texts("OK", "ok-hint")},
      {ComponentType::SpeedButton, "SpeedButton1", texts("Провести", "sb-hint")},
      {ComponentType::BitButton, "BitBtn1", texts("Bit", "bb-hint")},
      {ComponentType::ComboBox, "ComboBox1", texts("", "cb-hint", {"a", "b"})},
      {ComponentType::RadioGroup, "RadioGroup1", texts("Вид", "rg-hint", {"x", "y", "z"})},
      {ComponentType::OpenDialog, "OpenDialog1", dialog("Text|*.txt", "Open")},
      {ComponentType::SaveDialog, "SaveDialog1", dialog("CSV|*.csv", "Save")},
      {ComponentType::MenuItem, "MenuItem1", texts("Файл", "")},
      {ComponentType::DataGrid, "DBGrid1", texts("", "g1", {"Код", "Имя"})},
      {ComponentType::DataGrid, "DBGrid2", texts("", "g2", {"Сумма"})},
      {ComponentType::Other, "Panel1", texts("Панель", "")},
  };
  return w;
}

// Builds a row that is not in the real table. Its stem, testform, gives the file name
// zoveda_lang_testform.lng expected in the failure messages.
LanguageWindow window(const char* kinds, TemplateMode mode = TemplateMode::Yes,
                      CaptionLine caption = CaptionLine::Applied,
                      shell::LanguageFailure failure = shell::LanguageFailure::F1) {
  const auto list = KindList::parse(u8(kinds));
  // A mistyped kind list fails here, and value_or() below then supplies an empty list, so the
  // optional is not read while it holds nothing.
  EXPECT_TRUE(list.has_value()) << kinds;
  return {QStringLiteral("testform"),
          QStringLiteral("Tf_test"),
          QStringLiteral("f_test"),
          list.value_or(KindList{}),
          caption,
          failure,
          mode,
          QString()};
}

// Ends the last line with CR LF too, as the template writer does. An empty string becomes a bare
// line end, which stands for an empty text and not for a missing line.
QByteArray crlf(const std::vector<const char*>& lines) {
  QByteArray bytes;
  for (const char* line : lines) bytes += QByteArray(line) + "\r\n";
  return bytes;
}

// ---- the template: exact bytes -------------------------------------------

struct TemplateCase {
  const char* name;
  const char* kinds;
  TemplateMode mode;
  CaptionLine caption;
  // Expected lines in file order, without their line ends; the first is the window caption unless
  // the caption line is Absent.
  std::vector<const char*> lines;
};
// Prints the case name in place of a byte dump of the structure.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

class LanguageTemplate : public testing::TestWithParam<TemplateCase> {};

// Compares the whole byte array, so a wrong separator, a missing closing bar or a changed order
// fails as well as a wrong text.
TEST_P(LanguageTemplate, WritesLinesLastToFirstInKindOrder) {
  const TemplateCase& c = GetParam();
  EXPECT_EQ(shell::languageTemplateText(everyKind(), window(c.kinds, c.mode, c.caption)), crlf(c.lines));
}

// In EveryKind the save dialog's line stands twice: kinds run backwards, so SD writes it first,
// and OD then matches both dialogs and writes the save dialog again before the open dialog. Plain
// C writes just the hint of a combo box, while C+ adds its items with a bar after each; mode
// YesLong makes plain C write the long form too. DG without names takes both grids, and
// DG[dbgrid1] finds DBGrid1 despite the case.
INSTANTIATE_TEST_SUITE_P(
    Language, LanguageTemplate,
    testing::Values(
        TemplateCase{"EveryKind",
                     "CL E DE L GB B SB BB X C RG OD SD M DG[DBGrid2]",
                     TemplateMode::Yes,
                     CaptionLine::Applied,
                     {"Окно", "g2|Сумма|", "Файл", "CSV|*.csv/Save", "CSV|*.csv/Save", "Text|*.txt/Open",
                      "rg-hint|x|y|z|", "cb-hint", "Bit|bb-hint", "Провести|sb-hint", "OK|ok-hint", "Печать", "Группа",
                      "Склад:", "cl-hint", "de-hint", "e-hint"}},
        TemplateCase{"LongComboAndEveryGrid",
                     "C+ DG",
                     TemplateMode::Yes,
                     CaptionLine::Applied,
                     {"Окно", "g2|Сумма|", "g1|Код|Имя|", "cb-hint|a|b|"}},
        TemplateCase{"ShortComboWrittenLongAndGridNameIgnoresCase",
                     "C DG[dbgrid1]",
                     TemplateMode::YesLong,
                     CaptionLine::Applied,
                     {"Окно", "g1|Код|Имя|", "cb-hint|a|b|"}},
        TemplateCase{
            "MainWindowHasNoCaptionLine", "SD M", TemplateMode::Yes, CaptionLine::Absent, {"Файл", "CSV|*.csv/Save"}},
        TemplateCase{"SaveDialogIsAnOpenDialog",
                     "OD",
                     TemplateMode::Yes,
                     CaptionLine::Absent,
                     {"CSV|*.csv/Save", "Text|*.txt/Open"}},
        TemplateCase{"RadioGroupBitButtonDataEditAreOtherKinds",
                     "E B GB",
                     TemplateMode::Yes,
                     CaptionLine::Applied,
                     {"Окно", "OK|ok-hint", "Группа", "e-hint"}}));

// A line break inside a text has to go, or the rest of that text would become the line of the next
// component and shift all that follow. CR LF turns into one space, not two, and so does a single
// LF.
TEST(LanguageTemplateFile, IsUtf8WithoutMarkAndKeepsOneTextOnOneLine) {
  FakeWindow w;
  w.caption = u8("Приход");
  w.components = {{ComponentType::Label, "Label1", texts("Итого\r\nк оплате", "")},
                  {ComponentType::Label, "Label2", texts("две\nстроки", "")}};
  const QByteArray bytes = shell::languageTemplateText(w, window("L"));
  EXPECT_EQ(bytes, crlf({"Приход", "две строки", "Итого к оплате"}));
  // These three bytes are the UTF-8 byte order mark. The writer leaves it out, although the reader
  // accepts it, as the MarkInFront case shows.
  EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

// ---- applying ------------------------------------------------------------

class LanguageApply : public testing::Test {
 protected:
  // Replaces a file of the same name. The QFile closes when the function returns, so the bytes are
  // written out before the path is used.
  QString file(const QByteArray& bytes, const char* name = "zoveda_lang_testform.lng") {
    const QString path = dir_.filePath(QString::fromUtf8(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  // Creates the file and applies it in one step, so it cannot serve for a missing file or a
  // folder; those tests call applyLanguageFile() with a path of their own.
  shell::LanguageResult apply(FakeWindow& w, const LanguageWindow& lw, const QByteArray& bytes) {
    return shell::applyLanguageFile(w, lw, file(bytes));
  }

  // Each test gets a fresh folder, removed with the fixture, so a file left by one test cannot
  // make the template writer skip in another.
  QTemporaryDir dir_;
};

// Takes C+ and DG without names because the short forms would leave out combo items or a grid, and
// those texts could not come back. The lang folder does not exist beforehand; the writer has to
// create it.
TEST_F(LanguageApply, TemplateReadBackRestoresEveryText) {
  const FakeWindow design = everyKind();
  const LanguageWindow lw = window("CL E DE L GB B SB BB X C+ RG OD SD M DG");
  const QString path = dir_.filePath(QStringLiteral("lang/zoveda_lang_testform.lng"));
  ASSERT_EQ(shell::writeLanguageTemplate(design, lw, path).status, LanguageStatus::Done);

  FakeWindow blank = everyKind();
  blank.caption.clear();
  for (FakeComponent& c : blank.components) {
    const qsizetype items = c.texts.items.size();
    c.texts = ComponentTexts{};
    // Keeps as many empty items as the design has, because applying a line fills existing items
    // and does not add new ones.
    for (qsizetype i = 0; i < items; ++i) c.texts.items << QString();
  }
  // No line carries a radio group's caption (it is no group box) or a panel.
  blank.components[10].texts.caption = design.components[10].texts.caption;
  blank.components.back().texts = design.components.back().texts;
  ASSERT_EQ(shell::applyLanguageFile(blank, lw, path).status, LanguageStatus::Done);
  EXPECT_EQ(blank.caption, design.caption);
  // Compares by index, as both windows come from everyKind() in the same order.
  for (size_t i = 0; i < design.components.size(); ++i)
    EXPECT_EQ(blank.components[i].texts, design.components[i].texts) << design.components[i].name.toStdString();
}

// Skipped covers two situations: the row's mode writes no template of its own, or a file already
// stands at the path. The second half uses content that is no valid template for the window, to
// show that existence alone decides.
TEST_F(LanguageApply, TemplateWriterNeverOverwritesAndSkipsWindowsWithoutTemplate) {
  const FakeWindow w = everyKind();
  const QString path = dir_.filePath(QStringLiteral("zoveda_lang_testform.lng"));
  for (TemplateMode mode : {TemplateMode::Shared, TemplateMode::No})
    EXPECT_EQ(shell::writeLanguageTemplate(w, window("L", mode), path).status, LanguageStatus::Skipped);
  // The status alone would not reveal an empty file created before the mode was checked.
  EXPECT_FALSE(QFile::exists(path));

  file("edited\r\n");
  EXPECT_EQ(shell::writeLanguageTemplate(w, window("L"), path).status, LanguageStatus::Skipped);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("edited\r\n"));
}

TEST_F(LanguageApply, TemplateThatCannotBeWrittenFailsWithItsName) {
  file("x");  // a file where the folder should be
  const QString path = dir_.filePath(QStringLiteral("zoveda_lang_testform.lng/lang/zoveda_lang_x.lng"));
  // The path runs through a regular file, so the folder for the template cannot be made. This has
  // to be Failed and not Skipped, since no template exists afterwards.
  const auto result = shell::writeLanguageTemplate(everyKind(), window("L"), path);
  EXPECT_EQ(result.status, LanguageStatus::Failed);
  EXPECT_TRUE(result.message.contains(QStringLiteral("zoveda_lang_x.lng")));
}

// A template cut short by a full disk would stand as the operator's file and
// never be written again: none is left, nothing beside it, and the message
// names the file and the full disk.
TEST(LanguageTemplate, AFullDiskLeavesNoTemplateAndSaysSo) {
  testsupport::SmallDisk disk;
  DERADO7RE_NEED_SMALL_DISK(disk);
  const QString path = disk.file(QStringLiteral("zoveda_lang_testform.lng"));
  disk.fill();
  const auto result = shell::writeLanguageTemplate(everyKind(), window("L"), path);
  EXPECT_EQ(result.status, LanguageStatus::Failed);
  EXPECT_TRUE(result.message.contains(path)) << result.message.toStdString();
  EXPECT_TRUE(result.message.contains(QStringLiteral("недостаточно места на диске"))) << result.message.toStdString();
  // The listing must be empty, which rules out both a partial template and a temporary file beside
  // it.
  EXPECT_EQ(disk.entries(), QStringList());
  disk.release();
  // The same call succeeds once there is room. A partial file left at the path would make the
  // writer answer Skipped here.
  ASSERT_EQ(shell::writeLanguageTemplate(everyKind(), window("L"), path).status, LanguageStatus::Done);
  EXPECT_EQ(disk.read(QStringLiteral("zoveda_lang_testform.lng")),
            shell::languageTemplateText(everyKind(), window("L")));
}

struct LineCase {
  const char* name;
  const char* kinds;
  // The state before the line is applied. Its texts differ from those in the line, so a value left
  // alone can be told from one that was replaced.
  FakeComponent component;
  const char* line;
  // All fields after the line is applied, including those the line empties or must not touch.
  ComponentTexts expected;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes in through WithParamInterface because LanguageApply already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class LanguageLine : public LanguageApply, public testing::WithParamInterface<LineCase> {};

TEST_P(LanguageLine, SplitsAsItsKindSays) {
  const LineCase& c = GetParam();
  FakeWindow w;
  w.components = {c.component};
  // The default row reads a caption line first, so the line under test must come second. When the
  // grid filter matches nothing, that line stays unread and the result is still Done.
  ASSERT_EQ(apply(w, window(c.kinds), crlf({"Окно", c.line})).status, LanguageStatus::Done);
  EXPECT_EQ(w.caption, u8("Окно"));
  const ComponentTexts& got = w.components[0].texts;
  EXPECT_EQ(got.caption, c.expected.caption);
  EXPECT_EQ(got.hint, c.expected.hint);
  EXPECT_EQ(got.filter, c.expected.filter);
  EXPECT_EQ(got.title, c.expected.title);
  EXPECT_EQ(got.items, c.expected.items);
}

// The hint "design" appears in none of the lines below, so finding it afterwards proves that the
// component was not touched.
const FakeComponent kButton{ComponentType::Button, "Button1", texts("OK", "design")};
const FakeComponent kOpen{ComponentType::OpenDialog, "OpenDialog1", dialog("All|*", "Open")};
const FakeComponent kCombo{ComponentType::ComboBox, "ComboBox1", texts("", "design", {"a", "b", "c"})};
const FakeComponent kRadio{ComponentType::RadioGroup, "RadioGroup1", texts("Вид", "design", {"a", "b"})};
const FakeComponent kGrid{ComponentType::DataGrid, "DBGrid1", texts("", "design", {"A", "B"})};

// A button splits at the first bar and the rest is the hint, bars included; without a bar the
// whole line is the hint and the caption becomes empty. A dialog splits at the slash, so its
// filter may hold bars. In the long forms a piece counts when a bar closes it: "h|x|tail" gives
// hint "h" and item "x", drops "tail" and empties the other two items. Surplus pieces are dropped,
// and "only", having no bar, empties the hint and all the items.
INSTANTIATE_TEST_SUITE_P(
    Language, LanguageLine,
    testing::Values(
        LineCase{"ButtonWithoutBar", "B", kButton, "Провести", texts("", "Провести")},
        LineCase{"ButtonHintHoldsBars", "B", kButton, "Провести|Провести документ|F9|",
                 texts("Провести", "Провести документ|F9|")},
        LineCase{"DialogFilterHoldsBar", "OD", kOpen, "Текст|*.txt;*.csv/Открыть файл",
                 dialog("Текст|*.txt;*.csv", "Открыть файл")},
        LineCase{"DialogWithoutSlash", "OD", kOpen, "Открыть", dialog("", "Открыть")},
        LineCase{"ComboShortTakesWholeLine", "C", kCombo, "h|x|y|", texts("", "h|x|y|", {"a", "b", "c"})},
        LineCase{"ComboLongFewerPieces", "C+", kCombo, "h|x|tail", texts("", "h", {"x", "", ""})},
        LineCase{"ComboLongMorePieces", "C+", kCombo, "h|x|y|z|w|v|", texts("", "h", {"x", "y", "z"})},
        LineCase{"ComboLongWithoutBar", "C+", kCombo, "only", texts("", "", {"", "", ""})},
        LineCase{"RadioGroupItemsKeepCaption", "RG", kRadio, "h|один|два|", texts("Вид", "h", {"один", "два"})},
        LineCase{"GridTitles", "DG", kGrid, "h|Код|Наименование|Лишний|", texts("", "h", {"Код", "Наименование"})},
        LineCase{"GridOfAnotherNameTakesNoLine", "DG[DBGrid2]", kGrid, "h|X|Y|", texts("", "design", {"A", "B"})},
        LineCase{"EmptyLineEmptiesText", "B", kButton, "", texts("", "")}));

struct EndingCase {
  const char* name;
  QByteArray bytes;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class LanguageLineEnds : public LanguageApply, public testing::WithParamInterface<EndingCase> {};

TEST_P(LanguageLineEnds, ReadsEveryLineEnd) {
  FakeWindow w;
  // The starting captions "1" and "2" appear in no file, so a label that received no line would be
  // noticed.
  w.components = {{ComponentType::Label, "Label1", texts("1", "")}, {ComponentType::Label, "Label2", texts("2", "")}};
  ASSERT_EQ(apply(w, window("L"), GetParam().bytes).status, LanguageStatus::Done);
  EXPECT_EQ(w.caption, u8("Окно"));
  // The second line belongs to Label2 and the third to Label1, because components are read from
  // last to first.
  EXPECT_EQ(w.texts("Label2").caption, u8("второй"));
  EXPECT_EQ(w.texts("Label1").caption, u8("первый"));
}

// CR LF must count as one line end; counted as two, it would put an empty line between the texts
// and empty Label2. The Lf case also has no line end after its last text, which must be read all
// the same.
INSTANTIATE_TEST_SUITE_P(
    Language, LanguageLineEnds,
    testing::Values(EndingCase{"CrLf", "Окно\r\nвторой\r\nпервый\r\n"}, EndingCase{"Lf", "Окно\nвторой\nпервый"},
                    EndingCase{"Cr", "Окно\rвторой\rпервый\r"}, EndingCase{"Mixed", "Окно\rвторой\nпервый\r\n"},
                    EndingCase{"MarkInFront", "\xEF\xBB\xBFОкно\r\nвторой\r\nпервый\r\n"},
                    EndingCase{"ExtraLinesAtEndUnread", "Окно\r\nвторой\r\nпервый\r\nлишний\r\n"}));

// The design texts L1 to L3 and the caption "design" differ from what the files hold, so the tests
// can tell applied texts from untouched ones.
FakeWindow threeLabels() {
  FakeWindow w;
  w.caption = u8("design");
  w.components = {{ComponentType::Label, "Label1", texts("L1", "")},
                  {ComponentType::Label, "Label2", texts("L2", "")},
                  {ComponentType::Label, "Label3", texts("L3", "")}};
  return w;
}

// Label3 takes the second line and Label2 the third. Label1 finds none left and becomes empty
// instead of keeping L1, and the result is still Done.
TEST_F(LanguageApply, ShortFileEmptiesOnlyTheComponentReadLast) {
  FakeWindow w = threeLabels();
  ASSERT_EQ(apply(w, window("L"), crlf({"Окно", "три", "два"})).status, LanguageStatus::Done);
  EXPECT_EQ(w.texts("Label3").caption, u8("три"));
  EXPECT_EQ(w.texts("Label2").caption, u8("два"));
  EXPECT_EQ(w.texts("Label1").caption, QString());
}

// Lines are matched by position alone, so a surplus line is not noticed: Label2 receives it,
// Label1 gets the text meant for Label2, and the last line stays unread.
TEST_F(LanguageApply, ExtraLineInTheMiddleShiftsTheRest) {
  FakeWindow w = threeLabels();
  ASSERT_EQ(apply(w, window("L"), crlf({"Окно", "три", "лишняя", "два", "один"})).status, LanguageStatus::Done);
  EXPECT_EQ(w.texts("Label3").caption, u8("три"));
  EXPECT_EQ(w.texts("Label2").caption, u8("лишняя"));
  EXPECT_EQ(w.texts("Label1").caption, u8("два"));
}

// ReadOnly still uses up the first line. If the reader did not step over it, Label3 would receive
// the caption and every label would be off by one.
TEST_F(LanguageApply, CaptionLineOfQuantityWindowIsReadButNotApplied) {
  FakeWindow w = threeLabels();
  ASSERT_EQ(
      apply(w, window("L", TemplateMode::Shared, CaptionLine::ReadOnly), crlf({"Окно", "три", "два", "один"})).status,
      LanguageStatus::Done);
  EXPECT_EQ(w.caption, u8("design"));
  EXPECT_EQ(w.texts("Label3").caption, u8("три"));
  EXPECT_EQ(w.texts("Label1").caption, u8("один"));
}

// A missing file is the ordinary case of a window without a translation, so it counts as Skipped,
// not Failed, and the design texts stay.
TEST_F(LanguageApply, MissingFileChangesNothing) {
  FakeWindow w = threeLabels();
  const auto result = shell::applyLanguageFile(w, window("L"), dir_.filePath(QStringLiteral("none.lng")));
  EXPECT_EQ(result.status, LanguageStatus::Skipped);
  EXPECT_EQ(w.caption, u8("design"));
  EXPECT_EQ(w.texts("Label1").caption, u8("L1"));
}

struct DamageCase {
  const char* name;
  QByteArray bytes;
  int appliedLabels;  // from Label3 down
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class LanguageDamage : public LanguageApply, public testing::WithParamInterface<DamageCase> {};

// Lines are applied as they are read, with no rollback: texts set before the damaged line stay,
// and the labels after it keep their design.
TEST_P(LanguageDamage, FailsWithMessageAndKeepsWhatWasApplied) {
  FakeWindow w = threeLabels();
  const auto result = apply(w, window("L"), GetParam().bytes);
  ASSERT_EQ(result.status, LanguageStatus::Failed);
  // The whole message is compared, so its wording, spelling and spacing are fixed by this test.
  // The detail is separate and needs just to name the file.
  EXPECT_EQ(result.message, u8("File zoveda_lang_testform.lng is corrupt.For start width default lang remove this file "
                               "from home-folder Derado7RE"));
  EXPECT_TRUE(result.detail.contains(QStringLiteral("zoveda_lang_testform.lng"))) << result.detail.toStdString();
  // The refused file is the operator's; the template writer leaves it be.
  const QString path = dir_.filePath(QStringLiteral("zoveda_lang_testform.lng"));
  EXPECT_EQ(shell::writeLanguageTemplate(w, window("L"), path).status, LanguageStatus::Skipped);
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // Neither the failed reading nor the template writer may alter the refused file, so its bytes
  // are compared with the original ones.
  EXPECT_EQ(kept.readAll(), GetParam().bytes);
  // Listed in the order in which labels are read, so the first appliedLabels entries are the
  // changed ones.
  const char* names[] = {"Label3", "Label2", "Label1"};
  const char* designs[] = {"L3", "L2", "L1"};
  for (int i = 0; i < 3; ++i) {
    if (i < GetParam().appliedLabels)
      EXPECT_EQ(w.texts(names[i]).caption, u8("новый")) << names[i];
    else
      EXPECT_EQ(w.texts(names[i]).caption, u8(designs[i])) << names[i];
  }
}

// In InvalidUtf8 the caption and Label3 are read before the bad bytes, which makes one applied
// label; the valid line after them is not used. BinaryJunk passes its length of 3 because a plain
// C string would end at the leading zero byte. HugeLine and HugeFile are valid text refused for
// size: 100,000 characters in one line, and 5 MiB without a line end.
INSTANTIATE_TEST_SUITE_P(
    Language, LanguageDamage,
    testing::Values(DamageCase{"InvalidUtf8", QByteArray("Окно\r\nновый\r\n\xFF\xFEzz\r\nновый\r\n"), 1},
                    DamageCase{"BinaryJunk", QByteArray("Окно\r\nновый\r\nновый\r\n") + QByteArray("\x00\x01\x02", 3),
                               2},
                    DamageCase{"HugeLine", QByteArray("Окно\r\n") + QByteArray(100000, 'a') + "\r\n", 0},
                    DamageCase{"HugeFile", QByteArray(5 * 1024 * 1024, 'a'), 0}));

TEST_F(LanguageApply, FolderInPlaceOfFileFailsWithItsMessage) {
  FakeWindow w = threeLabels();
  const QString path = dir_.filePath(QStringLiteral("zoveda_lang_goodform.lng"));
  // A folder exists at the path, so this is not the missing-file case, but it cannot be read as a
  // file either.
  ASSERT_TRUE(QDir().mkpath(path));
  // Takes a row of the real table because its failure message differs: it tells the operator to
  // change the ini file, not to remove the language file.
  const LanguageWindow* goods = shell::findLanguageWindow(u"Tf_e_nom");
  ASSERT_NE(goods, nullptr);
  const auto result = shell::applyLanguageFile(w, *goods, path);
  EXPECT_EQ(result.status, LanguageStatus::Failed);
  EXPECT_EQ(
      result.message,
      u8("File zoveda_lang_goodform.lng is corrupt.For start default remove string localit=1 from file Derado7RE.ini"));
}

// ---- the window table ----------------------------------------------------

TEST(LanguageWindowTable, HoldsSixtySevenWindowsOnFiftyFourFiles) {
  const auto& table = shell::languageWindows();
  QSet<QString> stems;
  QSet<QString> classes;
  for (const LanguageWindow& w : table) {
    stems.insert(w.stem);
    // The window class is the key of findLanguageWindow(), so a second row with the same class
    // could not be told from the first.
    EXPECT_FALSE(classes.contains(w.windowClass)) << w.windowClass.toStdString();
    classes.insert(w.windowClass);
    EXPECT_FALSE(w.kinds.entries().empty()) << w.windowClass.toStdString();
    if (w.templateMode == TemplateMode::Shared) {
      // The window that writes a shared file reads the same file.
      const LanguageWindow* writer = shell::findLanguageWindow(w.templateFrom);
      ASSERT_NE(writer, nullptr) << w.windowClass.toStdString();
      EXPECT_EQ(writer->stem, w.stem);
      // The writer must have a template mode of its own. If it were Shared or No, nobody would
      // write the file that both windows read.
      EXPECT_TRUE(writer->templateMode == TemplateMode::Yes || writer->templateMode == TemplateMode::YesLong);
    }
  }
  // Fewer files than windows, because rows with the same stem read the same file.
  EXPECT_EQ(table.size(), 67u);
  EXPECT_EQ(stems.size(), 54);  // the service labels window has a file of its own
}

TEST(LanguageWindowTable, RowsAsGiven) {
  const LanguageWindow* main = shell::findLanguageWindow(u"TForm1");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->captionLine, CaptionLine::Absent);
  EXPECT_EQ(main->kinds.toString(), QStringLiteral("E DE L GB B X C OD M"));

  const LanguageWindow* goods = shell::findLanguageWindow(u"Tf_spr_nom");
  ASSERT_NE(goods, nullptr);
  EXPECT_EQ(goods->stem, QStringLiteral("nomenklform"));
  EXPECT_EQ(goods->formName, QStringLiteral("f_spr_nom"));
  EXPECT_EQ(goods->templateMode, TemplateMode::YesLong);
  // Grid names come out separated by a comma and a space, the form toString() gives them whatever
  // spacing was parsed.
  EXPECT_EQ(goods->kinds.toString(), QStringLiteral("E DE L GB B SB X C OD SD M DG[DBGrid1, DBGrid2]"));
  EXPECT_EQ(shell::languageFailureMessage(*goods),
            u8("File zoveda_lang_nomenklform.lng is corrupt.For start width default lang remove this file from "
               "home-folder Derado7RE"));

  EXPECT_EQ(shell::findLanguageWindow(u"Tf_vvod_dop")->captionLine, CaptionLine::ReadOnly);
  EXPECT_EQ(shell::findLanguageWindow(u"Tf_opt")->templateMode, TemplateMode::No);
  EXPECT_EQ(shell::findLanguageWindow(u"Tf_tablo")->stem, QStringLiteral("tablo"));
  // Window classes are matched with regard to case, unlike the grid names in a kind list.
  EXPECT_EQ(shell::findLanguageWindow(u"tf_tablo"), nullptr);
  EXPECT_TRUE(shell::languageFailureMessage(*shell::findLanguageWindow(u"TF_in"))
                  .contains(QStringLiteral("zoveda_lang_loginform.lng")));
}

// Spaces around a grid name are dropped, so "DBGrid_dr ]" parses. A kind may occur in both its
// forms, as C with C+ and DG with and without names do here, and the order is kept because it
// decides the order of lines.
TEST(LanguageKindList, ParsesCodesAndGridNames) {
  const auto list = KindList::parse(u8("CL E DE L GB B SB BB X C C+ RG OD SD M DG[DBGrid_dp,DBGrid_dr ] DG"));
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->toString(), u8("CL E DE L GB B SB BB X C C+ RG OD SD M DG[DBGrid_dp, DBGrid_dr] DG"));
  // One bad entry refuses the whole list. The cases are an unknown code, an unclosed bracket,
  // names on a kind other than DG, an empty name list, a lower-case code, and an empty name
  // between commas.
  for (const char* bad : {"E Q", "DG[DBGrid1", "C+[x]", "DG[]", "e", "DG[a,,b]"})
    EXPECT_FALSE(KindList::parse(u8(bad)).has_value()) << bad;
}

TEST(LanguageFiles, SavelocalWritesMissingTemplatesOfExistingWindowsOnly) {
  QTemporaryDir dir;
  // languageFilePath() takes no folder argument and depends on this setting, which outlives the
  // test; it is reset at the end so that later tests do not point into a deleted folder.
  shell::setProgramFolder(dir.path());
  FakeWindow goods = everyKind();
  FakeWindow login = everyKind();
  FakeWindow shared = everyKind();
  ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("lang"))));
  {
    // The inner block closes the file, so its bytes are in place before the templates are written.
    QFile edited(shell::languageFilePath(QStringLiteral("loginform")));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write("edited");
  }
  // Called with a window class; nullptr means that the window does not exist, and its row is
  // passed over. The returned pointers refer to locals that live beyond this call.
  const auto result = shell::writeLanguageTemplates([&](const QString& windowClass) -> const shell::LanguageTarget* {
    if (windowClass == u"Tf_spr_nom") return &goods;
    if (windowClass == u"TF_in") return &login;
    if (windowClass == u"Tf_opt" || windowClass == u"Tf_usluga") return &shared;  // rows without a template
    return nullptr;
  });
  // Skipped rows do not spoil the overall result: the existing login file and the two rows without
  // a template still give Done.
  EXPECT_EQ(result.status, LanguageStatus::Done);
  const QStringList written = QDir(dir.filePath(QStringLiteral("lang"))).entryList(QDir::Files, QDir::Name);
  // The login file was there before, so nomenklform is the one new file.
  EXPECT_EQ(written,
            QStringList({QStringLiteral("zoveda_lang_loginform.lng"), QStringLiteral("zoveda_lang_nomenklform.lng")}));
  QFile nomenkl(shell::languageFilePath(QStringLiteral("nomenklform")));
  ASSERT_TRUE(nomenkl.open(QIODevice::ReadOnly));
  EXPECT_EQ(nomenkl.readAll(), shell::languageTemplateText(goods, *shell::findLanguageWindow(u"Tf_spr_nom")));
  QFile login_file(shell::languageFilePath(QStringLiteral("loginform")));
  ASSERT_TRUE(login_file.open(QIODevice::ReadOnly));
  EXPECT_EQ(login_file.readAll(), QByteArray("edited"));
  // The folder name is joined without a separator, so programFolder() has to end with a slash.
  EXPECT_EQ(shell::languageFilePath(QStringLiteral("pcn")),
            shell::programFolder() + QStringLiteral("lang/zoveda_lang_pcn.lng"));
  shell::setProgramFolder(QString());
}

}  // namespace
