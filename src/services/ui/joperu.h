// Tf_joperu, "Журнал проведенных услуг": the posted service documents of a period, their count and the total of
// one payment kind.
#pragma once

#include "services/service_journal.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>
#include <memory>

namespace shell {
class BackgroundReader;
class ShellServices;
}  // namespace shell

namespace services {

class RowsModel;

class Tf_joperu : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_joperu(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_joperu() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton8 = nullptr;  // "Показать"
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TRadioGroup* rg1 = nullptr;
  shell::TDBEdit* DBEdit1 = nullptr;  // the total
  shell::TEdit* Edit1 = nullptr;      // "Обслужено"

  // Double click: the document in the service sale window, read-only.
  std::function<void(int number)> openDocument;
  std::function<void()> showMainWindow;

  // MenuItem16Click: today in both dates (fixed below `dateRights`), shown.
  void openFromMenu(QPoint mainTopLeft, bool datesEnabled);
  void SpeedButton8Click();
  void rg1Click();
  void DBGrid1DblClick();
  // The total is read in the background; tests wait for it.
  bool waitForTotal(int ms = 30000);

  RowsModel* documentModel() const { return documents_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::optional<JournalPeriod> period();
  void readTotal(const JournalPeriod& period);

  shell::ShellServices& services_;
  RowsModel* documents_;
  std::unique_ptr<shell::BackgroundReader> reader_;
  std::shared_ptr<ServiceJournalPages> pages_;
  JournalPeriod shown_;
};

}  // namespace services
