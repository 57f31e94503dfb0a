// Tf_e_gr, "Редактор групп товара": adds a goods group or changes one.
#pragma once

#include "catalog/group_store.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <vector>

class QStandardItemModel;

namespace shell {
class ShellServices;
}

namespace catalog {

class Tf_sklad;

// "Редактор групп товара": a new goods group or a change of one. The goods
// list opens it from its group list and hears of each save to refresh itself.
class Tf_e_gr : public shell::FormBase {
  Q_OBJECT

 public:
  enum class Mode { Closed, New, Change };
  // After a save: the goods list refreshes its lists and goes to the group.
  using Saved = std::function<void(int fid)>;

  Tf_e_gr(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_e_gr() override;

  shell::TLabel* Label1 = nullptr;
  shell::TDBEdit* DBEdit5 = nullptr;  // the group's key, read-only
  shell::TLabel* Label2 = nullptr;
  shell::TEdit* e_group_name = nullptr;
  shell::TLabel* Label3 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;  // the warehouse's name; a click opens the picker
  shell::TLabel* Label4 = nullptr;
  shell::TComboBox* ComboBox1 = nullptr;  // the unit
  shell::TCheckBox* CheckBox1 = nullptr;  // the group chosen in DBGrid1 is the parent
  shell::TLabel* Label5 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;            // live groups: key, name
  shell::TSpeedButton* SpeedButton4 = nullptr;  // stores a new group
  shell::TSpeedButton* SpeedButton5 = nullptr;  // stores a change
  shell::TSpeedButton* SpeedButton7 = nullptr;  // closes the window

  void setWarehousePicker(Tf_sklad* picker) { warehousePicker_ = picker; }
  void setSavedHook(Saved saved) { saved_ = std::move(saved); }
  // The goods list shows itself again when the editor closes.
  void setClosedHook(std::function<void()> closed) { closed_ = std::move(closed); }

  // mg_add: a new key, the name prompt, the current warehouse of the settings.
  void openNew(QPoint mainWindowTopLeft = {});
  // mg_edit: the group as stored, its unit and parent included, so that a
  // change of the name alone leaves the rest as it was. False when the group
  // cannot be read.
  bool openChange(int fid, QPoint mainWindowTopLeft = {});

  void SpeedButton4Click();
  void SpeedButton5Click();
  void DBEdit2Click();

  Mode mode() const { return mode_; }
  int groupFid() const { return fid_; }
  int skladFid() const { return skladFid_; }
  // The parent the save would store.
  int chosenParent() const;
  // Selects the candidate row of that key in DBGrid1; false when it is not listed.
  bool selectParent(int fid);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void layOut();
  void loadCandidates(int excluded);
  void showWarehouse(int fid);
  void showUnit(const QString& unit);
  GroupDraft draft() const;
  void finish(int fid);

  shell::ShellServices& services_;
  GroupStore store_;
  QStandardItemModel* candidates_ = nullptr;
  std::vector<int> candidateKeys_;
  QPointer<Tf_sklad> warehousePicker_;
  Saved saved_;
  std::function<void()> closed_;
  Mode mode_ = Mode::Closed;
  int fid_ = 0;
  int skladFid_ = 0;
  int storedParent_ = 0;  // kept when the stored parent is no longer listed
};

}  // namespace catalog
