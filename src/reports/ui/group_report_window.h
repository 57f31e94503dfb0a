// GroupReportWindow: the shape the group-filtered goods reports share (firm, warehouse, period, group list, grid,
// totals, balance line, CSV); GroupReportOf: such a window over a report's rows, its columns as a table.
#pragma once

#include "catalog/picker_callers.h"
#include "reports/group_report.h"
#include "reports/period_report.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>
#include <algorithm>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QTableView;

namespace reports {

class GroupReportWindow : public ReportWindow {
  Q_OBJECT

 public:
  ~GroupReportWindow() override;

  shell::TLabel* Label3 = nullptr;
  shell::TDBEdit* DBEdit3 = nullptr;  // the firm
  shell::TLabel* Label4 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;  // the warehouse
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Отметить все"
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Убрать отметки"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Выборка  "
  shell::TSpeedButton* SpeedButton7 = nullptr;  // "В Excel"
  shell::TSpeedButton* SpeedButton4 = nullptr;  // close
  QTableView* DBGrid2 = nullptr;
  shell::TLabel* Label1 = nullptr;
  shell::TLabel* l_itogo = nullptr;
  shell::TLabel* Label2 = nullptr;
  shell::TLabel* l_itogo_z = nullptr;
  shell::TLabel* Label5 = nullptr;
  shell::TLabel* l_itogo_m = nullptr;
  shell::TLabel* Label7 = nullptr;
  shell::TLabel* l_ost1 = nullptr;
  shell::TLabel* Label6 = nullptr;
  shell::TLabel* l_ost = nullptr;
  shell::TLabel* LabelBusy = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;

  // What the window asks outside itself; tests answer at once.
  WarehousePickerSource warehousePicker;
  FirmPickerSource firmPicker;
  std::function<void()> showMainWindow;

  // The menu's opening: placed below the main window, the firm and the
  // warehouse of the settings, the groups afresh and unticked, today's dates.
  void openFromMenu(QPoint mainTopLeft);

  void SpeedButton2Click();  // build
  void SpeedButton7Click();  // CSV
  void SpeedButton5Click();  // tick all
  void SpeedButton6Click();  // untick all
  void DBEdit2Click();
  void DBEdit3Click();
  void balanceLine();  // a cell click or Enter in the grid
  void sortBy(int column);
  // One key typed into the group list: Esc and Backspace clear the search.
  void groupListKey(const QString& text, bool clear);

  // The grid's rows, as the grid shows them.
  ReportRowsModel* gridRows() const { return rows_; }

  int warehouse() const { return warehouse_; }
  void setWarehouse(int key);
  void setFirm(const QString& code);
  QString keyList() const { return keyList_; }

 protected:
  GroupReportWindow(const shell::FormEnvironment& environment, shell::ShellServices& services, int warehouseCaller,
                    int firmCaller, QWidget* parent);

  // The ticked keys, in list order.
  std::vector<int> tickedGroups() const;
  // The report of the window: run in the background, `show` on success.
  virtual void runReport(const Period& period) = 0;
  // The lines of the file; empty when there is no report to write.
  virtual QStringList csvLines() const = 0;
  // The grid's cells by row; column 0 holds the goods key.
  virtual int rowCount() const = 0;
  virtual void sortRows(int column) = 0;
  virtual void showRows() = 0;
  virtual void clearReport() = 0;

  void setColumns(const QStringList& captions);
  static QString shown(double value);  // "0.##"
  // The built report's totals below the grid; the file may now be written.
  void showTotals(shell::Currency retail, shell::Currency cost, bool marginShown, shell::Currency margin);
  // A failed build: no report, an empty grid and the message.
  void fail(const QString& error);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  QString keyList_ = QString::number(kNoGroupKey);
  ReportRowsModel* rows_ = nullptr;

 private:
  void fillGroups();
  void layOut();

  int warehouseCaller_;
  int firmCaller_;
  int warehouse_ = 0;
  QString warehouseName_;
  catalog::PostCallers::Registration firmRegistration_;
};

// A column of a group report's grid: its title and the field of the row it
// shows and sorts by.
template <typename Row>
struct GroupReportColumn {
  QString title;
  std::variant<int Row::*, double Row::*, QString Row::*> field;
};

// A group report window over a report's rows: the last built report, and
// the grid's cells and title-click sorts from a table of its columns (a
// column past the last one is the last one).
template <typename Report>
class GroupReportOf : public GroupReportWindow {
 public:
  using Row = typename decltype(Report::rows)::value_type;

  const std::optional<Report>& report() const { return report_; }

 protected:
  GroupReportOf(const shell::FormEnvironment& environment, shell::ShellServices& services, int warehouseCaller,
                int firmCaller, std::vector<GroupReportColumn<Row>> columns, QWidget* parent)
      : GroupReportWindow(environment, services, warehouseCaller, firmCaller, parent), columns_(std::move(columns)) {
    QStringList titles;
    for (const GroupReportColumn<Row>& column : columns_) titles << column.title;
    setColumns(titles);
  }

  int rowCount() const override { return report_ ? static_cast<int>(report_->rows.size()) : 0; }

  void sortRows(int column) override {
    std::visit(
        [this](auto field) {
          std::stable_sort(report_->rows.begin(), report_->rows.end(),
                           [field](const Row& a, const Row& b) { return a.*field < b.*field; });
        },
        columnAt(column).field);
  }

  void showRows() override {
    rows_->showRows(rowCount(), [this](int row, int column) -> QString {
      if (row >= rowCount()) return {};
      const Row& shownRow = report_->rows[static_cast<std::size_t>(row)];
      return std::visit([&shownRow](auto field) { return cellText(shownRow.*field); }, columnAt(column).field);
    });
  }

  void clearReport() override { report_.reset(); }

  // The built report in the grid, with its totals; the window takes it over.
  void showReport(Report&& report, shell::Currency retail, shell::Currency cost, bool marginShown,
                  shell::Currency margin) {
    report_ = std::move(report);
    showRows();
    showTotals(retail, cost, marginShown, margin);
  }

  std::optional<Report> report_;

 private:
  static QString cellText(int value) { return QString::number(value); }
  static QString cellText(double value) { return shown(value); }
  static QString cellText(const QString& value) { return value.trimmed(); }

  const GroupReportColumn<Row>& columnAt(int column) const {
    const int last = static_cast<int>(columns_.size()) - 1;
    return columns_[static_cast<std::size_t>(column >= 0 && column < last ? column : last)];
  }

  std::vector<GroupReportColumn<Row>> columns_;
};

}  // namespace reports
