// Tf_jkasu, "Кассовый журнал услуг": the service cash rows of a period in one direction and the period's total.
#pragma once

#include "services/service_journal.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>

namespace shell {
class ShellServices;
}

namespace services {

class RowsModel;

class Tf_jkasu : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_jkasu(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_jkasu() override;

  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TRadioGroup* RadioGroup2 = nullptr;  // "Расход", "Приход"
  shell::TSpeedButton* SpeedButton8 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TDBGrid* DBGrid2 = nullptr;
  shell::TEdit* Edit1 = nullptr;  // the total

  // Called when the journal closes; may be left unset.
  std::function<void()> showMainWindow;

  void openFromMenu(QPoint mainTopLeft, bool datesEnabled);
  void SpeedButton8Click();
  void DBGrid2TitleClick(int column);

  RowsModel* rowModel() const { return rows_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Fills the grid and the total from shown_, the radio group and order_.
  void list();

  shell::ShellServices& services_;
  // A child of the form, which deletes it.
  RowsModel* rows_;
  // The period last accepted by Show. Sorting uses it, whatever the date fields say by then.
  JournalPeriod shown_;
  // Name of the column to sort by; empty after each Show.
  QString order_;
  // Text typed in the grid so far, kept until Escape.
  QString search_;
};

}  // namespace services
