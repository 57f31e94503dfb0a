/*
 * Tests the administration windows by driving their slots directly and then comparing what the
 * user would see with what the database and disk hold. A shared fixture points the program folder
 * at a temporary directory, supplies a fresh database and collects the windows' messages in a
 * string list, so a test fills the folder and tables first and opens the window after. Questions
 * the module window would ask are answered by callbacks that read fixture fields, which a test
 * sets before the click that needs them. Two tests instead use the folder the build produced, to
 * check the help files and the manual themselves.
 */
#include "admin/ui/info.h"
#include "admin/ui/modul.h"

#include "shell/program_folder.h"
#include "shell/shared_routines.h"
#include "support/modal_boxes.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <ostream>
#include <tuple>

using namespace admin;

namespace {

// An ASSERT that fails here leaves only this helper: the failure is recorded, but the calling test
// goes on. Parent folders are made as needed and an existing file is replaced.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
  file.close();
  // Adds the owner's execute bit to the permissions the file already has. Without it a script is
  // present but cannot be started, which the not_executable case depends on.
  if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same. ranIn() uses this to tell that a script left no trace.
QString readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A program folder of its own, a fresh database and a message recorder.
class AdminWindows : public testing::Test {
 protected:
  // The program folder is set through a free function and not held by the fixture, so TearDown
  // replaces it before folder_ is destroyed and its path goes stale.
  void SetUp() override { shell::setProgramFolder(folder_.path()); }
  void TearDown() override { shell::setProgramFolder(QString()); }

  // Plain concatenation: it relies on programFolder() ending in a separator, which folder_.path()
  // does not have.
  QString programFile(const QString& name) const { return shell::programFolder() + name; }
  // The callback captures the fixture, so a window built with this environment must not show
  // messages after the fixture is gone.
  shell::FormEnvironment environment() {
    return {false, [this](const QString& text) { messages_ << text; }};
  }

  QTemporaryDir folder_;
  // Must stay declared before services_, whose initializer takes database_.db(); members are built
  // in order of declaration.
  testsupport::TestDatabase database_;
  shell::ShellServices services_{database_.db()};
  QStringList messages_;
};

class ModulWindow : public AdminWindows {
 protected:
  // The base SetUp runs first so that the program folder is set before the window exists. The
  // callbacks are filled in before the window is constructed with them, and they read the
  // fixture's fields at the moment of the call, so a test may still change answer_, chosenProgram_
  // or typedText_ afterwards.
  void SetUp() override {
    AdminWindows::SetUp();
    dialogs_.confirm = [this](const QString& caption, const QString&) {
      confirmations_ << caption;
      return answer_;
    };
    dialogs_.chooseProgram = [this](shell::TOpenDialog&) { return chosenProgram_; };
    dialogs_.inputText = [this](const QString&, const QString&, const QString&) { return typedText_; };
    window_ = std::make_unique<Tf_modul>(environment(), services_, dialogs_);
  }

  // Writes the row past the window, so call it before showModules(), which is what reads the table
  // into the list. The caller picks FID, and FID decides the order of the list.
  void insertModule(qint64 fid, const QString& descr, const QString& path) {
    database_.db().exec(QStringLiteral("insert into TMODUL (FID, FDESCR, FFULLNAME) values (?, ?, ?)"),
                        {fid, descr, path});
    database_.db().commitRetaining();
  }
  // A module that notes, after a pause, the folder it ran in: the file is
  // there at once only when the window waited for it.
  QString markerScript(const QString& relativePath) {
    const QString path = programFile(relativePath);
    // The redirect is relative, so ran.txt lands in whatever folder the script was started in.
    // With -P the shell prints the path with symbolic links resolved, which is why the tests
    // compare it with canonicalPath().
    writeFile(path, "#!/bin/sh\nsleep 0.3\npwd -P > ran.txt\n", true);
    return path;
  }
  // Looks for ran.txt beside the script. The result is empty when the script did not run, ran in
  // another folder or has not finished yet; trimmed() drops the line end that pwd prints.
  QString ranIn(const QString& scriptPath) const {
    return readFile(QFileInfo(scriptPath).absolutePath() + QStringLiteral("/ran.txt")).trimmed();
  }
  QStringList runList() const {
    QStringList lines;
    for (int row = 0; row < window_->ListBox1->count(); ++row) lines << window_->ListBox1->item(row)->text();
    return lines;
  }
  // Reads the table and not the window, so comparing it with runList() shows whether the two still
  // agree.
  QStringList storedNames() {
    QStringList names;
    for (const Module& module : readModules(database_.db())) names << module.descr;
    return names;
  }

  ModulDialogs dialogs_;
  std::unique_ptr<Tf_modul> window_;
  QStringList confirmations_;
  // Yes by default, so only a test about refusing has to set it.
  bool answer_ = true;
  QString chosenProgram_;
  std::optional<QString> typedText_;
};

TEST_F(ModulWindow, OpeningListsEveryModuleOnceInOrderOfAdding) {
  // FID 7 goes in before FID 3, yet "Касса" with 3 is expected first: the order comes from the
  // key, not from the order of the inserts.
  insertModule(7, QStringLiteral("Выгрузка"), QStringLiteral("/bin/true"));
  insertModule(3, QStringLiteral("Касса"), QStringLiteral("/bin/false"));
  window_->showModules({40, 10});
  // The second opening must rebuild the list, not append to it; otherwise it would hold four lines
  // here.
  window_->showModules({40, 10});
  EXPECT_EQ(runList(), (QStringList{QStringLiteral("Касса"), QStringLiteral("Выгрузка")}));
  EXPECT_EQ(window_->modules().first().fullName, QStringLiteral("/bin/false"));
  // The window opens 35 pixels below the point asked for: y 10 becomes 45, while x stays 40.
  EXPECT_EQ(window_->pos(), QPoint(40, 45));
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(ModulWindow, RunsChosenProgramInItsFolderAndWaits) {
  // Blanks and a shell sign in the folder name: the path goes as a program
  // name, never through a shell.
  const QString script = markerScript(QStringLiteral("ext mods;x/mark.sh"));
  insertModule(1, QStringLiteral("Отметка"), script);
  window_->showModules({0, 0});

  // The argument is the row in the list, counted from 0.
  window_->ListBox1DblClick(0);

  // The caption carries the file name alone, without its folder, and the spelling is part of the
  // expected text.
  EXPECT_EQ(confirmations_, QStringList{QStringLiteral("Start programm - mark.sh")});
  EXPECT_EQ(ranIn(script), QFileInfo(script).absoluteDir().canonicalPath());
  EXPECT_EQ(messages_, QStringList{QStringLiteral("External module is closed")});
}

TEST_F(ModulWindow, StoredPathWithBackslashesLiesUnderProgramFolder) {
  const QString script = markerScript(QStringLiteral("modules/mark.sh"));
  // The table holds a single backslash between folder and file. On Unix that is an ordinary
  // character of a file name, so the script is found only if the window turns it into a slash and
  // puts the program folder in front.
  insertModule(1, QStringLiteral("Отметка"), QStringLiteral("modules\\mark.sh"));
  window_->showModules({0, 0});
  window_->ListBox1DblClick(0);
  EXPECT_EQ(ranIn(script), QFileInfo(script).absoluteDir().canonicalPath());
}

TEST_F(ModulWindow, AnsweringNoStartsNothing) {
  const QString script = markerScript(QStringLiteral("mark.sh"));
  insertModule(1, QStringLiteral("Отметка"), script);
  answer_ = false;
  window_->showModules({0, 0});
  window_->ListBox1DblClick(0);
  // Shows that the question was really asked, so that the empty results below come from the answer
  // and not from a double click that did nothing.
  EXPECT_EQ(confirmations_.size(), 1);
  EXPECT_TRUE(ranIn(script).isEmpty());
  EXPECT_TRUE(messages_.isEmpty());
}

// Regression: a menu text that begins another one started the other's
// program when that one came first.
TEST_F(ModulWindow, ShorterMenuTextStartsItsOwnProgram) {
  const QString longer = markerScript(QStringLiteral("longer/mark.sh"));
  const QString shorter = markerScript(QStringLiteral("shorter/mark.sh"));
  insertModule(1, QStringLiteral("Excel export"), longer);
  insertModule(2, QStringLiteral("Excel"), shorter);
  window_->showModules({0, 0});
  // Row 1 is "Excel" and row 0 is "Excel export". A search for the first text beginning with
  // "Excel" would stop at row 0 and leave its mark in longer/ instead of shorter/.
  window_->ListBox1DblClick(1);
  EXPECT_FALSE(ranIn(shorter).isEmpty());
  EXPECT_TRUE(ranIn(longer).isEmpty());
}

// One stored path that cannot be run. With createFile false nothing lies at the path; with true a
// plain file without the execute bit does. The message field is only the beginning of the expected
// text, since the path follows it.
struct BadProgramCase {
  const char* name;
  const char* storedPath;  // relative to the program folder
  bool createFile;
  const char* message;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in failure
// reports; without it the report would show the struct's raw bytes.
void PrintTo(const BadProgramCase& c, std::ostream* os) { *os << c.name; }

class ModulBadProgram : public ModulWindow, public testing::WithParamInterface<BadProgramCase> {};

TEST_P(ModulBadProgram, IsToldAndListStays) {
  const BadProgramCase& c = GetParam();
  if (c.createFile) writeFile(programFile(QString::fromUtf8(c.storedPath)), "plain text, not a program\n");
  insertModule(1, QStringLiteral("Модуль"), QString::fromUtf8(c.storedPath));
  window_->showModules({0, 0});
  window_->ListBox1DblClick(0);
  // Exactly one message: the failure must not be followed by the "External module is closed" that
  // ends a real run. The ASSERT also guards the index 0 used below.
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith(QString::fromUtf8(c.message))) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[0].contains(QString::fromUtf8(c.storedPath))) << messages_[0].toStdString();
  EXPECT_EQ(runList(), QStringList{QStringLiteral("Модуль")});
}

// The last argument names each test after its case, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Programs, ModulBadProgram,
    testing::Values(BadProgramCase{"missing", "nothing/here.sh", false, "Программа не найдена: "},
                    BadProgramCase{"not_executable", "readme.txt", true, "Программа не запустилась: "}),
    [](const testing::TestParamInfo<BadProgramCase>& info) { return std::string(info.param.name); });

TEST_F(ModulWindow, AddingStoresChosenProgramUnderTypedOrPresetText) {
  window_->showModules({0, 0});
  chosenProgram_ = QStringLiteral("/opt/tools/report.sh");
  typedText_ = QStringLiteral("Отчёт");
  window_->MenuItem1Click();
  typedText_.reset();  // a cancelled input box keeps the preset text
  // chosenProgram_ still holds the path from the first click, so this adds a second row for the
  // same program; only the text differs.
  window_->MenuItem1Click();
  chosenProgram_.clear();  // a cancelled file dialog adds nothing
  window_->MenuItem1Click();

  const QList<Module> stored = readModules(database_.db());
  ASSERT_EQ(stored.size(), 2);
  EXPECT_EQ(stored[0].descr, QStringLiteral("Отчёт"));
  EXPECT_EQ(stored[0].fullName, QStringLiteral("/opt/tools/report.sh"));
  EXPECT_EQ(stored[1].descr, QStringLiteral("Выгрузка в Excel"));
  // Proves two things: the key was drawn from the generator, and the cancelled third click drew
  // none, or the generator would already stand past the last stored key.
  EXPECT_EQ(stored[1].fid, database_.db().generatorValue(QStringLiteral("GEN_TMODUL_ID")));
  EXPECT_EQ(runList(), (QStringList{QStringLiteral("Отчёт"), QStringLiteral("Выгрузка в Excel")}));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(ModulWindow, DatabaseRefusalIsToldNotThrown) {
  window_->showModules({0, 0});
  chosenProgram_ = QStringLiteral("/opt/tools/report.sh");
  typedText_ = QString(31, u'Ж');  // FDESCR holds 30 characters
  window_->MenuItem1Click();
  // An exception leaving the click would fail the test by itself; here the refusal must arrive as
  // one message, with neither the table nor the list keeping the row.
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(storedNames().isEmpty());
  EXPECT_TRUE(runList().isEmpty());
}

// A row that fails to arrive leaves no list with rows missing: the window
// says why and lists nothing.
TEST_F(ModulWindow, AModuleRowFailingToArriveListsNothing) {
  shell::Db& db = database_.db();
  // The list's statement stays; what it reads now fails on its second row.
  db.exec(QStringLiteral("drop table TMODUL"));
  // Each change of structure is committed before the next statement uses its result: Firebird lets
  // a new table be used only once the transaction that created it is committed.
  db.commit();
  db.exec(QStringLiteral("create table TEST_MODUL (FID integer not null primary key, V varchar(10))"));
  db.commit();
  db.exec(QStringLiteral("insert into TEST_MODUL (FID, V) values (1, '1')"));
  // Row 1 holds '1' and casts to integer without trouble; this text cannot be cast, so the error
  // comes after one good row has been delivered. The view made below takes the dropped table's
  // name and column names, so the window's own select still fits it.
  db.exec(QStringLiteral("insert into TEST_MODUL (FID, V) values (2, 'два')"));
  // Read in the order of the key's index, so each row is made as it is fetched.
  db.exec(
      QStringLiteral("create view TMODUL (FID, FDESCR, FFULLNAME) as select FID, cast(cast(V as integer) as "
                     "varchar(30)), '/bin/true' from TEST_MODUL"));
  db.commit();
  // readModules() itself throws. The window calls for the same rows below and must turn that
  // failure into a message.
  EXPECT_THROW(readModules(db), shell::DbError);

  window_->showModules({0, 0});
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("Ошибка чтения строк запроса"))) << messages_[0].toStdString();
  // The message has to quote the failing statement, which tells the operator which table could not
  // be read.
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("from TMODUL"))) << messages_[0].toStdString();
  EXPECT_TRUE(runList().isEmpty());
  EXPECT_TRUE(window_->modules().isEmpty());
}

TEST_F(ModulWindow, DeleteAndEditInPlaceReachTheTableAndRunList) {
  insertModule(1, QStringLiteral("Первый"), QStringLiteral("/bin/true"));
  insertModule(2, QStringLiteral("Второй"), QStringLiteral("/bin/true"));
  insertModule(3, QStringLiteral("Третий"), QStringLiteral("/bin/true"));
  window_->showModules({0, 0});
  auto* grid = window_->DBGrid1;

  // Deleting works on the grid's current row, so it is set first; index 1 is "Второй".
  grid->setCurrentIndex(grid->model()->index(1, 0));
  window_->MenuItem2Click();
  EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Первый"), QStringLiteral("Третий")}));
  EXPECT_EQ(runList(), storedNames());

  // After the deletion row 1 is the former third module. Column 0 is the menu text and column 1
  // the program path, as the stored values checked below confirm.
  grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("Последний"));
  grid->model()->setData(grid->model()->index(0, 1), QStringLiteral("/usr/bin/env"));
  QCoreApplication::processEvents();  // saved once the editor would have closed
  EXPECT_EQ(runList(), (QStringList{QStringLiteral("Первый"), QStringLiteral("Последний")}));
  const QList<Module> stored = readModules(database_.db());
  EXPECT_EQ(stored[1].descr, QStringLiteral("Последний"));
  EXPECT_EQ(stored[0].fullName, QStringLiteral("/usr/bin/env"));
}

TEST_F(ModulWindow, TypeAheadMovesToFirstMatchAndEscEmptiesText) {
  insertModule(1, QStringLiteral("Kassa"), QStringLiteral("/bin/true"));
  insertModule(2, QStringLiteral("Vygruzka"), QStringLiteral("/bin/true"));
  insertModule(3, QStringLiteral("Vygruzka v Excel"), QStringLiteral("/bin/true"));
  window_->showModules({0, 0});
  auto* grid = window_->DBGrid1;
  // Starts on row 0, which does not match, so that reaching row 1 shows a real move. "Vy" fits
  // rows 1 and 2, and the first of them must win.
  grid->setCurrentIndex(grid->model()->index(0, 0));

  QTest::keyClicks(grid, QStringLiteral("Vy"));
  // The typed text is kept in the shared session and not in the grid, so it is checked there.
  // While it is not empty whole rows are selected; Esc clears it and brings back selection by
  // cell.
  EXPECT_EQ(services_.session.typeAheadText, QStringLiteral("Vy"));
  EXPECT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(grid->model()->data(grid->model()->index(1, 0)).toString(), QStringLiteral("Vygruzka"));  // not edited

  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_TRUE(services_.session.typeAheadText.isEmpty());
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectItems);
}

// The boundary lies between 4 and 5: levels 0 to 4 get hot_info.txt, levels 5 to 12 sys_info.txt.
// Both neighbours of the boundary are in the table, so a shift by one would show.
TEST(BriefHelpFile, ChosenByRightsLevel) {
  const std::vector<std::pair<int, const char*>> cases{{0, "hot_info.txt"}, {1, "hot_info.txt"}, {3, "hot_info.txt"},
                                                       {4, "hot_info.txt"}, {5, "sys_info.txt"}, {7, "sys_info.txt"},
                                                       {12, "sys_info.txt"}};
  for (const auto& [rights, file] : cases) EXPECT_EQ(briefHelpFileName(rights), QString::fromUtf8(file)) << rights;
}

// One session state and set of files with the expected outcome. A null memo also means that the
// window must stay hidden and its text empty.
struct BriefHelpCase {
  const char* name;
  bool attempted;
  int rights;
  std::vector<const char*> files;  // help files present in the program folder
  BriefHelp result;
  const char* memo;  // the file's text shown; nullptr when nothing is shown
};
void PrintTo(const BriefHelpCase& c, std::ostream* os) { *os << c.name; }

class BriefHelpOpening : public AdminWindows, public testing::WithParamInterface<BriefHelpCase> {};

TEST_P(BriefHelpOpening, ShowsAboutThenTheFileOfTheLevel) {
  const BriefHelpCase& c = GetParam();
  // Each file's text ends in its own name, so the memo's contents show which file was loaded.
  for (const char* file : c.files) writeFile(programFile(QString::fromUtf8(file)), QByteArray("Справка ") + file);
  services_.session.loginAttempted = c.attempted;
  services_.session.rights = c.rights;
  Tf_info1 window(environment(), services_);

  EXPECT_EQ(window.showBriefHelp(100), c.result);

  ASSERT_FALSE(messages_.isEmpty());
  // The version message comes first whatever the outcome, even before a log in. Later messages are
  // left unchecked here.
  EXPECT_EQ(messages_[0], services_.messages.mainform(35) + shell::ReadVersion() + services_.messages.mainform(36));
  EXPECT_EQ(window.isVisible(), c.memo != nullptr);
  EXPECT_EQ(window.Memo1->toPlainText(), c.memo ? QString::fromUtf8(c.memo) : QString());
  // The same offset of 35 as in the module window, 100 becoming 135, and it holds even when the
  // window is not shown.
  EXPECT_EQ(window.y(), 135);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, BriefHelpOpening,
    testing::Values(
        BriefHelpCase{"before_log_in", false, 0, {"hot_info.txt", "sys_info.txt"}, BriefHelp::DisableManual, nullptr},
        BriefHelpCase{"seller", true, 1, {"hot_info.txt", "sys_info.txt"}, BriefHelp::Shown, "Справка hot_info.txt"},
        BriefHelpCase{
            "chief_seller", true, 3, {"hot_info.txt", "sys_info.txt"}, BriefHelp::Shown, "Справка hot_info.txt"},
        BriefHelpCase{"manager", true, 5, {"hot_info.txt", "sys_info.txt"}, BriefHelp::Shown, "Справка sys_info.txt"},
        BriefHelpCase{
            "accountant", true, 12, {"hot_info.txt", "sys_info.txt"}, BriefHelp::Shown, "Справка sys_info.txt"},
        BriefHelpCase{"manager_without_own_file", true, 7, {"hot_info.txt"}, BriefHelp::DisableManual, nullptr},
        BriefHelpCase{"seller_without_files", true, 1, {}, BriefHelp::DisableManual, nullptr}),
    [](const testing::TestParamInfo<BriefHelpCase>& info) { return std::string(info.param.name); });

// The file's presence and the viewer's answer vary separately, so each of the two failures can be
// told by its own message.
struct ManualCase {
  const char* name;
  bool filePresent;
  bool viewerStarts;
  bool opened;
  const char* message;  // nullptr: none
};
void PrintTo(const ManualCase& c, std::ostream* os) { *os << c.name; }

class ManualOpening : public AdminWindows, public testing::WithParamInterface<ManualCase> {};

TEST_P(ManualOpening, OpensDocsPdfThroughTheViewer) {
  const ManualCase& c = GetParam();
  if (c.filePresent) writeFile(programFile(QStringLiteral("docs/derado7re.pdf")), "%PDF-1.4\n");
  QList<QUrl> asked;
  // Stands in for the system's viewer: it notes the address and reports success or failure as the
  // case says. Nothing reads the file, so its few bytes need not form a whole PDF.
  const DocumentOpener opener = [&](const QUrl& url) {
    asked << url;
    return c.viewerStarts;
  };

  // A missing file must be noticed before the opener is called. In the "missing" case the viewer
  // would start, yet the result is false and nothing was asked of it.
  EXPECT_EQ(openManual(opener, environment().showMessage), c.opened);

  if (c.filePresent)
    EXPECT_EQ(asked, QList<QUrl>{QUrl::fromLocalFile(programFile(QStringLiteral("docs/derado7re.pdf")))});
  else
    EXPECT_TRUE(asked.isEmpty());
  if (c.message) {
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith(QString::fromUtf8(c.message))) << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].endsWith(QStringLiteral("docs/derado7re.pdf")));
  } else {
    EXPECT_TRUE(messages_.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ManualOpening,
                         testing::Values(ManualCase{"present", true, true, true, nullptr},
                                         ManualCase{"missing", false, true, false, "Не найден файл руководства: "},
                                         ManualCase{"no_viewer", true, false, false,
                                                    "Не удалось открыть файл руководства: "}),
                         [](const testing::TestParamInfo<ManualCase>& info) { return std::string(info.param.name); });

// The program folder the build made: what a shop gets beside the program.
class BuiltProgramFolder : public AdminWindows {
 protected:
  // Leaves out the base SetUp on purpose of the folder: that one would select the empty temporary
  // directory. The inherited TearDown still resets the path. The macro must be defined by the
  // build as a string literal. These tests share the build's own folder, so they should only read
  // from it.
  void SetUp() override { shell::setProgramFolder(QStringLiteral(DERADO7RE_PROGRAM_DIR)); }
};

// Takes a copy because remove() changes the string in place. The pattern also matches line breaks
// and form feeds, so a title broken across lines still compares equal.
QString withoutBlanks(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

// "Краткая справка" found no file after a build and switched "Инструкция" off.
TEST_F(BuiltProgramFolder, BriefHelpOfEachLevelIsShippedAndShown) {
  const std::vector<std::tuple<int, const char*, const char*>> levels{{3, "hot_info.txt", "Горячие клавиши"},
                                                                      {5, "sys_info.txt", "Управление пользователями"}};
  for (const auto& [rights, file, words] : levels) {
    services_.session.loginAttempted = true;
    services_.session.rights = rights;
    Tf_info1 window(environment(), services_);
    ASSERT_EQ(window.showBriefHelp(0), BriefHelp::Shown) << file;
    EXPECT_EQ(window.Memo1->toPlainText(), readFile(programFile(QString::fromUtf8(file)))) << file;
    // readFile() gives an empty string for a missing file, so equality alone could hold between
    // two empty texts; the expected words rule that out.
    EXPECT_TRUE(window.Memo1->toPlainText().contains(QString::fromUtf8(words))) << file;
  }
}

// The version box tells a fact: an information's icon, under the window's caption.
TEST_F(AdminWindows, TheVersionBoxInforms) {
  services_.session.loginAttempted = false;
  Tf_info1 window(shell::FormEnvironment{}, services_);  // no recorder: the program's own box
  // Has to exist before the call, since the box appears within showBriefHelp() and is examined
  // only afterwards.
  testsupport::ModalBoxes boxes;
  window.showBriefHelp(0);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text,
            services_.messages.mainform(35) + shell::ReadVersion() + services_.messages.mainform(36));
  EXPECT_EQ(boxes.seen[0].caption, QStringLiteral("INFO"));
  EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Information);
}

// The manual is made at build time; its section titles are text in the PDF,
// compared without blanks, so fonts cannot change the result.
TEST_F(BuiltProgramFolder, ManualOpensAndHoldsEverySectionInOrder) {
  QList<QUrl> asked;
  EXPECT_TRUE(openManual(
      [&](const QUrl& url) {
        asked << url;
        return true;
      },
      environment().showMessage));
  EXPECT_EQ(asked, QList<QUrl>{QUrl::fromLocalFile(manualPath())});
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();

  QProcess pdftotext;
  // Needs the pdftotext program on the search path; the final "-" sends the text to standard
  // output instead of a file.
  pdftotext.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), manualPath(), QStringLiteral("-")});
  // Also false when the program could not be started at all, not only after 30 seconds without an
  // end.
  ASSERT_TRUE(pdftotext.waitForFinished(30000));
  ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
  const QString text = withoutBlanks(QString::fromUtf8(pdftotext.readAllStandardOutput()));
  // Starts at -1, which is also what indexOf() returns for a missing title. A title at position 0
  // therefore passes, and a missing first title fails because -1 is not greater than -1.
  qsizetype previous = -1;
  for (const char* title :
       {"1. Запуск программы", "2. Вход в программу", "3. Пользователи", "4. Товары", "5. Группы товаров",
        "6. Контрагенты", "7. Склады", "8. Печать документов", "9. Шаблоны печати"}) {
    const qsizetype at = text.indexOf(withoutBlanks(QString::fromUtf8(title)));
    EXPECT_GT(at, previous) << title;
    // Keeps the furthest position reached, so one missing title does not loosen the check for the
    // rest: with positions 10, -1, 50 the value stays 10 after the failure and 50 is compared with
    // 10.
    previous = std::max(previous, at);
  }
}

TEST_F(AdminWindows, CodeListShowsAlcjFileOrKeepsTextShownBefore) {
  Tf_info window(environment());
  const QString builtIn = window.Memo1->toPlainText();
  EXPECT_TRUE(builtIn.contains(QStringLiteral("CR (#13)")));

  window.showCodeList();
  EXPECT_EQ(window.Memo1->toPlainText(), builtIn);

  writeFile(programFile(QStringLiteral("alcj.txt")), "0001 Водка\n0002 Коньяк\n");
  window.showCodeList();
  EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("0001 Водка\n0002 Коньяк\n"));
  // With the file gone again, the window keeps the text it loaded last and does not return to the
  // built-in one.
  QFile::remove(programFile(QStringLiteral("alcj.txt")));
  window.showCodeList();
  EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("0001 Водка\n0002 Коньяк\n"));

  // The spy must be connected before the click, or the signal would pass uncounted.
  QSignalSpy closed(&window, &Tf_info::formClosed);
  window.SpeedButton8->click();
  EXPECT_EQ(closed.size(), 1);
  EXPECT_FALSE(window.isVisible());
}

}  // namespace
