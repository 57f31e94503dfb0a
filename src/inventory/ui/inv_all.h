// Tf_inv_all, "Ревизии": the stocktakings list: the period's stocktakings, their lines, new, copy, delete, printing.
#pragma once

#include "inventory/stocktaking_list.h"
#include "shell/journal_pages.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

class QMenu;

namespace reports {
struct PreparedReport;
}

namespace stock {

class Tf_invent;

// The period's stocktakings, as DBGrid1 shows them.
class StocktakingHeadersModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;
  void setRows(std::vector<StocktakingListRow> rows);
  const std::vector<StocktakingListRow>& rows() const { return rows_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  std::vector<StocktakingListRow> rows_;
};

// Lines of one or of all stocktakings, read a page at a time through a keyed
// cursor as the grid scrolls.
class StocktakingLinesListModel : public shell::JournalPagesModel {
  Q_OBJECT

 public:
  explicit StocktakingLinesListModel(shell::Db& db, QObject* parent = nullptr);
  // Opens the lines at their first page; throws shell::DbError, and is closed then.
  void open(const shell::CursorSource& source);
  // The lines' source while they are open.
  const shell::CursorSource* source() const { return isOpen() ? &source_ : nullptr; }
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // The first row whose `column` text begins with `text`, reading on as
  // needed; -1 when none.
  int locate(int column, const QString& text);
  QVariant value(int row, int column) const { return rowValue(row, column); }

  static constexpr int kPage = 200;

 private:
  shell::CursorSource source_;
};

// What the list reaches outside itself; an empty hook does nothing.
struct InvAllNeighbours {
  std::function<Tf_invent*()> document;
  std::function<void()> chooseWarehouse;  // the warehouse picker with caller code 11
  std::function<void()> startScanner;
  std::function<void(int goods)> showPicture;
  std::function<void()> packageStocktaking;  // Btn_upak: disabled until filled
  std::function<void()> latestStocktakings;  // SpeedButton8 "Последние": disabled until filled
  std::function<void()> showMainWindow;
};

struct InvAllDialogs {
  std::function<void(const QString& text)> say;
  std::function<bool(const QString& caption, const QString& text)> ask;
  std::function<void(const reports::PreparedReport& report)> preview;
};

class Tf_inv_all : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_inv_all(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_inv_all() override;

  void setNeighbours(InvAllNeighbours neighbours);
  void setDialogs(InvAllDialogs dialogs) { dialogs_ = std::move(dialogs); }

  // m_oper_invClick: rights 5 and more, "Упаковки" by `upak`, today's dates, shown, the scanner started.
  void openFromMenu();

  // ---- Components, in design order -------------------------------------
  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TLabel* Label1 = nullptr;  // "c"
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TLabel* Label2 = nullptr;  // "по"
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TCheckBox* CheckBox2 = nullptr;        // "Фильтр по складу"
  shell::TDBEdit* DBEdit2 = nullptr;            // the warehouse
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Новая ревизия"
  shell::TSpeedButton* SpeedButton3 = nullptr;  // "Выбрать за период"
  shell::TSpeedButton* SpeedButton8 = nullptr;  // "Последние"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Полный список"
  shell::TSpeedButton* Btn_upak = nullptr;      // "Упаковки"
  shell::TGroupBox* GroupBox2 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TDBGrid* DBGrid2 = nullptr;
  shell::TGroupBox* GroupBox3 = nullptr;
  shell::TEdit* Edit2 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "Найти по наименованию"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Печать полного списка"
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Редактор"
  shell::TSpeedButton* SpeedButton7 = nullptr;  // close
  shell::TMenuItem* MenuItem2 = nullptr;        // "Создать по выбранной ревизии"
  shell::TMenuItem* MenuItem1 = nullptr;        // "Удалить не проведенную"

  void SpeedButton1Click();  // new
  void MenuItem2Click();     // copy of the selected one
  void MenuItem1Click();     // delete the selected unposted one
  void SpeedButton3Click();  // the period list
  void SpeedButton2Click();  // the full list
  void SpeedButton4Click();  // find by name
  void SpeedButton5Click();  // print the full list
  void showLines();          // the lines of the selected stocktaking
  void sortLines(int column);
  bool preparePrint(reports::PreparedReport* prepared, QString* error);
  StocktakingHeadersModel* headers() const { return headers_; }
  StocktakingLinesListModel* lines() const { return lines_; }
  int selectedWarehouse() const { return warehouse_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  qint64 selectedNumber() const;
  void tell(const QString& text);
  void showWarehouse();
  bool typeAhead(QKeyEvent* key);

  shell::ShellServices& services_;
  StocktakingHeadersModel* headers_ = nullptr;
  StocktakingLinesListModel* lines_ = nullptr;
  QMenu* popup_ = nullptr;
  InvAllNeighbours neighbours_;
  InvAllDialogs dialogs_;
  int warehouse_ = 0;
  QString warehouseName_;
  bool fullList_ = false;
  QDate fullFrom_;
  QDate fullTo_;
};

}  // namespace stock
