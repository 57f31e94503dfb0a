// Tf_otgruz, "Отгрузка (калькулятор паллеты)": the shipment list window, counting goods by scanner and handing the
// list to a sale, a receipt, a transfer or a shipment list file.
#pragma once

#include "catalog/picker_callers.h"
#include "sale/sale_context.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"
#include "wholesale/shipment_handover.h"
#include "wholesale/shipment_list.h"

#include <QTableView>
#include <functional>
#include <memory>

namespace sale {
class Tf_raschod;
}
namespace receipt {
class Tf_prichod;
class Tf_oprichod;
}  // namespace receipt

namespace shipment {

class ShipmentListModel;
class Tf_vvod_o;

// The windows the list reaches; each unset one is simply not there.
struct OtgruzNeighbours {
  std::function<sale::Tf_raschod*()> saleWindow;
  std::function<receipt::Tf_prichod*()> receiptWindow;
  std::function<receipt::Tf_oprichod*()> postingWindow;
  std::function<Tf_vvod_o*()> quantityDialog;
  // Tf_post with caller code 2 at this place; the pick goes to the sale's firm.
  std::function<void(QPoint place)> showFirmPicker;
  std::function<void(const catalog::PickedFirm& firm)> applyFirmToSale;
  std::function<void(int row)> showCustomerRow;  // Tf_pokup, with y_pokup
  std::function<void(const QString& file)> playSound;
  std::function<QWidget*()> mainWindow;
  // The same-barcode chooser under farm; unset: nothing is picked.
  std::function<std::optional<size_t>(const std::vector<sale::StockCandidate>& rows)> chooseStock;
};

class Tf_otgruz : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_otgruz(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_otgruz() override;

  shell::TSpeedButton* SpeedButton3 = nullptr;  // "В продажу"
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "В закупку/списание"
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "В перемещение/оприходование"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "В файл обмена"
  shell::TSpeedButton* SpeedButton10 = nullptr;
  shell::TEdit* Edit2 = nullptr;  // the scanner's and keyboard's entry
  shell::TSpeedButton* SpeedButton9 = nullptr;
  shell::TEdit* e_prefix = nullptr;  // one more label prefix
  QTableView* StringGrid2 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;  // "Удалить строку"
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TSaveDialog* SaveDialog1 = nullptr;

  void setNeighbours(OtgruzNeighbours neighbours);
  ShipmentList& list() { return *list_; }

  // MenuItem31Click: placed at `place`, the date check done by the caller,
  // shown with the lines it had, the focus in Edit2.
  void openFromMenu(QPoint place);

  // The published routines.
  void SHKOD_V(const QString& code);
  void vibor(const QString& code);
  void vibor2(Currency qty, int goods);

  // Entry field: one typed character, Enter included ("\r").
  void Edit2UTF8KeyPress(const QString& character);
  const QString& collectedCode() const { return collected_; }
  bool StringGrid2KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void StringGrid2Click();
  void MenuItem1Click();
  void e_firm1Click();

  // The hand-overs. False when nothing was handed over (told why).
  bool SpeedButton3Click();  // into the sale
  bool SpeedButton4Click();  // into the receipt or write-off
  bool SpeedButton6Click();  // into a transfer
  bool SpeedButton5Click();  // into a shipment list file
  bool writeFile(const QString& path);

  // Messages and questions; tests set them to record and answer.
  std::function<void(const QString&)> tellHook;
  std::function<bool(const QString& caption, const QString& text)> askHook;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void tell(const QString& text);
  bool ask(const QString& caption, const QString& text);
  void showList();
  void backToEntry();
  std::optional<std::vector<HandoverLine>> checked();
  // The checked lines into the document of a receiving window that `openNew`
  // has just opened anew; false when nothing goes, the window did not open or
  // a line is refused.
  bool fillOpened(receipt::ReceiptDocument& document, const std::function<bool()>& openNew);

  shell::ShellServices& services_;
  sale::SaleContext context_;
  std::unique_ptr<ShipmentList> list_;
  ShipmentListModel* model_ = nullptr;
  OtgruzNeighbours neighbours_;
  QString collected_;
  catalog::PostCallers::Registration firmCaller_;
};

}  // namespace shipment
