// Tf_ushkod, "Печать штрих-кодов услуг": service labels gathered by group, code or scanner into a print list in
// memory, printed through the price tag templates.
#pragma once

#include "catalog/picker_callers.h"
#include "reports/report.h"
#include "services/service_labels.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QSpinBox>
#include <functional>

class QKeyEvent;

namespace catalog {
class Tf_post;
}
namespace shell {
class ShellServices;
}

namespace services {

class RowsModel;

// Where the window's reports end; tests record them.
struct LabelOutput {
  std::function<void(const reports::PreparedReport& report)> preview;
  std::function<bool(const QString& templatePath, QString* error)> design;
  std::function<catalog::Tf_post*()> firmPicker;
};

class Tf_ushkod : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kFirmCaller = 39;

  Tf_ushkod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_ushkod() override;

  shell::TDBGrid* DBGrid2 = nullptr;  // groups
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;  // the print list
  shell::TEdit* Edit3 = nullptr;      // scanner
  shell::TEdit* Edit2 = nullptr;      // service code
  shell::TSpeedButton* SpeedButton10 = nullptr;
  shell::TDBEdit* DBEdit1 = nullptr;  // firm
  shell::TDBEdit* DBEdit2 = nullptr;  // full name
  shell::TDBEdit* DBEdit3 = nullptr;  // address
  shell::TRadioGroup* RadioGroup1 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  shell::TSpeedButton* SpeedButton9 = nullptr;  // "Повторы"
  shell::TSpeedButton* SpeedButton2 = nullptr;  // "Просмотр/Печать"
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Редактор шаблона "
  shell::TSpeedButton* SpeedButton5 = nullptr;
  shell::TMenuItem* MenuItem7 = nullptr;  // groups: load into the choice list
  shell::TMenuItem* MenuItem5 = nullptr;  // choice: tick all
  shell::TMenuItem* MenuItem4 = nullptr;  // choice: untick all
  shell::TMenuItem* MenuItem3 = nullptr;  // choice: clear
  shell::TMenuItem* MenuItem6 = nullptr;  // print list: add the ticked
  shell::TMenuItem* MenuItem1 = nullptr;  // print list: clear
  shell::TMenuItem* MenuItem2 = nullptr;  // print list: delete the row

  reports::Report frReport1;
  LabelOutput output;
  std::function<void()> showMainWindow;

  // The catalogue's "Печать ценника": placed, the editor from level 4, the
  // firm of the settings, the groups read, shown.
  void openFromCatalogue(QPoint topLeft, int rights);
  void firmChosen(const catalog::PickedFirm& firm);

  void MenuItem7Click();
  void MenuItem5Click();
  void MenuItem4Click();
  void MenuItem3Click();
  void MenuItem6Click();
  void MenuItem1Click();
  void MenuItem2Click();
  void SpeedButton9Click();
  void SpeedButton10Click();
  void SpeedButton2Click();
  void SpeedButton1Click();
  void DBEdit1Click();
  void Edit2KeyPress(QChar key);
  void Edit3KeyPress(QChar key);
  void DBGrid1TitleClick(int column);  // the print list, reordered in memory
  void DBGrid2TitleClick(int column);  // the groups, read again in that order

  const ServiceLabelList& labels() const { return list_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showList(int current);
  void loadGroups();
  bool typeAhead(shell::TDBGrid* grid, QKeyEvent* key);
  void addChoice(const QStringList& items, bool select);
  void showFirm(const pricetags::FirmDetails& firm);
  QChar decimalPoint() const;

  shell::ShellServices& services_;
  RowsModel* groups_;
  RowsModel* rows_;
  ServiceLabelList list_;
  LabelScan scan_;
  QString code_;    // the code field's typed text
  QString search_;  // the grids' type-ahead text
  QString groupsOrder_;
  catalog::PostCallers::Registration firmCaller_;
};

}  // namespace services
