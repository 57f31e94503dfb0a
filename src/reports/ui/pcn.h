// Tf_pcn, "Переоценки": price changes of a period by the repricing log or by purchases, their totals and print.
#pragma once

#include "reports/purchase_reports.h"
#include "reports/ui/report_rows_model.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>

namespace shell {
class ShellServices;
}

namespace reports {

class PreparedReport;
class ReportRunner;
class TemplateEditor;
struct TemplatePrint;

class Tf_pcn : public shell::FormBase {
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

  std::function<void(const PreparedReport&)> preview;

  // m_otch_pereocClick: both dates today.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton1Click();
  void SpeedButton3Click();
  void SpeedButton2Click();
  bool waitForReport(int ms = 60000);
  const Repricing& shown() const { return shown_; }
  bool prepare(PreparedReport* prepared, QString* error) const;
  TemplateEditor* editor() const { return editor_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void fill(const Repricing& result);
  TemplatePrint printOf() const;

  shell::ShellServices& services_;
  std::unique_ptr<ReportRunner> runner_;
  ReportRowsModel* rows_ = nullptr;
  Repricing shown_;
  QPointer<TemplateEditor> editor_;
};

}  // namespace reports
