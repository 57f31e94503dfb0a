// Tf_sborka, "Сборка": the assembly window: header, entry line, component grid, totals, posting and the cost tab.
#pragma once

#include "catalog/picker_callers.h"
#include "receipt/assembly_document.h"
#include "receipt/assembly_lines.h"
#include "receipt/assembly_posting.h"
#include "receipt/assembly_saved_lines.h"
#include "receipt/receipt_context.h"
#include "shell/ui/document_form.h"

#include <QDateTime>
#include <functional>
#include <optional>

class QTableView;
class QSpinBox;
class QTabWidget;

namespace receipt {

class AssemblyLinesModel;
class AssemblySavedLinesModel;
class Tf_vvod_sborka;

// The questions and messages of the window; tests give their own.
struct SborkaDialogs {
  std::function<void(const QString& text)> say;                            // empty: a message box
  std::function<bool(const QString& caption, const QString& text)> askOk;  // OK/Cancel, Cancel preselected
  // An input box; nullopt when cancelled. Asked inside the posting unit.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& proposed)> input;
  std::function<QString()> openFile;  // the transfer file chosen; empty: none
};

// What the assembly window reaches outside itself; an empty one does nothing.
struct SborkaNeighbours {
  std::function<QWidget*()> mainWindow;
  std::function<QWidget*()> saleWindow;  // shown: the reset asks to hide it
  std::function<void()> hideGoodsList;
  std::function<QDateTime()> now;
  std::function<Tf_vvod_sborka*()> quantityDialog;
  std::function<QString()> weigh;  // one weight from the scales ("E..." a failure)
  std::function<void()> showKeysHelp;
  std::function<void(bool reset)> showBasisDialog;
  std::function<void()> showFirmPicker;       // code 27
  std::function<void()> showWarehousePicker;  // code 2, with msklad
  std::function<void()> openGoodsPicker;      // "Подбор " (Tf_spodbor)
  std::function<void(int goods)> showSizes;   // "Справка" (Tf_siz_count)
  std::function<void(int product)> openPriceTags;
  std::function<void(int product)> openCostSheet;  // the cost sheet on the product
  std::function<void()> restartScanner;
  std::function<void()> showSupplierPicker;                // Ctrl+F3: the counterparty list, suppliers
  std::function<void(const QString& goods)> showPicture;   // F7: the goods' picture window
  std::function<std::optional<QString>()> weighSavedLine;  // keypad minus in the saved quantity: one weight
  std::function<void(int top)> openExchange;               // the purchase CSV exchange window
};

class Tf_sborka : public shell::DocumentForm<SborkaDialogs, SborkaNeighbours> {
  Q_OBJECT

 public:
  Tf_sborka(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_sborka() override;

  // ---- Components, in design order -------------------------------------
  QTabWidget* PageControl1 = nullptr;  // "Материалы", "Калькуляция"
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  shell::TEdit* ed_num = nullptr;
  shell::TEdit* ed_date = nullptr;
  shell::TEdit* ed_time = nullptr;
  shell::TLabel* Label1 = nullptr;  // "Основание"
  shell::TEdit* ed_osn = nullptr;
  shell::TEdit* ed_user = nullptr;
  shell::TLabel* Label14 = nullptr;  // "Фирма"
  shell::TEdit* ed_firm = nullptr;
  shell::TLabel* Label9 = nullptr;  // "склад"
  shell::TEdit* ed_sklad = nullptr;
  shell::TLabel* Label2 = nullptr;  // "Код/Штрихкод"
  shell::TEdit* Edit2 = nullptr;
  shell::TLabel* Label3 = nullptr;  // "кол-во"
  shell::TEdit* ed_kol = nullptr;
  QTableView* StringGrid2 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;      // the saved lines, underneath StringGrid2
  shell::TMenuItem* MenuItem1 = nullptr;  // "Удалить строку"
  shell::TMenuItem* MenuItem2 = nullptr;  // "Загрузить"
  shell::TGroupBox* GroupBox2 = nullptr;  // the totals
  shell::TLabel* Label10 = nullptr;       // "В ценах закупки"
  shell::TEdit* ed_itog_z = nullptr;
  shell::TLabel* Label12 = nullptr;  // "В рознице"
  shell::TEdit* ed_itog_r = nullptr;
  shell::TGroupBox* GroupBox12 = nullptr;  // "В оптовых ценах"
  shell::TEdit* ed_itog_o = nullptr;
  shell::TLabel* Label25 = nullptr;  // "Округление"
  QSpinBox* SpinEdit1 = nullptr;
  shell::TLabel* Label11 = nullptr;              // "Код"
  shell::TLabel* Label18 = nullptr;              // code
  shell::TLabel* Label17 = nullptr;              // "Остаток"
  shell::TLabel* Label20 = nullptr;              // stock
  shell::TLabel* Label13 = nullptr;              // "Мин.остаток"
  shell::TLabel* Label19 = nullptr;              // minimum stock
  shell::TLabel* Label21 = nullptr;              // "Штрих код"
  shell::TLabel* Label23 = nullptr;              // barcode
  shell::TSpeedButton* SpeedButton3 = nullptr;   // "Провести"
  shell::TSpeedButton* SpeedButton5 = nullptr;   // "Подбор "
  shell::TSpeedButton* SpeedButton2 = nullptr;   // "Справка"
  shell::TSpeedButton* SpeedButton7 = nullptr;   // "Закрыть"
  shell::TSpeedButton* SpeedButton12 = nullptr;  // "Ценники" (cost tab)
  shell::TSpeedButton* SpeedButton11 = nullptr;  // "Обмен(csv-формат)"

  AssemblyDocument& document() { return document_; }
  const ReceiptContext& context() const { return context_; }

  // MenuItem26Click's reset: a new document, shown, the focus in Edit2.
  void openNewDocument();

  void vibor_n(const QString& key);  // a picked goods item: a line through the quantity dialog
  void Itogo();
  void StringGrid2Click();
  void SpeedButton3Click();   // "Провести" (F5)
  void SpeedButton5Click();   // the goods picker (Ctrl+F8)
  void SpeedButton2Click();   // the size help
  void SpeedButton7Click();   // close
  void SpeedButton12Click();  // price tags of the cost sheet's product
  void MenuItem1Click();      // "Удалить строку"
  void MenuItem2Click();      // "Загрузить"
  void ed_kolExit();
  void setFirm(const QString& code, const QString& name);     // the firm picker's choice (code 27)
  void setWarehouse(const QString& id, const QString& name);  // the warehouse picker's choice (code 2)

  // The document's state shown again after a core routine changed it.
  void showDocument();

  // The saved-lines grid DBGrid1 (its query SQL_ds).
  const AssemblySavedLines& savedLines() const { return savedLines_; }
  void loadSavedLines();
  bool DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);
  bool DBGrid1KeyPress(const QString& text);  // "!" and the type-ahead
  void DBGrid1TitleClick(int column);
  void DBGrid1Weigh();
  void DBGrid1Delete();
  void showPicture();         // F7
  void showSupplierPicker();  // Ctrl+F3

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildComponents();
  void registerPickers();
  void buildLayout();
  void connectHandlers();
  bool Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers);
  // The assembly's messages: an information box under the window's title.
  void tell(const QString& text);
  int selectedRow() const;
  void showTotals(const AssemblyTotals& totals);
  void buildSavedGrid();
  void placeForState();
  int savedRow() const;

  ReceiptContext context_;
  AssemblyDocument document_;
  AssemblyLinesModel* model_ = nullptr;
  AssemblySavedLines savedLines_;
  AssemblySavedLinesModel* savedModel_ = nullptr;
  QString gridSearchText_;  // the saved grid's type-ahead
  QSize normalSize_;        // the design size, for every return to the normal state
  catalog::PostCallers::Registration firmCaller_;
  catalog::PostCallers::Registration supplierCaller_;
};

}  // namespace receipt
