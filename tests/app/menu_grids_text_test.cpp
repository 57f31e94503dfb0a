// Every grid of every window the main menu opens, with the rows its journal or report reads for today's documents,
// of the goods pickers their "Подбор" and "Выбор товара" buttons open, and of the windows a double click on a
// grid's first row opens (a journal's document): the text a screen reader takes from a cell is the text the grid
// paints in it.
#include "app/main_window.h"
#include "menu_windows.h"
#include "support/cash_rows.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "turnover/document_rows.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <iostream>

namespace {

using testsupport::menuWindows;

// The buttons that open a goods picker beside their window.
bool opensAPicker(const QAbstractButton* button) {
  const QString text = button->text().trimmed();
  return text == u"Подбор" || text == u"Выбор товара";
}

// The commands of the journals and reports that read their rows for the period or selection shown.
bool readsRows(const QAbstractButton* button) {
  static const QStringList captions = {
      QStringLiteral("Показать"),           QStringLiteral("Выборка"),        QStringLiteral("Выбрать"),
      QStringLiteral("Выбрать за период"),  QStringLiteral("Рассчитать"),     QStringLiteral("Выполнить выборку"),
      QStringLiteral("Сформировать отчет"), QStringLiteral("Выбрать на дату")};
  return captions.contains(button->text().trimmed());
}

// Whether any grid of the window holds a row.
bool hasRows(QWidget* window) {
  for (QTableView* view : window->findChildren<QTableView*>())
    if (view->isVisible() && view->model() && view->model()->rowCount(view->rootIndex()) > 0) return true;
  return false;
}

// The text the view paints in a cell: its delegate's, with the locale the view gives it.
std::optional<QString> paintedText(const QAbstractItemView& view, const QModelIndex& index) {
  const auto* delegate = qobject_cast<const QStyledItemDelegate*>(view.itemDelegateForIndex(index));
  if (!delegate) return std::nullopt;
  QLocale locale = view.locale();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return delegate->displayText(index.data(Qt::DisplayRole), locale);
}

// The text a screen reader takes: the table's accessible cell, else the roles the cell would read.
QString spokenText(QAbstractItemView& view, const QModelIndex& index) {
  if (qobject_cast<QTableView*>(&view)) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    if (table && table->tableInterface())
      if (QAccessibleInterface* cell = table->tableInterface()->cellAt(index.row(), index.column()))
        return cell->text(QAccessible::Name);
  }
  const QString text = index.data(Qt::AccessibleTextRole).toString();
  return text.isEmpty() ? index.data(Qt::DisplayRole).toString() : text;
}

// The cells of the window's grids whose spoken text differs from the painted one, one line a cell.
QStringList differences(QWidget* window) {
  QStringList found;
  for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
    QAbstractItemModel* model = view->model();
    if (!view->isVisible() || !model) continue;
    auto* table = qobject_cast<QTableView*>(view);
    const int rows = std::min(model->rowCount(view->rootIndex()), 50);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
        if (table && (table->isColumnHidden(column) || table->isRowHidden(row))) continue;
        const QModelIndex index = model->index(row, column, view->rootIndex());
        const std::optional<QString> painted = paintedText(*view, index);
        if (!painted) continue;
        const QString spoken = spokenText(*view, index);
        if (spoken != *painted)
          found << window->windowTitle() + u' ' + view->objectName() +
                       QStringLiteral(" [%1,%2] ").arg(row).arg(column) +
                       model->headerData(column, Qt::Horizontal).toString() + QStringLiteral(": painted \"") +
                       *painted + QStringLiteral("\", read \"") + spoken + u'"';
      }
    }
  }
  return found;
}

class MenuGridsText : public testing::TestWithParam<app::MenuEntry> {
 protected:
  static void SetUpTestSuite() {
    // The program takes the environment's locale (LC_ALL) for its screens; the test program's start sets C.
    before_ = new QLocale;
    QLocale::setDefault(QLocale::system());
    folder_ = new testsupport::TemporaryProgramFolder(false);
    // The separator setting a comma: under C the screens keep the locale's point all the same.
    ASSERT_TRUE(folder_->write(QStringLiteral("Derado7RE.ini"),
                               "[DB]\r\nHostName=localhost\r\nfirm=1\r\n[User]\r\nsklad=0\r\noptopt=1\r\ntara="
                               "1\r\nview_ost=1\r\nmydelimitter=,\r\n"));
    ASSERT_TRUE(testsupport::copyTemplateDatabase(folder_->path() + QStringLiteral("derado7re.fdb")));
    db_ = new shell::Db;
    form_ = new app::TForm1(*db_, [](const QString&) {});
    form_->show();
    form_->FormCreate();
    // Prices, costs and stock with fractions, so that every number column shows a separator.
    db_->exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (1, '1', 'Бакалея', 0)"));
    testsupport::addGoods(*db_, testsupport::GoodsRow(1, QStringLiteral("Чай"), 12.35)
                                    .withGroup(1)
                                    .withCost(10.5)
                                    .withPackSize(2.5)
                                    .withMinStock(1.25)
                                    .withBarcode(QStringLiteral("4600000000015")));
    testsupport::addGoods(*db_, testsupport::GoodsRow(2, QStringLiteral("Кофе"), 14.82)
                                    .withGroup(1)
                                    .withCost(11.75)
                                    .withUnit(QStringLiteral("кг")));
    testsupport::addLedgerRow(*db_, 1, 0, 1, 3.5);
    testsupport::addLedgerRow(*db_, 2, 0, 1, 0.75);
    // Today's documents with kopecks and fractions, so that journals, their documents and reports show them too.
    turnovertest::DocumentRow receipt;
    receipt.date = QDate::currentDate();
    receipt.warehouse = 0;
    receipt.firm = QStringLiteral("1");
    receipt.counterparty = QStringLiteral("0");
    receipt.lines = {{1, 2.5, 10.5, 12.35, 0, {}}, {2, 55.5, 11.75, 14.82, 0, {}}};
    turnovertest::addReceipt(*db_, receipt);
    turnovertest::DocumentRow sale = receipt;
    sale.lines = {{1, 1.5, 10.5, 12.35, 0, {}}, {2, 0.75, 11.75, 14.82, 0.5, {}}};
    turnovertest::addSale(*db_, sale);
    sale.kind = 1;  // a return
    sale.lines = {{2, 0.25, 11.75, 14.82, 0, {}}};
    turnovertest::addSale(*db_, sale);
    testsupport::addCash(*db_, fiscal::CashDirection::Receipt, shell::Currency::fromDouble(1485.42),
                         QDate::currentDate());
    testsupport::addCash(*db_, fiscal::CashDirection::Outflow, shell::Currency::fromDouble(12.5), QDate::currentDate());
    db_->commit();
    form_->createWindows();
    form_->session().rights = 7;
    form_->session().user_name = QStringLiteral("Админ");
    form_->afterLogIn();
  }
  static void TearDownTestSuite() {
    delete form_;
    delete db_;
    delete folder_;
    QLocale::setDefault(*before_);
    delete before_;
  }

  static QList<QWidget*> shownWindows() {
    QList<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top != form_ && top->isVisible() && !qobject_cast<QMenu*>(top) && top->windowType() != Qt::ToolTip)
        shown << top;
    return shown;
  }

  static inline QLocale* before_ = nullptr;
  static inline testsupport::TemporaryProgramFolder* folder_ = nullptr;
  static inline shell::Db* db_ = nullptr;
  static inline app::TForm1* form_ = nullptr;
};

TEST_P(MenuGridsText, EveryGridReadsWhatItPaints) {
  const app::MenuEntry& entry = GetParam();
  for (QWidget* window : shownWindows()) window->hide();
  QStringList found;
  QStringList seen;
  const auto look = [&](QWidget* window) {
    seen << window->windowTitle();
    found << differences(window);
  };
  // A window that waits for an answer is looked at and closed, as the operator would; once the windows are open,
  // their questions (a report's "Выбрать?", a journal's "Открыть документ?") are answered yes.
  bool answerYes = false;
  QTimer modal;
  QObject::connect(&modal, &QTimer::timeout, [&] {
    QWidget* waiting = QApplication::activeModalWidget();
    if (!waiting) return;
    look(waiting);
    auto* box = qobject_cast<QMessageBox*>(waiting);
    QAbstractButton* yes = box ? box->button(QMessageBox::Yes) : nullptr;
    if (box && !yes) yes = box->button(QMessageBox::Ok);
    if (answerYes && yes)
      yes->click();
    else if (auto* dialog = qobject_cast<QDialog*>(waiting))
      dialog->reject();
    else
      waiting->close();
  });
  modal.start(50);
  const auto settle = [] {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  };
  form_->runHandler(entry.handler);
  settle();
  const QList<QWidget*> opened = shownWindows();
  for (QWidget* window : opened) look(window);
  // The rows of the journals and reports: their command that reads them, as shown at opening.
  answerYes = true;
  for (QWidget* window : opened)
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
      if (button->isVisible() && button->isEnabled() && readsRows(button)) {
        button->click();
        settle();
        // A report reads on a connection of its own: its rows come a moment later.
        QElapsedTimer waited;
        waited.start();
        while (!hasRows(window) && waited.elapsed() < 3000) QTest::qWait(20);
        look(window);
      }
  // The goods pickers of the windows opened, and what a double click on a grid's first row opens (a journal's
  // document, a report's details).
  for (QWidget* window : opened) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
      if (button->isVisible() && button->isEnabled() && opensAPicker(button)) {
        button->click();
        settle();
        for (QWidget* picker : shownWindows())
          if (!opened.contains(picker)) look(picker);
      }
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
      if (!view->isVisible() || !view->model() || view->model()->rowCount(view->rootIndex()) == 0) continue;
      const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
      view->setCurrentIndex(first);
      emit view->doubleClicked(first);
      settle();
      for (QWidget* shown : shownWindows())
        if (!opened.contains(shown)) {
          look(shown);
          shown->hide();
        }
    }
  }
  modal.stop();
  EXPECT_TRUE(found.isEmpty()) << entry.caption.toStdString() << ":\n" << found.join(u'\n').toStdString();
  if (seen.isEmpty()) std::cout << entry.caption.toStdString() << ": no window\n";
  for (QWidget* window : shownWindows()) window->hide();
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuGridsText, testing::ValuesIn(menuWindows()),
                         [](const testing::TestParamInfo<app::MenuEntry>& info) {
                           return info.param.name.toStdString();
                         });

}  // namespace
