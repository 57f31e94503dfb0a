// Tf_pcn, "Переоценки": price changes of a period by the repricing log or by purchases, their totals and print.
#pragma once

#include "reports/purchase_reports.h"
#include "reports/ui/report_rows_model.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"

#include <QPoint>

namespace reports {

// One Repricing feeds the grid, the totals and the printout. The public widget members are created
// in the constructor and are null only until then.
class Tf_pcn : public ReportWindow {
  Q_OBJECT

 public:
  Tf_pcn(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_pcn() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TRadioGroup* RadioGroup1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Выбрать"
  shell::TSpeedButton* SpeedButton3 = nullptr;  // "Печать"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Редактор "
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TLabel* Label1 = nullptr;
  shell::TLabel* Label3 = nullptr;
  shell::TLabel* Label2 = nullptr;
  shell::TLabel* Label4 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  // m_otch_pereocClick: both dates today.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton1Click();
  void SpeedButton3Click();
  void SpeedButton2Click();
  // The result of the last successful selection; it holds no rows before the first one. The
  // reference follows later selections, so copy it to keep a state.
  const Repricing& shown() const { return shown_; }
  // Fills the report from shown() and the present labels without opening a window, and passes on
  // the success or failure of the template step.
  bool prepare(PreparedReport* prepared, QString* error) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void fill(const Repricing& result);
  // The common starting point of prepare and the template editor.
  TemplatePrint printOf() const;

  ReportRowsModel* rows_ = nullptr;
  // Replaced as a whole by fill, and kept when a later selection fails.
  Repricing shown_;
};

}  // namespace reports
