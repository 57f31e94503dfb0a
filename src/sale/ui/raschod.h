// Tf_raschod, "Derado7RE.   Продажа": the sale window: the entry line, the line grid, the header and the totals.
#pragma once

#include "catalog/picker_callers.h"
#include "fiscal/fiscal_context.h"
#include "sale/sale_desk.h"
#include "sale/sale_posting.h"
#include "sale/shown_sale.h"
#include "shell/ui/document_keys.h"
#include "shell/ui/form_base.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QTableView;
class QKeyEvent;
class QMenu;
class QPlainTextEdit;

namespace catalog {
class Tf_post;
class Tf_siz_count;
class Tf_sklad;
}  // namespace catalog
namespace fiscal {
class Tf_kassa_p;
class Tf_kassa_r;
struct CashOrderState;
}  // namespace fiscal
namespace reports {
class Tf_print;
}

namespace sale {

class SaleLinesModel;
class ShownSaleModel;
class Tf_klava_raschod2;
class Tf_osnr;
class Tf_pokup;
class Tf_tablo;
class Tf_webdescr;
class Tf_vibor;
class Tf_vvod2;

// What the sale window reaches outside itself. Each is empty until the
// window or service behind it exists; an empty one does nothing.
struct RaschodNeighbours {
  std::function<fiscal::FiscalContext()> fiscalContext;
  std::function<QWidget*()> mainWindow;
  std::function<catalog::Tf_post*()> postPicker;
  std::function<catalog::Tf_sklad*()> warehousePicker;
  std::function<Tf_vibor*()> chooser;
  std::function<Tf_vvod2*()> quantityDialog;
  std::function<void(int kind)> openSearch;                            // open_search
  std::function<void(const QString& code, QPoint place)> showPicture;  // Tf_gal
  std::function<QString()> loginListText;                              // the log-in window's user list text
  std::function<bool()> receiptWindowShowing;                          // Tf_prichod is visible
  std::function<bool()> settingsKassaChecked;                          // Tf_sys.ChBx_kassa
  std::function<void(const QString& handler)> runHandler;              // the main window's named commands
  std::function<void()> startTimer2;                                   // the next sale in three seconds
  std::function<void(const QString& file)> playSound;                  // Alarm
  std::function<bool()> tabloShowing;                                  // the change display is on screen
  // The sale's goods picker: from the entry line ("//" all goods, "/N" a
  // group) and from the picker button.
  std::function<void(std::optional<int> group)> openGoodsPicker;
  std::function<void()> openGoodsPickerFromButton;
  std::function<reports::Tf_print*()> print;
  std::function<fiscal::Tf_kassa_p*()> receiptOrder;
  std::function<fiscal::Tf_kassa_r*()> outflowOrder;
  std::function<fiscal::CashOrderState*()> cashOrders;
  std::function<catalog::Tf_siz_count*()> sizes;
  // The small windows around the desk.
  std::function<Tf_tablo*()> tablo;
  std::function<Tf_pokup*()> customerDisplay;
  std::function<Tf_klava_raschod2*()> keysHelp;
  std::function<Tf_osnr*()> deferral;
  std::function<Tf_webdescr*()> description;
  // The receipt window as a write-off; false when there is none to open.
  std::function<bool()> openWriteOff;
  // The guarantee text printed through Qt; false when it did not print.
  std::function<bool(const QString& path)> printText;
};

class Tf_raschod : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_raschod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_raschod() override;

  void setNeighbours(RaschodNeighbours neighbours);

  // ---- Components, in design order -------------------------------------
  // Declared first, so that it takes the last line of the language file and
  // the files written before it still fit.
  shell::TLabel* Label13 = nullptr;  // "Проверьте бумагу в кассовом аппарате"
  shell::TPanel* Panel1 = nullptr;
  shell::TComboBox* CBx_v_p = nullptr;  // "Продажа" / "Возврат"
  shell::TBitBtn* BitBtn1 = nullptr;    // "Подбор(F8)"
  shell::TComboBox* ComboBox4 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Справка (размеры)"
  shell::TLabel* Label1 = nullptr;              // "№"
  shell::TEdit* e_numdoc = nullptr;
  shell::TEdit* e_date = nullptr;
  shell::TEdit* e_time = nullptr;
  shell::TSpeedButton* SpeedButton8 = nullptr;  // "Фирма:"
  shell::TEdit* e_firm1 = nullptr;
  shell::TLabel* Label2 = nullptr;  // "Склад:"
  shell::TEdit* e_skl1 = nullptr;
  shell::TLabel* Label3 = nullptr;  // "Покупатель:"
  shell::TEdit* e_pokup = nullptr;
  shell::TLabel* Label4 = nullptr;  // "Основание"
  shell::TEdit* e_osn = nullptr;
  shell::TCheckBox* ChkBx_avans = nullptr;
  shell::TCheckBox* ChBx_beznal = nullptr;
  shell::TEdit* Edit7 = nullptr;  // "карточка (безнал)"
  shell::TCheckBox* chbx_nds_sale = nullptr;
  shell::TCheckBox* CheckBoxSkidka1 = nullptr;  // "Прямая"
  shell::TEdit* Edit6 = nullptr;
  shell::TCheckBox* CheckBoxSkidka = nullptr;  // "В процентах"
  shell::TEdit* Edit5 = nullptr;
  shell::TEdit* e_sk_r = nullptr;
  shell::TEdit* e_sk_n = nullptr;
  shell::TCheckBox* chbx_ks = nullptr;  // "К.Ш."
  shell::TLabel* Label6 = nullptr;      // "Упаковки"
  shell::TEdit* Edit1 = nullptr;
  shell::TGroupBox* GroupBox5 = nullptr;  // "Продавец"
  shell::TEdit* e_prodav = nullptr;
  shell::TLabel* Label7 = nullptr;  // "Смена открыта "
  shell::TEdit* Edit2 = nullptr;    // the entry line
  QTableView* StringGrid2 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TLabel* Label11 = nullptr;  // "Код"
  shell::TLabel* Label18 = nullptr;
  shell::TLabel* Label17 = nullptr;  // "Остаток"
  shell::TLabel* Label20 = nullptr;
  shell::TLabel* Label12 = nullptr;  // "Ш.код"
  shell::TLabel* Label21 = nullptr;
  shell::TLabel* Label22 = nullptr;  // "Мин.ост."
  shell::TLabel* Label19 = nullptr;
  shell::TLabel* Label15 = nullptr;       // "скидка=" of the percent box
  shell::TGroupBox* GroupBox2 = nullptr;  // "Калькулятор (F4)"
  shell::TEdit* Edit3 = nullptr;          // received
  shell::TEdit* Edit4 = nullptr;          // change
  shell::TLabel* Label8 = nullptr;        // "Итого:"
  shell::TEdit* e_sum_r = nullptr;
  shell::TLabel* Label9 = nullptr;  // "Закуп.:"
  shell::TEdit* e_sum_z = nullptr;
  shell::TEdit* e_sum_r_n = nullptr;  // "Сумма без НДС"
  shell::TEdit* e_sum_nds = nullptr;  // "Сумма НДС"
  shell::TEdit* e_sum_d = nullptr;
  shell::TEdit* e_firm2 = nullptr;
  shell::TEdit* e_skl2 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;   // "Провести (F5)"
  shell::TSpeedButton* SpeedButton6 = nullptr;   // "Отложить (F9)"
  shell::TSpeedButton* SpeedButton11 = nullptr;  // "Журнал (Ctrl+F9)"
  shell::TSpeedButton* SpeedButton7 = nullptr;   // closes the window
  shell::TGroupBox* GroupBox7 = nullptr;         // the picture panel
  QLabel* Image1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  shell::TLabel* StaticText1 = nullptr;          // "Фото"
  shell::TLabel* StaticText2 = nullptr;          // "Характеристики"
  shell::TMenuItem* MenuItemDelete = nullptr;    // MenuItem1 "Удалить строку"
  shell::TMenuItem* MenuItem7 = nullptr;         // "Загрузить из файла отгрузки"
  shell::TMenuItem* MenuItem2 = nullptr;         // "Загрузить из файла обмена"
  shell::TMenuItem* MenuItem3 = nullptr;         // "Наименование"
  shell::TMenuItem* MenuItem4 = nullptr;         // "Новая упаковка/Емкость"
  shell::TMenuItem* Menu_search = nullptr;       // "Поиск (Ctrl+F)"
  shell::TMenuItem* MenuItem6 = nullptr;         // "Описание (Ctrl+0) "
  shell::TMenuItem* MenuItem5 = nullptr;         // "Удалить проданные штрихкоды"
  shell::TGroupBox* GroupBox4 = nullptr;         // "Печать"
  shell::TSpeedButton* SpeedButton10 = nullptr;  // "Тов. чек"
  shell::TSpeedButton* SpeedButton13 = nullptr;  // "Чек ККМ"
  shell::TSpeedButton* SpeedButton14 = nullptr;  // "Гарантии"
  shell::TSpeedButton* SpeedButton15 = nullptr;  // "Счет-фактура"
  shell::TSpeedButton* SpeedButton16 = nullptr;  // "Счет"
  shell::TSpeedButton* SpeedButton4 = nullptr;   // "Накладная"
  shell::TSpeedButton* SpeedButton9 = nullptr;   // "Кассовый ордер"
  shell::TSpeedButton* SpeedButton12 = nullptr;  // "Расчет веса по сдаче"
  shell::TSpeedButton* SpeedButton17 = nullptr;  // to the write-off
  shell::TSpeedButton* SpeedButton18 = nullptr;  // payment deferral
  shell::TSpeedButton* SpeedButton19 = nullptr;  // cash drawer
  shell::TOpenDialog* OpenDialog1 = nullptr;     // store sales files
  shell::TOpenDialog* OpenDialog2 = nullptr;     // shipment lists

  // ---- Menus and tool buttons -------------------------------------------
  void MenuItem7Click();
  void MenuItem2Click();
  // The two loads of a chosen file; a damaged file is refused whole.
  bool loadShipmentFile(const QString& path);
  bool loadStoreSalesFile(const QString& path);
  void MenuItem3Click();
  void MenuItem4Click();
  void MenuItem5Click();
  void MenuItem6Click();
  void SpeedButton9Click();
  void SpeedButton10Click();
  void SpeedButton12Click();
  void SpeedButton13Click();
  void SpeedButton14Click();
  void SpeedButton15Click();
  void SpeedButton16Click();
  void SpeedButton4Click();
  void SpeedButton17Click();
  void SpeedButton18Click();
  void SpeedButton19Click();
  void SpeedButton1Click();

  // ---- The sale ---------------------------------------------------------
  SaleDesk& desk() { return *desk_; }
  SaleDocument& document() { return desk_->document; }
  SaleLinesModel* linesModel() const { return model_; }

  // m_oper_rClick: resets the window to a new, empty sale with the header
  // from the settings, shows it with the focus in the entry line, starts the
  // scanner and shows the customer display. False when the sale could not
  // be prepared (told): the window is then not shown.
  bool openNewSale();
  // fprod_i: the arrangement of the panels; its last steps once.
  void fprod_i();
  static bool& fprod_done();

  // The published routines, on the window's document.
  void Itogo();
  void OnCalcDS(int row);
  void vibor2(Currency qty, const QString& id);
  void vibor(Currency qty, const QString& id);
  void vibor_marka(Currency qty, const QString& id, const QString& mark);
  void vibor_ex(Currency qty, const QString& id, const QString& price);
  void SHKOD_V(const QString& code);
  // The post button and the posting itself.
  void SpeedButton3Click();
  PostingResult ProvedRaschod();
  void SpeedButton6Click();  // defer
  // The buyer contact box (Ctrl+Space); tests answer it.
  std::function<QString(const QString& caption, const QString& prompt, const QString& text)> inputBox;

  // Entry line handlers.
  void Edit2UTF8KeyPress(const QString& character);
  // The hot keys; true when some row matched.
  bool Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers);
  // Whether the window runs an entry-line command of the key table itself;
  // the others are the main window's commands of that name.
  bool runsEntryCommand(const QString& command) const;
  void Edit2Click();
  void Edit3KeyPress(QChar key);
  void Edit5Enter();
  void Edit6Enter();
  void Edit1Enter();
  void CBx_v_pSelect(int index);
  void ChkBx_avansClick();
  void ComboBox4CloseUp();
  void StringGrid2Click();
  bool StringGrid2KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void deleteCurrentLine();  // "Удалить строку"
  void openQuantityDialogForCurrentLine();
  // Tf_vvod2 for a line: vibor's request or the minus key's.
  void runQuantityDialog(const QuantityRequest& request);

  // The shown-sale view: the stored lines of document `number` in DBGrid1,
  // read-only, with the header's totals; the entry grid hidden; the window
  // placed and shown.
  void showStoredSale(const QString& number);
  // The journal's reopening of an unposted sale: its lines in the entry
  // grid for editing, its header, kind and payment; saving it again writes
  // it under a new number. False when no sale has that number.
  bool reopenForEditing(const QString& number);
  // The journal row of the sale last reopened or shown (0 none): the
  // journal puts its list back on it after a posting.
  int reopenedJournalKey() const { return reopenedJournalKey_; }
  ShownSaleModel* shownModel() const { return shownModel_; }
  void DBGrid1CellClick();
  void DBGrid1TitleClick(int column);
  void DBGrid1KeyDown(int key);

  // Shows the document again: grid, totals, labels.
  void refreshLines();
  void showTotals();
  // The grid's current line (0 when empty) and moving it.
  int currentRow() const;
  void setCurrentRow(int row);

  // Called before a code goes to its look-up: tests slow it on purpose.
  std::function<void(const QString& code)> beforeCodeLookup;

  // Messages and questions of the desk; tests set them to record and answer.
  std::function<void(const QString&)> tellHook;
  std::function<bool(const QString& caption, const QString& text)> askHook;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildComponents();
  void buildLayout();
  void connectHandlers();
  void FormCreate();
  void registerPickers();
  void buildEntryCommands();
  DeskHooks deskHooks();
  void tell(const QString& text);
  // A Yes/No question, or OK/Cancel; true is Yes or OK.
  bool ask(const QString& caption, const QString& text, bool okCancel = false);
  bool askYesNo(const QString& caption, const QString& text);
  void sound(const QString& file);

  // The entry line's keys arrive here one at a time, in order, even when a
  // code's look-up lets the window system run (a question, a chooser).
  void entryKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  void routeBuffer();
  void headerPicker(QWidget* field);
  void typedIdRoad(const QString& buffer);
  void openPicker(const QString& buffer);
  void post(std::optional<bool> printOnRegister);
  void printForm(const QString& templatePath);
  bool loadFile(const std::function<void()>& load);
  void showCustomerDisplay();
  void showTabloAfterPosting(const PostingResult& result, const QString& sum);
  void placeAndShowTablo();
  const ShownSaleLine* shownLine() const;
  void scrollHeader(bool show);
  void runHandler(const QString& handler);
  void setKindColour();
  void applyRightsToColumns();
  void showStockLabels(int row, std::optional<int> goods);
  fiscal::FiscalContext fiscalContext();

  shell::ShellServices& services_;
  SaleContext context_;
  std::unique_ptr<SaleDesk> desk_;
  RaschodNeighbours neighbours_;
  SaleLinesModel* model_ = nullptr;
  ShownSaleModel* shownModel_ = nullptr;
  QString shownNumber_;
  int reopenedJournalKey_ = 0;
  void showStoredHeader(const StoredSaleHeader& header);
  void placeForReopening();
  void placeMaximised(const QWidget& main);
  QScrollArea* scroll_ = nullptr;
  QWidget* header_ = nullptr;
  int designWidth_ = 0;
  shell::KeyQueue entryKeys_;
  QHash<QString, std::function<void()>> entryCommands_;
  catalog::PostCallers::Registration firmCaller_;
  catalog::PostCallers::Registration buyerCaller_;
};

}  // namespace sale
