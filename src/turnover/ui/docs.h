// Tf_docs, the operations register: goods lines or cash orders of a period, an item's turnover, print and exports.
#pragma once

#include "catalog/picker_callers.h"
#include "reports/period_report.h"
#include "reports/prepared_report.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"
#include "turnover/operations_register.h"
#include "turnover/ui/cursor_model.h"

#include <QHash>
#include <QPoint>
#include <functional>
#include <memory>

namespace catalog {
class Tf_post;
class Tf_sklad;
}  // namespace catalog
namespace shell {
class ShellServices;
}

namespace turnover {

class Tf_docs : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kFirmCaller = 23;
  static constexpr int kCounterpartyCaller = 24;
  static constexpr int kWarehouseCaller = 15;
  static constexpr int kPage = 23;  // the message table's page "operlist"

  Tf_docs(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_docs() override;

  shell::TRadioGroup* RadioGroup1 = nullptr;
  shell::TRadioGroup* RadioGroup2 = nullptr;
  shell::TDBEdit* DBEdit3 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;
  shell::TDBEdit* DBEdit12 = nullptr;
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TSpeedButton* SpeedButton9 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TDBGrid* DBGrid2 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;
  shell::TEdit* Edit1 = nullptr;
  shell::TEdit* Edit2 = nullptr;
  shell::TEdit* Edit3 = nullptr;
  shell::TEdit* Edit4 = nullptr;
  shell::TEdit* Edit5 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;
  shell::TSaveDialog* SaveDialog2 = nullptr;

  std::function<QString(shell::TSaveDialog*)> chooseSaveFile;  // empty: cancelled
  std::function<void(const reports::PreparedReport&)> preview;
  std::function<catalog::Tf_post*()> firmPicker;
  std::function<catalog::Tf_sklad*()> warehousePicker;

  // m_otch_rdClick: the dates now; below level 3 nothing more; at 3 the kind fixed.
  void openFromMenu(int rights, QPoint mainTopLeft);

  void SpeedButton2Click();  // selection
  void SpeedButton3Click();  // print
  void SpeedButton7Click();  // CSV
  void SpeedButton9Click();  // HTML
  void SpeedButton5Click();  // the line's item turnover
  void titleClick(shell::TDBGrid* grid, int column);
  void DBEdit3Click();
  void DBEdit2Click();
  void DBEdit12Click();

  CursorModel* goodsModel() const { return goods_; }
  CursorModel* moneyModel() const { return money_; }
  RegisterRequest request() const;
  // Whether the goods line's code shows white on red.
  bool codeHighlighted(int row);
  // The register's print and exports read on a connection of their own;
  // for tests: waits until the running one has delivered.
  bool waitForExport(int ms = 60000);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  void setFirm(const QString& code);
  void setCounterparty(const QString& code);
  void setWarehouse(int key);
  // Reads the register's lines in the background, then prepares its
  // template over them and hands the result to `then`.
  void withRegister(std::function<void(const reports::PreparedReport&)> then);
  // The register's template over `rows`, the lines read for `request`.
  bool prepareRegister(const RegisterRequest& request, const QVector<QVector<QVariant>>& rows,
                       reports::PreparedReport* prepared);
  void exportStarted();
  void exportEnded();
  bool typeAhead(shell::TDBGrid* grid, QKeyEvent* event);

  shell::ShellServices& services_;
  CursorModel* goods_ = nullptr;
  CursorModel* money_ = nullptr;
  std::optional<RegisterRequest> lastGoods_;
  std::unique_ptr<reports::ReportRunner> exports_;
  QString firmCode_, firmName_, counterpartyCode_, counterpartyName_;
  int warehouse_ = 0;
  bool warehouseFound_ = false;
  QString searchText_;
  QHash<QString, std::optional<int>> homeOfCode_;
  std::vector<catalog::PostCallers::Registration> callers_;
};

}  // namespace turnover
