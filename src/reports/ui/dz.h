// Tf_dz, "Задолжности": sales of a period not posted or not paid, for a client or all, their total and file.
#pragma once

#include "catalog/picker_callers.h"
#include "reports/period_report.h"
#include "reports/seller_debts.h"
#include "reports/ui/report_pickers.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>
#include <optional>

namespace reports {

class Tf_dz : public ReportWindow {
  Q_OBJECT

 public:
  Tf_dz(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_dz() override;

  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;
  shell::TComboBox* ComboBox1 = nullptr;
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  // Supplies the picker window for DBEdit1; while it is unset, a click on the field does nothing.
  FirmPickerSource clientPicker;

  // MenuItem23Click: both dates today; the client stays.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton1Click();  // selection
  void SpeedButton2Click();  // export
  void DBEdit1Click();
  void setClient(const QString& code, const QString& name);
  const Debts& shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill(const Debts& debts);

  ReportRowsModel* rows_ = nullptr;
  // The result in the grid, kept as the source of the export; replaced by an empty one when a
  // selection fails.
  Debts shown_;
  // True once a selection has succeeded, even with no rows; a failed one sets it back to false and
  // so blocks the export.
  bool selected_ = false;
  // The code of the picked client, empty until one is picked; used only while CheckBox1 is ticked.
  QString client_;
  catalog::PostCallers::Registration caller_;
};

}  // namespace reports
