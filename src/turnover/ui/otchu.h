// Tf_otchu, "Отчет по услугам", and Tf_uslzaper, "Услуги за период": the services sold, their total, web page and
// upload.
#pragma once

#include "reports/period_report.h"
#include "reports/prepared_report.h"
#include "reports/ui/report_window.h"
#include "shell/ui/date_edit.h"
#include "turnover/services_report.h"
#include "turnover/ui/cursor_model.h"

#include <QPoint>
#include <functional>

class QListWidget;
class QTableWidget;

namespace turnover {

class Tf_uslzaper;

class Tf_otchu : public reports::ReportWindow {
  Q_OBJECT

 public:
  Tf_otchu(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_otchu() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;
  shell::TSpeedButton* SpeedButton6 = nullptr;
  shell::TCheckBox* CheckBox2 = nullptr;
  shell::TEdit* Edit3 = nullptr;
  QListWidget* DBGrid2 = nullptr;  // clients
  shell::TCheckBox* CheckBox3 = nullptr;
  QListWidget* DBGrid3 = nullptr;  // masters
  shell::TRadioGroup* RadioGroup1 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TEdit* Edit1 = nullptr;
  shell::TEdit* Edit2 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TSpeedButton* SpeedButton8 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  std::function<bool(const QString& text, const QString& title)> askYesNo;
  // Sendftp with a bare file name of the exchange folder.
  std::function<void(const QString& fileName)> Sendftp;
  std::function<Tf_uslzaper*()> periodWindow;

  // MenuItem17Click: the dates now, the groups, masters and clients read anew.
  void openFromMenu(QPoint mainTopLeft);
  void SpeedButton2Click();  // selection
  void SpeedButton3Click();  // print
  void MenuItem1Click();     // web page and upload
  void SpeedButton7Click();  // clients' prepaid sum
  void SpeedButton8Click();  // services in a period
  void Edit3Enter();
  CursorModel* lines() const { return lines_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  ServicesRequest currentRequest() const;
  bool prepare(reports::PreparedReport* prepared);

  CursorModel* lines_ = nullptr;
  std::optional<ServicesRequest> selected_;
};

class Tf_uslzaper : public reports::ReportWindow {
  Q_OBJECT

 public:
  Tf_uslzaper(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_uslzaper() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TCheckBox* CheckBox2 = nullptr;
  shell::TLabel* Label4 = nullptr;
  QTableWidget* DBGrid1 = nullptr;  // services
  QTableWidget* DBGrid2 = nullptr;  // clients
  shell::TMenuItem* MenuItem1 = nullptr;
  shell::TMenuItem* MenuItem2 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;
  shell::TLabel* LabelBusy = nullptr;

  // Shows the report's period in the list while its own dates say today.
  void openFor(const reports::Period& period, QPoint topLeft);
  void SpeedButton2Click();
  void MenuItem1Click();  // clients of the current service
  void MenuItem2Click();  // every client

 private:
  void run(const reports::Period& period, std::optional<int> client);
  void fillClients(const std::vector<ServiceClient>& clients);
  void allClients();

  ServicesInPeriod shown_;
};

}  // namespace turnover
