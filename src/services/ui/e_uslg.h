// Tf_e_uslg, "Карта услуги": the service card opened new, as a copy or on a service, and its two saves.
#pragma once

#include "services/service_catalog.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QSpinBox>
#include <functional>

namespace shell {
class ShellServices;
}

namespace services {

class RowsModel;

class Tf_e_uslg : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_e_uslg(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_e_uslg() override;

  shell::TLabel* Label1 = nullptr;  // the code
  shell::TEdit* Edit2 = nullptr;    // name
  shell::TEdit* Edit4 = nullptr;    // price
  shell::TEdit* Edit5 = nullptr;    // max discount
  shell::TEdit* Edit8 = nullptr;    // barcode
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TEdit* Edit9 = nullptr;  // extra properties
  QSpinBox* SpinEdit1 = nullptr;
  shell::TEdit* Edit10 = nullptr;     // notes
  shell::TDBGrid* DBGrid1 = nullptr;  // groups
  shell::TDBGrid* DBGrid2 = nullptr;  // firms
  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TBitBtn* BitBtn1 = nullptr;
  shell::TSpeedButton* SpeedButton6 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;
  shell::TSpeedButton* SpeedButton9 = nullptr;  // "Показать список кодов"

  // Called after every save: the open services lists read again.
  std::function<void()> saved;
  // The list of codes "alcj.txt" in the short-texts window under the main window.
  std::function<void()> showCodeList;

  // A new card (every field empty, price and discount "0"), a copy of the
  // service (a new code) or the service itself.
  void openNew(QPoint topLeft);
  void openCopy(int key, QPoint topLeft);
  void openEdit(int key, QPoint topLeft);

  void BitBtn1Click();       // saves a new service
  void SpeedButton6Click();  // saves the changed service
  void SpeedButton1Click();  // the barcode
  void SpeedButton9Click();  // the list of codes
  void SpinEdit1EditingDone();
  bool isEditMode() const { return BitBtn1->isHidden(); }
  int currentGroup() const;
  int currentFirm() const;
  void selectGroup(int key);
  void selectFirm(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void reloadLists();
  void fill(const ServiceCard& card);
  void setEditMode(bool edit);
  void place(QPoint topLeft);
  ServiceCard gathered() const;
  void save(CardMode mode);

  shell::ShellServices& services_;
  RowsModel* groups_;
  RowsModel* firms_;
  int editedKey_ = 0;
  QString search_;  // the lists' type-ahead text
};

}  // namespace services
