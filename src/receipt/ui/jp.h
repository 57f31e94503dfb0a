// Tf_jp, "Журнал закупок / Списаний": the receipts journal window listing the receipt-type documents of a period.
#pragma once

#include "catalog/picker_callers.h"
#include "receipt/receipt_journal.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QDateTime>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace catalog {
class Tf_post;
class Tf_sklad;
}  // namespace catalog
namespace sale {
class Tf_raschod;
}
namespace shell {
class JournalFirmAndWarehouse;
class ShellServices;
}  // namespace shell

namespace receipt {

class ReceiptJournalModel;
class Tf_prichod;
class Tf_oprichod;
struct StoredReceipt;

// What the journal reaches outside itself; an empty one does nothing.
struct JpNeighbours {
  std::function<QWidget*()> mainWindow;
  std::function<Tf_prichod*()> receiptWindow;
  std::function<Tf_oprichod*()> postingWindow;
  std::function<sale::Tf_raschod*()> saleWindow;
  std::function<catalog::Tf_post*()> postPicker;
  std::function<catalog::Tf_sklad*()> warehousePicker;
};

// The receipts journal: filters, totals of posted purchases, deleting an
// unposted document, reopening, copying into a purchase and turning a
// receipt into a sale. Created once at start-up; closing hides it.
class Tf_jp : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kFirmPickerCode = 10;       // post_caller: own firm
  static constexpr int kSupplierPickerCode = 32;   // post_caller: supplier
  static constexpr int kWarehousePickerCode = 26;  // sklad_caller

  Tf_jp(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_jp() override;

  void setNeighbours(JpNeighbours neighbours) { neighbours_ = std::move(neighbours); }

  // ---- Components, in design order -------------------------------------
  shell::TLabel* Label1 = nullptr;  // "с"
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TLabel* Label2 = nullptr;  // "по"
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;  // "по выбранной фирме и складу"
  shell::TDBEdit* DBEdit6 = nullptr;      // the own firm; a click picks another
  shell::TDBEdit* DBEdit2 = nullptr;      // the warehouse; a click picks another
  shell::TCheckBox* CheckBox2 = nullptr;  // "по поставщику"
  shell::TLabel* Label3 = nullptr;        // "Поставщик"
  shell::TDBEdit* DBEdit3 = nullptr;
  shell::TLabel* Label4 = nullptr;  // "сумма з."
  shell::TDBEdit* DBEdit4 = nullptr;
  shell::TLabel* Label5 = nullptr;  // "сумма р."
  shell::TDBEdit* DBEdit5 = nullptr;
  shell::TSpeedButton* SpeedButton8 = nullptr;  // "Показать"
  shell::TSpeedButton* SpeedButton7 = nullptr;  // closes the window
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TMenuItem* MenuItem5 = nullptr;  // "Удалить не проведенную"
  shell::TMenuItem* MenuItem4 = nullptr;  // "Открыть операцию"
  shell::TMenuItem* MenuItem1 = nullptr;  // "По поставщику"
  shell::TMenuItem* MenuItem2 = nullptr;  // "Создать закупку"
  shell::TMenuItem* MenuItem3 = nullptr;  // "Создать продажу"

  // m_jrn_pClick: the items for `rights` (enabled for 3 < L < 11), both
  // dates at `now`, the window at the main window's left edge 35 pixels
  // below its top reaching to 50 pixels above the screen's bottom, the firm
  // of the setting firm and the warehouse of sklad, the supplier following
  // the current row, the purchase sums hidden below L 4. Shown, not listed.
  void openFromMenu(int rights, QPoint mainWindowTopLeft, const QDateTime& now);

  void openFirm(const QString& code);
  void openWarehouse(int key);
  void openSupplier(const QString& code);  // the supplier chosen through the picker

  // The published handlers.
  void SpeedButton8Click();  // "Показать"
  void MenuItem1Click();     // "По поставщику"
  void MenuItem5Click();     // "Удалить не проведенную"
  void DBGrid1DblClick();    // "Открыть операцию"
  void MenuItem2Click();     // "Создать закупку"
  void MenuItem3Click();     // "Создать продажу"
  void DBGrid1TitleClick(int column);
  void DBGrid1KeyPress(const QString& text, bool escape);
  void DBEdit6Click();
  void DBEdit2Click();
  void DBEdit3Click();

  ReceiptJournalModel* list() const { return SQL_jp_; }
  int currentRow() const;
  void selectRow(int row);
  QMenu* popupMenu() const { return popm_; }

  // Questions (Yes/No; OK/Cancel for the deletion) and messages; tests
  // answer and read them without a box.
  std::function<bool(const QString& caption, const QString& text)> ask;
  std::function<void(const QString& text)> tell;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildComponents();
  void buildLayout();
  ReceiptJournalRequest request() const;
  void list(const ReceiptJournalRequest& request, bool withTotals);
  void showSupplier();
  void showTotals(const ReceiptJournalTotals& totals);
  bool supplierKnown(const ReceiptJournalRequest& asked);  // says so when not
  bool question(const QString& caption, const QString& text, bool okCancel);
  void inform(const QString& text) { say(tell, text); }
  std::optional<StoredReceipt> storedOfCurrentRow();
  // Whether the user may reopen a document of that kind: the back office's
  // kinds only where the menu opens their window.
  bool mayReopen(const StoredReceipt& stored) const;

  shell::ShellServices& services_;
  JpNeighbours neighbours_;
  ReceiptJournalModel* SQL_jp_ = nullptr;
  QMenu* popm_ = nullptr;
  std::unique_ptr<shell::JournalFirmAndWarehouse> firmAndWarehouse_;
  QString chosenSupplier_;  // empty: DBEdit3 follows the current row
  QString rowSupplier_;     // the current row's supplier, shown in DBEdit3
  catalog::PostCallers::Registration firmCaller_;
  catalog::PostCallers::Registration supplierCaller_;
};

}  // namespace receipt
