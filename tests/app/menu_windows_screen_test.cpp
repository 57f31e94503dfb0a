// Every window the main menu opens, on the two screens the shops have (1280x900, 1366x768): wholly on the screen,
// each column of its grids as wide as its title and its widest value shown, its read-only fields showing their start.
#include "app/main_window.h"
#include "app/menu_table.h"
#include "shell/ui/components.h"
#include "shell/ui/window_fit.h"
#include "support/program_folder.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <iostream>
#include <memory>

namespace {

// The commands the table leaves out: they open no window of their own (the log-in, the exit, the backup, the
// manual, the outside modules) or are hidden by design.
bool opensAWindow(const app::MenuEntry& entry) {
  static const QStringList others = {QStringLiteral("m_loginClick"), QStringLiteral("MenuItem12Click"),
                                     QStringLiteral("m_backupClick"), QStringLiteral("MenuItem4Click"),
                                     QStringLiteral("m_opr_mClick")};
  return !entry.isGroup() && !entry.handler.isEmpty() && entry.designVisible && !others.contains(entry.handler) &&
         !app::notYetWiredHandlers().contains(entry.handler);
}

std::vector<app::MenuEntry> menuWindows() {
  std::vector<app::MenuEntry> entries;
  for (const app::MenuEntry& entry : app::menuTable())
    if (opensAWindow(entry)) entries.push_back(entry);
  return entries;
}

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QString describe(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What is wrong with a window as shown, one line a fault.
QStringList faultsOf(QWidget* window) {
  QStringList faults;
  const QString name = window->objectName() + u' ' + window->windowTitle();
  // Without a window manager's frame (offscreen), the usual one is allowed for below and beside the window; a
  // window manager would put a window it places lower by its title bar.
  const bool framed = window->frameGeometry() != window->geometry();
  const QRect frame = framed ? window->frameGeometry() : window->geometry().marginsAdded(shell::kEstimatedFrame);
  const bool whole = framed ? available().contains(frame)
                            : available().contains(window->geometry()) && frame.right() <= available().right() &&
                                  frame.bottom() <= available().bottom() && frame.width() <= available().width() &&
                                  frame.height() <= available().height();
  if (!whole) faults << name + QStringLiteral(": ") + describe(frame) + QStringLiteral(" off ") + describe(available());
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

class MenuWindowsOnScreen : public testing::TestWithParam<app::MenuEntry> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testsupport::TemporaryProgramFolder(false);
    // The wholesale and packaging items shown too.
    ASSERT_TRUE(folder_->write(QStringLiteral("Derado7RE.ini"),
                               "[DB]\r\nHostName=localhost\r\n[User]\r\noptopt=1\r\ntara=1\r\n"));
    ASSERT_TRUE(testsupport::copyTemplateDatabase(folder_->path() + QStringLiteral("derado7re.fdb")));
    db_ = new shell::Db;
    form_ = new app::TForm1(*db_, [](const QString& text) { said_ << text; });
    form_->show();
    form_->FormCreate();
    form_->createWindows();
    form_->session().rights = 7;
    form_->session().user_name = QStringLiteral("Админ");
    form_->afterLogIn();
  }
  static void TearDownTestSuite() {
    delete form_;
    delete db_;
    delete folder_;
  }

  // The windows shown now, the main window and menus aside.
  static QList<QWidget*> shownWindows() {
    QList<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != form_ && top->isVisible() && !qobject_cast<QMenu*>(top) && top->windowType() != Qt::ToolTip)
        shown << top;
    return shown;
  }

  static inline testsupport::TemporaryProgramFolder* folder_ = nullptr;
  static inline shell::Db* db_ = nullptr;
  static inline app::TForm1* form_ = nullptr;
  static inline QStringList said_;
};

TEST_P(MenuWindowsOnScreen, EachWindowIsWholeAndShowsWhatItHolds) {
  const app::MenuEntry& entry = GetParam();
  for (QWidget* window : shownWindows()) window->hide();
  QStringList faults;
  QStringList seen;
  // A window that waits for an answer is looked at and closed, as the operator would.
  QTimer modal;
  QObject::connect(&modal, &QTimer::timeout, [&] {
    QWidget* waiting = QApplication::activeModalWidget();
    if (!waiting) return;
    seen << waiting->windowTitle();
    faults << faultsOf(waiting);
    if (auto* dialog = qobject_cast<QDialog*>(waiting))
      dialog->reject();
    else
      waiting->close();
  });
  modal.start(50);
  said_.clear();
  form_->runHandler(entry.handler);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  modal.stop();
  for (QWidget* window : shownWindows()) {
    seen << window->windowTitle();
    faults << faultsOf(window);
  }
  EXPECT_TRUE(faults.isEmpty()) << entry.caption.toStdString() << ":\n" << faults.join(u'\n').toStdString();
  if (seen.isEmpty())
    std::cout << entry.caption.toStdString() << ": no window (" << said_.join(u' ').toStdString() << ")\n";
  for (QWidget* window : shownWindows()) window->hide();
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuWindowsOnScreen, testing::ValuesIn(menuWindows()),
                         [](const testing::TestParamInfo<app::MenuEntry>& info) {
                           return info.param.name.toStdString();
                         });

}  // namespace
