// Tf_svodz, the procurement summary: receipt-type documents of a kind, their prints, the purchase book and file.
#pragma once

#include "catalog/picker_callers.h"
#include "reports/purchase_reports.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>
#include <optional>

namespace reports {

class Tf_svodz : public ReportWindow {
  Q_OBJECT

 public:
  Tf_svodz(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_svodz() override;

  shell::TDBEdit* DBEdit1 = nullptr;  // warehouse
  shell::TDBEdit* DBEdit2 = nullptr;  // supplier
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TGroupBox* GroupBox1 = nullptr;  // "Фильтр"
  shell::TCheckBox* CheckBox1 = nullptr;
  shell::TCheckBox* CheckBox2 = nullptr;
  shell::TCheckBox* CheckBox3 = nullptr;
  shell::TCheckBox* CheckBox4 = nullptr;
  shell::TCheckBox* CheckBox6 = nullptr;
  shell::TCheckBox* CheckBox7 = nullptr;
  shell::TCheckBox* CheckBox5 = nullptr;  // "По поставщику"
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  FirmPickerSource supplierPicker;
  WarehousePickerSource warehousePicker;

  // m_otch_zakupClick: the current warehouse, the own firm, today; the list emptied.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton2Click();  // "Выборка"
  void SpeedButton1Click();  // "Печать"
  void SpeedButton3Click();  // "Печать книги закупок"
  void SpeedButton4Click();  // "Редактор шаблона"
  void SpeedButton5Click();  // "В файл"
  void DBEdit1Click();
  void DBEdit2Click();
  void setWarehouse(int key);
  void setSupplier(const QString& code);
  ProcurementKind kind() const;
  const std::optional<Procurement>& shown() const { return shown_; }
  // The print of the list (false) or of the purchase book (true); false and
  // *error when its data or template fail.
  bool prepare(bool book, PreparedReport* prepared, QString* error);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layOut();
  void kindTicked(shell::TCheckBox* box, bool checked);
  void fill(const std::optional<Procurement>& result);
  std::optional<TemplatePrint> printOf(bool book, QString* error);

  ReportRowsModel* rows_ = nullptr;
  std::optional<Procurement> shown_;
  // The chosen warehouse's key; 0 is a warehouse of its own (the first one).
  std::optional<int> warehouse_;
  QString warehouseName_;
  QString supplier_;
  catalog::PostCallers::Registration caller_;
};

}  // namespace reports
