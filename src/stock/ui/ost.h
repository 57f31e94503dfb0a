// Tf_ost, "Остатки": the stock balances on a date with its search, exports, print and the supplier request.
#pragma once

#include "catalog/picker_callers.h"
#include "shell/background_reader.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"
#include "stock/ost_balances.h"
#include "stock/ost_request.h"

#include <QPoint>
#include <QPointer>
#include <QStandardItemModel>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace catalog {
class Tf_gal;
class Tf_post;
}  // namespace catalog
namespace reports {
class PreparedReport;
class TemplateEditor;
}  // namespace reports
namespace shell {
class ShellServices;
}
namespace wholesale {
class Tf_zp3;
}

namespace stock {

class BalanceTableModel;

// What the window reaches outside itself; an empty one does nothing.
struct OstNeighbours {
  std::function<QWidget*()> mainWindow;
  std::function<wholesale::Tf_zp3*()> requestWindow;
  std::function<catalog::Tf_gal*()> pictures;
  std::function<catalog::Tf_post*()> firmPicker;         // the firm box's click
  std::function<void(const QString& fileName)> Sendftp;  // a bare name in the exchange folder
  std::function<void(const reports::PreparedReport&)> preview;
  // "Спец.сервис": the special service window, above rights level 5.
  std::function<void()> specialService;
};

class Tf_ost : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_ost(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_ost() override;

  void setNeighbours(OstNeighbours neighbours) { neighbours_ = std::move(neighbours); }

  // The counterparty picker's caller code of the firm box.
  static constexpr int kFirmCaller = 11;

  // ---- Components, in design order -------------------------------------
  shell::TLabel* Label3 = nullptr;  // "На дату"
  shell::TDateEdit* DateEdit3 = nullptr;
  shell::TLabel* Label4 = nullptr;  // "Фирма"
  shell::TDBEdit* DBEdit3 = nullptr;
  shell::TLabel* Label5 = nullptr;  // "Склад"
  shell::TComboBox* DBLookupComboBox1 = nullptr;
  shell::TCheckBox* CheckBox2 = nullptr;  // "Фильтр   по складу"
  shell::TCheckBox* CheckBox1 = nullptr;  // "Фильтр по группам"
  shell::TCheckBox* CheckBox4 = nullptr;  // "Без нулевых значений"
  shell::TGroupBox* GroupBox4 = nullptr;
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Все  группы"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Отметить все"
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Убрать отметки"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Выборка  "
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TLabel* Label1 = nullptr;               // " Всего (закупка/розница) :"
  shell::TLabel* Label2 = nullptr;               // the totals
  shell::TSpeedButton* SpeedButton3 = nullptr;   // "Печать"
  shell::TSpeedButton* SpeedButton9 = nullptr;   // "Редактор"
  shell::TSpeedButton* SpeedButton14 = nullptr;  // "Упростить"
  shell::TSpeedButton* SpeedButton15 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;  // close
  shell::TGroupBox* GroupBox2 = nullptr;        // "По артикулу"
  shell::TEdit* Edit1 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TGroupBox* GroupBox3 = nullptr;  // "По штрихкоду"
  shell::TEdit* Edit2 = nullptr;
  shell::TSpeedButton* SpeedButton8 = nullptr;
  shell::TSpeedButton* SpeedButton10 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;   // "Создать заявку"
  shell::TMenuItem* MenuItem2 = nullptr;   // "Добавить в заявку"
  shell::TMenuItem* MenuItem3 = nullptr;   // "Записать заявку в БД"
  shell::TMenuItem* MenuItem5 = nullptr;   // "В Excel"
  shell::TMenuItem* MenuItem6 = nullptr;   // "Как WEB-страницу"
  shell::TMenuItem* MenuItem7 = nullptr;   // "Прайс-лист (формат ВЕБ-страницы)"
  shell::TMenuItem* MenuItem8 = nullptr;   // "В файл обмена"
  shell::TMenuItem* MenuItem12 = nullptr;  // "Обмен для ревизии"
  shell::TMenuItem* MenuItem10 = nullptr;  // "Выборка по минусам"
  shell::TSaveDialog* SaveDialog1 = nullptr;
  shell::TSaveDialog* SaveDialog2 = nullptr;
  shell::TSaveDialog* SaveDialog3 = nullptr;  // the spreadsheet

  // m_otch_ostClick: the date, firm, warehouses and groups set again, the
  // purchase columns by rights; the window shown beside the main window.
  void openFromMenu(QPoint mainWindowTopLeft);

  // The published handlers.
  void SpeedButton2Click();  // the selection
  void MenuItem10Click();    // negative balances
  void DBGrid1TitleClick(int column);
  void SpeedButton3Click();   // print
  void SpeedButton9Click();   // template designer
  void SpeedButton14Click();  // simplify
  void SpeedButton1Click();   // all groups
  void SpeedButton5Click();   // tick all
  void SpeedButton6Click();   // untick all
  void SpeedButton10Click();  // special service
  void SpeedButton15Click();  // special service
  void MenuItem1Click();      // new request
  void MenuItem2Click();      // add to the request
  void MenuItem3Click();      // write the request
  void MenuItem5Click();      // spreadsheet
  void MenuItem6Click();      // balances web page
  void MenuItem7Click();      // price list
  void MenuItem8Click();      // exchange file
  void MenuItem12Click();     // stocktaking file
  void Edit1Enter();          // article, in the list
  void SpeedButton7Click();   // article, single item
  void Edit2Enter();          // barcode, in the list
  void SpeedButton8Click();   // barcode, single item
  void showPicture();         // F7
  void DBEdit3Click();        // the firm picker
  // The firm of the selection, by its code (FOBJECT).
  void setFirm(const QString& code);
  const QString& firmCode() const { return firmCode_; }

  BalanceTableModel* balances() const { return SQLot_ost_; }
  QStandardItemModel* requestLines() const { return SQL_zp_; }
  const BalanceRequest& request() const { return request_; }
  int currentRow() const;
  void selectRow(int row);
  bool isSimplified() const { return !fullTable_; }
  int warehouseKey() const;
  // The selection shows its first rows and totals first; the rest of its rows
  // come from a connection of their own meanwhile, or at once when a command
  // needs every row. False while only the first rows are held.
  bool holdsWholeList() const;
  // Reads the rest now if it has not come yet; false (told) when it failed.
  bool completeList();
  // For tests and benchmarks: waits up to `ms` for the rest read meanwhile.
  bool waitForRest(int ms = 30000);

  // Questions, messages, typed answers and file choices; tests answer them
  // without a box. chooseFile gives the path, empty on Cancel.
  std::function<bool(const QString& caption, const QString& text)> ask;
  std::function<void(const QString& text)> tell;
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& initial)> askText;
  std::function<QString(shell::TSaveDialog* dialog)> chooseFile;
  std::function<bool(const QString& path)> openFile;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildComponents();
  void buildLayout();
  void select(bool negative);
  void showList(BalanceList list);
  void showPage(BalancePage page);
  void readRest();
  void showRest(BalanceList list);
  void cancelRest();
  void showTotals();
  void applyColumnRights();
  void fillGroups();
  void fillRequestLines();
  void moveToGoods(std::optional<int> goods);
  void showSingle(std::optional<int> goods);
  // The goods `find` reads for `text`, handed to `show` (a move in the list or
  // the single item); a database error is told and nothing moves.
  void findGoods(std::optional<int> (*find)(shell::Db&, const QString&), const QString& text,
                 void (Tf_ost::*show)(std::optional<int>));
  bool typeAhead(QKeyEvent* key);
  bool groupTypeAhead(QKeyEvent* key);
  QString pickFile(shell::TSaveDialog* dialog);
  bool webPage(const QString& templatePath, bool priceList, QString* path);
  QString templatePath(const QString& stored) const;
  // The files for other programs (the sheet, the exchange and stocktaking files) take the shop's setting; the
  // screen and the paper take the regional separator.
  QChar separator() const;
  void inform(const QString& text) { say(tell, text); }

  shell::ShellServices& services_;
  OstNeighbours neighbours_;
  BalanceTableModel* SQLot_ost_ = nullptr;
  QStandardItemModel* SQL_zp_ = nullptr;
  QMenu* PopupMenu1_ = nullptr;
  BalanceRequest request_;
  std::vector<int> warehouses_;
  QString firmCode_;
  bool fullTable_ = true;
  bool printEnabled_ = false;
  QString lastDateText_;
  // The selection whose first rows are shown, and the zero filter it was read with.
  BalanceSelection shownSelection_;
  bool shownHideZero_ = true;
  std::unique_ptr<shell::BackgroundReader> rest_;
  QPointer<reports::TemplateEditor> editor_;
  catalog::PostCallers::Registration firmCaller_;
};

}  // namespace stock
