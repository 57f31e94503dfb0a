// Every window the main menu opens and the print preview, on the two screens the shops have (1280x900, 1366x768),
// offscreen and under a real window manager: wholly on the screen with the frame around it, each column of its grids
// as wide as its title and its widest value shown, its read-only fields showing their start.
#include "app/main_window.h"
#include "menu_windows.h"
#include "reports/ui/report_output.h"
#include "shell/ui/components.h"
#include "shell/ui/window_fit.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "window_manager_frame.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

namespace {

using testsupport::menuWindows;

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QString describe(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Under a window manager (the xcb platform on an X server), not offscreen.
bool underWindowManager() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Bounds on the waits for the window manager, only ever reached by a fault: a window framed and placed comes sooner.
constexpr int kFramingBoundMs = 60'000;
constexpr int kPlacingBoundMs = 10'000;

// What is wrong with where the window lies: empty when it lies wholly on the screen with its frame.
QString placeFault(QWidget* window) {
  const QString name = window->objectName() + u' ' + window->windowTitle();
  if (underWindowManager()) {
    // The frame the window manager made, once it made it; a window that fits itself to its frame afterwards is
    // given the time to move.
    std::optional<QRect> frame;
    const auto framed = [&] {
      frame = screentest::windowManagerFrame(window);
      return frame.has_value();
    };
    if (!QTest::qWaitFor(framed, kFramingBoundMs)) return name + QStringLiteral(": not framed by the window manager");
    if (QTest::qWaitFor([&] { return framed() && available().contains(*frame); }, kPlacingBoundMs)) return {};
    return name + QStringLiteral(": frame ") + (frame ? describe(*frame) : QStringLiteral("gone")) +
           QStringLiteral(" off ") + describe(available());
  }
  // Without a window manager's frame (offscreen), the usual one is allowed for below and beside the window; a
  // window manager would put a window it places lower by its title bar.
  const bool framed = window->frameGeometry() != window->geometry();
  const QRect frame = framed ? window->frameGeometry() : window->geometry().marginsAdded(shell::kEstimatedFrame);
  const bool whole = framed ? available().contains(frame)
                            : available().contains(window->geometry()) && frame.right() <= available().right() &&
                                  frame.bottom() <= available().bottom() && frame.width() <= available().width() &&
                                  frame.height() <= available().height();
  if (whole) return {};
  return name + QStringLiteral(": ") + describe(frame) + QStringLiteral(" off ") + describe(available());
}

// What is wrong with a window as shown, one line a fault.
QStringList faultsOf(QWidget* window) {
  QStringList faults;
  const QString name = window->objectName() + u' ' + window->windowTitle();
  if (const QString fault = placeFault(window); !fault.isEmpty()) faults << fault;
  for (QTableView* grid : window->findChildren<QTableView*>()) {
    if (!grid->isVisible() || !grid->model()) continue;
    QHeaderView* header = grid->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column) || header->sectionSize(column) == 0) continue;
      const int title = header->isHidden() ? 0 : header->sectionSizeHint(column);
      const QAbstractItemView* view = grid;
      const int values = shell::isNameColumnTitle(grid->model()->headerData(column, Qt::Horizontal).toString())
                             ? 0  // the name takes the room left over
                             : view->sizeHintForColumn(column);
      if (header->sectionSize(column) < std::max(title, values))
        faults << name + QStringLiteral(": ") + grid->objectName() + QStringLiteral(" column ") +
                      QString::number(column) + u' ' + grid->model()->headerData(column, Qt::Horizontal).toString() +
                      QStringLiteral(" is ") + QString::number(header->sectionSize(column)) +
                      QStringLiteral(", needs title ") + QString::number(title) + QStringLiteral(" values ") +
                      QString::number(values);
    }
  }
  for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
    if (field->isVisible() && field->isReadOnly() && !field->hasFocus() && field->cursorPosition() != 0)
      faults << name + QStringLiteral(": ") + field->objectName() + QStringLiteral(" shows the end of \"") +
                    field->text() + u'"';
  }
  return faults;
}

// A window that waits for an answer is looked at and closed, as the operator would.
class ModalWatch {
 public:
  ModalWatch(QStringList& faults, QStringList& seen) {
    QObject::connect(&timer_, &QTimer::timeout, [this, &faults, &seen] {
      QWidget* waiting = QApplication::activeModalWidget();
      if (!waiting) return;
      // Looking may wait for the window manager: not looked at twice meanwhile.
      timer_.stop();
      seen << waiting->windowTitle();
      faults << faultsOf(waiting);
      if (auto* dialog = qobject_cast<QDialog*>(waiting))
        dialog->reject();
      else
        waiting->close();
      timer_.start();
    });
    timer_.start(50);
  }
  void stop() { timer_.stop(); }

 private:
  QTimer timer_;
};

// The program with its main window, logged in, once for the whole test program.
class Program : public testing::Environment {
 public:
  void SetUp() override {
    folder_ = std::make_unique<testsupport::TemporaryProgramFolder>(false);
    // The wholesale and packaging items shown too.
    ASSERT_TRUE(folder_->write(QStringLiteral("Derado7RE.ini"),
                               "[DB]\r\nHostName=localhost\r\n[User]\r\noptopt=1\r\ntara=1\r\n"));
    ASSERT_TRUE(testsupport::copyTemplateDatabase(folder_->path() + QStringLiteral("derado7re.fdb")));
    db_ = std::make_unique<shell::Db>();
    form_ = std::make_unique<app::TForm1>(*db_, [](const QString& text) { said << text; });
    form_->show();
    form_->FormCreate();
    form_->createWindows();
    form_->session().rights = 7;
    form_->session().user_name = QStringLiteral("Админ");
    form_->afterLogIn();
    instance = this;
  }
  void TearDown() override {
    instance = nullptr;
    form_.reset();
    db_.reset();
    folder_.reset();
  }

  app::TForm1& form() { return *form_; }

  // The windows shown now, the main window and menus aside.
  QList<QWidget*> shownWindows() const {
    QList<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != form_.get() && top->isVisible() && !qobject_cast<QMenu*>(top) && top->windowType() != Qt::ToolTip)
        shown << top;
    return shown;
  }
  void hideWindows() const {
    for (QWidget* window : shownWindows()) window->hide();
  }

  static inline Program* instance = nullptr;
  static inline QStringList said;

 private:
  std::unique_ptr<testsupport::TemporaryProgramFolder> folder_;
  std::unique_ptr<shell::Db> db_;
  std::unique_ptr<app::TForm1> form_;
};

[[maybe_unused]] testing::Environment* const kProgram = testing::AddGlobalTestEnvironment(new Program);

class MenuWindowsOnScreen : public testing::TestWithParam<app::MenuEntry> {
 protected:
  void SetUp() override { ASSERT_NE(Program::instance, nullptr); }
};

TEST_P(MenuWindowsOnScreen, EachWindowIsWholeAndShowsWhatItHolds) {
  const app::MenuEntry& entry = GetParam();
  Program& program = *Program::instance;
  program.hideWindows();
  QStringList faults;
  QStringList seen;
  ModalWatch modal(faults, seen);
  Program::said.clear();
  program.form().runHandler(entry.handler);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  modal.stop();
  for (QWidget* window : program.shownWindows()) {
    seen << window->windowTitle();
    faults << faultsOf(window);
  }
  EXPECT_TRUE(faults.isEmpty()) << entry.caption.toStdString() << ":\n" << faults.join(u'\n').toStdString();
  if (seen.isEmpty())
    std::cout << entry.caption.toStdString() << ": no window (" << Program::said.join(u' ').toStdString() << ")\n";
  program.hideWindows();
}

// Every print goes through one preview, a window as large as a page allows, opened over the window that prints:
// the main window, or a report or list the menu opened.
class PrintPreviewOnScreen : public testing::TestWithParam<const char*> {};

TEST_P(PrintPreviewOnScreen, IsWholeOverTheWindowThatPrints) {
  ASSERT_NE(Program::instance, nullptr);
  Program& program = *Program::instance;
  program.hideWindows();
  const QString item = QString::fromLatin1(GetParam());
  QWidget* printing = &program.form();
  if (!item.isEmpty()) {
    const auto entry = std::find_if(app::menuTable().begin(), app::menuTable().end(),
                                    [&](const app::MenuEntry& e) { return e.name == item; });
    ASSERT_NE(entry, app::menuTable().end()) << GetParam();
    program.form().runHandler(entry->handler);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_EQ(program.shownWindows().size(), 1) << GetParam() << Program::said.join(u' ').toStdString();
    printing = program.shownWindows().first();
    // As the operator sees it: framed where it stays.
    EXPECT_EQ(placeFault(printing).toStdString(), "");
  }
  QStringList faults;
  QStringList seen;
  ModalWatch modal(faults, seen);
  reports::PreparedReport report;
  report.title = QStringLiteral("Предварительный просмотр");
  report.pages.resize(1);
  reports::showPreview(report, printing);
  modal.stop();
  EXPECT_EQ(seen, QStringList{report.title});
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
  program.hideWindows();
}

INSTANTIATE_TEST_SUITE_P(Over, PrintPreviewOnScreen, testing::Values("", "m_otch_ob", "m_oper_p", "MenuItem13"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return *info.param ? std::string(info.param) : std::string("MainWindow");
                         });

INSTANTIATE_TEST_SUITE_P(Menu, MenuWindowsOnScreen, testing::ValuesIn(menuWindows()),
                         [](const testing::TestParamInfo<app::MenuEntry>& info) {
                           return info.param.name.toStdString();
                         });

}  // namespace
