// Tf_prichod, "Закупка/Списание": the receipt window: header, kind, warehouse chooser, entry editors and the line grid.
#pragma once

#include "catalog/picker_callers.h"
#include "fiscal/fiscal_context.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"
#include "receipt/receipt_editors.h"
#include "receipt/receipt_lines.h"
#include "receipt/receipt_opening.h"
#include "receipt/ui/entry_line.h"
#include "shell/ui/document_form.h"

#include <QDateTime>
#include <QRect>
#include <functional>
#include <optional>

class QTableView;
class QSpinBox;
class QKeyEvent;

namespace catalog {
class Tf_post;
class Tf_siz_count;
}  // namespace catalog
namespace fiscal {
struct CashOrderState;
class Tf_kassa_r;
}  // namespace fiscal
namespace reports {
class Tf_print;
}
namespace sale {
class Tf_vibor;
}

namespace receipt {

class ReceiptLinesModel;
class QuantityDialog;
struct StoredReceipt;
class Tf_sclad_in;

// The questions and messages of the window; tests give their own.
struct PrichodDialogs {
  std::function<void(const QString& text)> say;                            // empty: a message box
  std::function<bool(const QString& caption, const QString& text)> askOk;  // a question; true: OK (Yes)
};

// What the receipt window reaches outside itself; an empty one does nothing.
struct PrichodNeighbours {
  std::function<QWidget*()> mainWindow;
  std::function<catalog::Tf_post*()> postPicker;
  std::function<QWidget*()> saleWindow;                  // shown: the reset asks to hide it
  std::function<void()> openNewSale;                     // the sale window's new-document reset
  std::function<void()> openDrawer;                      // the cash drawer
  std::function<void()> hideGoodsList;                   // the goods list window
  std::function<QDateTime()> now;                        // the clock; empty: the system's
  std::function<QString()> chooseTransferFile;           // "Загрузить"'s file; empty: a file dialog
  std::function<QuantityDialog*()> quantityDialog;       // Tf_vvod
  std::function<QuantityDialog*()> extraQuantityDialog;  // Tf_vvod_dop
  std::function<sale::Tf_vibor*()> chooser;              // goods sharing a barcode
  std::function<QString()> weigh;                        // one weight from the scales ("E..." a failure)
  std::function<void()> openSearch;                      // the shared search list for receipts
  // The goods picker (F8, the button, a "/group" code) at `place`, its group
  // list on `group` when one was typed.
  std::function<void(std::optional<int> group, QRect place)> openGoodsPicker;
  std::function<void()> showKeysHelp;               // Tf_klava_prichod
  std::function<void(bool clear)> showBasisDialog;  // Tf_osn_v
  std::function<void(const QString& goodsCode)> showPicture;
  std::function<Tf_sclad_in*()> destinationChooser;   // for the empty fifth kind
  std::function<void()> hideAfterPosting;             // the receipts journal and the sale window
  std::function<reports::Tf_print*()> print;          // the invoice
  std::function<fiscal::Tf_kassa_r*()> outflowOrder;  // the supplier's cash order
  std::function<fiscal::CashOrderState*()> cashOrders;
  std::function<catalog::Tf_siz_count*()> sizes;  // the size help
  // The price tags window with the goods of the stored receipt `number`
  // (blank: none); the CSV exchange window at the receipt's top.
  std::function<void(const QString& number)> openPriceTags;
  std::function<void(int top)> openExchange;
  // The devices: F3 and Ctrl+B start reading the scanner's port again.
  std::function<fiscal::FiscalContext()> fiscalContext;
};

// Where the goods picker opens beside the receipt window: at the right edge
// of the screen the window is on (a window beyond the primary screen's width
// is on a second monitor: the right edge of the whole desktop), 5 pixels in,
// at the window's top and height.
QRect goodsPickerPlace(const QRect& window, int pickerWidth, int primaryWidth, int desktopWidth);

class Tf_prichod : public shell::DocumentForm<PrichodDialogs, PrichodNeighbours> {
  Q_OBJECT

 public:
  Tf_prichod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_prichod() override;

  // ---- Components, in design order -------------------------------------
  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TLabel* LabelNum = nullptr;  // "№"
  shell::TEdit* ed_num = nullptr;
  shell::TEdit* ed_date = nullptr;
  shell::TEdit* ed_time = nullptr;
  shell::TLabel* Label22 = nullptr;  // "операция"
  shell::TComboBox* cbx_s_p = nullptr;
  shell::TLabel* Label1 = nullptr;  // "Основание"
  shell::TEdit* ed_osn = nullptr;
  shell::TLabel* Label7 = nullptr;  // "Контрагент"
  shell::TEdit* ed_post = nullptr;
  shell::TLabel* Label14 = nullptr;  // "Фирма"
  shell::TEdit* ed_firm = nullptr;
  shell::TLabel* Label9 = nullptr;  // "склад"
  shell::TComboBox* DBLookupComboBox1 = nullptr;
  shell::TEdit* ed_user = nullptr;
  shell::TLabel* Label8 = nullptr;  // "Ордер№-"
  shell::TEdit* DBEdit10 = nullptr;
  shell::TGroupBox* GroupBox5 = nullptr;  // "Ввод/Редактирование"
  shell::TEdit* Edit2 = nullptr;          // the entry line
  shell::TEdit* ed_kol = nullptr;
  shell::TEdit* ed_cenaz = nullptr;
  shell::TEdit* ed_proz = nullptr;
  shell::TEdit* ed_cenar = nullptr;
  shell::TLabel* Label6 = nullptr;  // "упак."
  shell::TEdit* Edit1 = nullptr;
  shell::TLabel* Label24 = nullptr;  // "сумма з."
  shell::TEdit* ed_sum = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;  // "арт."
  shell::TCheckBox* CheckBox2 = nullptr;  // "шт."
  QTableView* StringGrid2 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TMenuItem* MenuItemDelete = nullptr;    // "Удалить строку"
  shell::TMenuItem* MenuItemLoad = nullptr;      // "Загрузить"
  shell::TGroupBox* GroupBox2 = nullptr;         // the bottom bar
  shell::TSpeedButton* SpeedButton3 = nullptr;   // "Провести"
  shell::TSpeedButton* SpeedButton6 = nullptr;   // "Сохранить"
  shell::TSpeedButton* SpeedButton2 = nullptr;   // "Справка"
  shell::TSpeedButton* SpeedButton5 = nullptr;   // the picker
  shell::TSpeedButton* SpeedButton7 = nullptr;   // "Закрыть"
  shell::TSpeedButton* SpeedButton17 = nullptr;  // to the sale
  shell::TSpeedButton* SpeedButton19 = nullptr;  // the drawer
  shell::TSpeedButton* SpeedButton11 = nullptr;  // "Обмен(csv-формат)"
  shell::TSpeedButton* SpeedButton1 = nullptr;   // disabled by design
  shell::TGroupBox* GroupBox3 = nullptr;         // "Печать"
  shell::TSpeedButton* SpeedButton4 = nullptr;   // "Накладная"
  shell::TSpeedButton* SpeedButton9 = nullptr;   // "Кассовый ордер"
  shell::TSpeedButton* SpeedButton12 = nullptr;  // "Ценники"
  shell::TLabel* Label25 = nullptr;              // "Округление"
  QSpinBox* SpinEdit1 = nullptr;
  shell::TLabel* Label10 = nullptr;  // "В ценах закупки"
  shell::TEdit* ed_itog_z = nullptr;
  shell::TLabel* Label11 = nullptr;  // "В рознице"
  shell::TEdit* ed_itog_r = nullptr;
  shell::TLabel* Label13 = nullptr;  // "Мин.остаток"
  shell::TLabel* Label19 = nullptr;
  shell::TLabel* Label21 = nullptr;  // "Штрих код"
  shell::TLabel* Label23 = nullptr;
  shell::TGroupBox* GroupBox8 = nullptr;  // "Остатки"
  shell::TLabel* Label20 = nullptr;

  ReceiptDocument& document() { return document_; }
  const ReceiptContext& context() const { return context_; }
  ReceiptLinesModel* linesModel() const { return model_; }
  const std::vector<ReceiptWarehouse>& warehouses() const { return warehouses_; }

  // m_oper_pClick: the window reset to a new purchase and shown, the focus
  // in Edit2. Also run after a posting and by the sale's switch to receipts.
  // False when the receipt could not be prepared (told).
  bool openNewReceipt();
  // The sale window's "Списание": a new document of kind write-off.
  void openWriteOff(bool lockKind);
  // A stored document opened again (prichod_journal.cpp): unposted for
  // editing under its number, posted read-only; and its copy as a new,
  // unsaved purchase.
  void showStoredReceipt(const StoredReceipt& stored);
  void showReceiptCopy(const StoredReceipt& stored);

  void cbx_s_pChange(int index);
  void cbx_s_pSelect(int index);
  void ed_postClick();
  void DBLookupComboBox1Select(int row);
  void SpeedButton7Click();
  // The bar's commands: save without posting, post (F5).
  void SpeedButton6Click();
  void SpeedButton3Click();
  // An input box (the assembly's name and quantity); nullopt when cancelled.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& proposed)>
      inputBox;
  void SpeedButton17Click();
  void SpeedButton19Click();
  void SpeedButton4Click();   // the invoice
  void SpeedButton9Click();   // the supplier's cash order
  void SpeedButton12Click();  // price tags
  void SpeedButton11Click();  // CSV exchange
  void SpeedButton5Click();   // the goods picker (F8)
  void SpeedButton2Click();   // the size help

  // The document's state shown again after a core routine changed it.
  void showDocument();

  // ---- The entry line ----------------------------------------------------
  // Keys are queued and handled one at a time (EntryLine).
  void entryKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  bool Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void Edit2UTF8KeyPress(const QString& character);
  const QString& codeBuffer() const { return entry_.code(); }
  // The line call-backs: goods `id` added through the quantity dialog, or
  // with its quantity and prices given (the audit restore).
  void vibor_n(const QString& id) { vibor_n(id, nullptr); }
  bool vibor_ex_in(Currency quantity, Currency purchase, Currency retail, const QString& id);
  bool from_picker = false;
  // Without `sideLabels` the labels are left to the StringGrid2Click that follows.
  void Itogo(bool sideLabels = true);
  void StringGrid2Click();
  void MenuItem1Click();  // "Удалить строку"
  void MenuItem2Click();  // "Загрузить"
  // Runs before a code is looked up (a slowed look-up in tests).
  std::function<void(const QString& code)> beforeCodeLookup;

  // The kinds' grid and label colours; an invalid colour leaves it as it is.
  static QColor kindGridColour(int kind);
  static QColor kindLabelColour(int kind);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void neighboursSet() override;

 private:
  // vibor_n with the goods row the scanned code brought, when it did.
  void vibor_n(const QString& id, const catalog::GoodsRecord* known);
  void buildComponents();
  void buildLayout();
  void connectHandlers();
  void registerPickers();

  ReceiptContext context_;
  ReceiptDocument document_;
  ReceiptLinesModel* model_ = nullptr;
  std::vector<ReceiptWarehouse> warehouses_;
  catalog::PostCallers::Registration supplierCaller_;
  EntryLine entry_{document_};
  LineEditorFields fields_;
  EditorEvents editorEvents_;
  void routeEntryLine();
  void dispatchCode();
  void openPicker(std::optional<int> group);
  void restartScanner();
  void postDocument();
  // After a refused save or posting: the grid on the line the refusal named.
  void showRefusingLine();
  void showStoredWarehouse(int warehouse);
  void showLineClick(const LineClick& click);
  bool editorKeyPress(QObject* editor, const QKeyEvent* key);
  void editorLeft(QObject* editor);
  int selectedRow() const;
};

}  // namespace receipt
