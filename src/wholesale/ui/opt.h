// Tf_opt, "ОПТ": the wholesale window: the shipment page with its entry line, lines and totals, and the clients page.
#pragma once

#include "catalog/picker_callers.h"
#include "fiscal/fiscal_context.h"
#include "sale/sale_context.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/document_form.h"
#include "shell/ui/document_keys.h"
#include "wholesale/wholesale_clients.h"
#include "wholesale/wholesale_document.h"
#include "wholesale/wholesale_entry.h"
#include "wholesale/wholesale_repricing.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class QTableView;
class QTabWidget;
class QSpinBox;
class QStandardItemModel;
class QPlainTextEdit;
class QFrame;
class QKeyEvent;
class QUrl;

namespace reports {
struct PreparedReport;
class TemplateEditor;
}  // namespace reports

namespace wholesale {

class OptLinesModel;
class WholesaleJournalModel;

// The questions and messages of the window; tests give their own.
struct OptDialogs {
  std::function<void(const QString& text)> say;                            // empty: a message box
  std::function<bool(const QString& caption, const QString& text)> ask;    // Yes/No
  std::function<bool(const QString& caption, const QString& text)> askOk;  // OK/Cancel
  // An input box; nullopt when cancelled.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& proposed)> input;
};

// What the window reaches outside itself; an empty one does nothing.
struct OptNeighbours {
  std::function<QWidget*()> mainWindow;
  std::function<fiscal::FiscalContext()> fiscalContext;
  std::function<void(const QString& handler)> runHandler;               // the main window's commands
  std::function<void(const QString& goods, QPoint place)> showPicture;  // Tf_gal
  std::function<void(int callerCode, QPoint place)> showFirmPicker;     // Tf_post
  std::function<void()> showWarehousePicker;                            // Tf_sklad, caller code 3
  std::function<bool()> receiptWindowShowing;
  // Tf_Podbor_opt over a goods statement; the group to show, if any.
  std::function<void(const QString& sql, std::optional<int> group)> openPicker;
  // Tf_Podbor_opt in its "Переоценка" mode over a goods statement; its picks
  // come back through Tf_opt::pickForRepricing.
  std::function<void(const QString& sql)> openRepricingPicker;
  // Tf_vvod_opt; unset: a typed key counts one.
  std::function<void(const QuantityRequest& request)> quantityDialog;
  std::function<void()> showKeysHelp;
  std::function<bool()> tabloShowing;
  std::function<void()> closeTablo;
  std::function<void(const QString& file)> playSound;
  // The printed forms' preview (unset: the program's own) and the opener of
  // the office document (unset: the desktop's application).
  std::function<void(const reports::PreparedReport& report)> showReport;
  std::function<bool(const QUrl& file)> openOfficeFile;
};

class Tf_opt : public shell::DocumentForm<OptDialogs, OptNeighbours> {
  Q_OBJECT

 public:
  Tf_opt(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_opt() override;

  // ---- Components, in design order -------------------------------------
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;  // "Отгрузка"
  shell::TGroupBox* GroupBox6 = nullptr;
  shell::TLabel* Label1 = nullptr;  // "№"
  shell::TEdit* e_numdoc = nullptr;
  shell::TEdit* e_date = nullptr;
  shell::TEdit* e_time = nullptr;
  shell::TComboBox* CBx_v_p = nullptr;
  shell::TLabel* Label2 = nullptr;  // "Клиент"
  shell::TDBEdit* DBEdit19 = nullptr;
  shell::TLabel* Label3 = nullptr;  // "Фирма"
  shell::TEdit* e_firm1 = nullptr;
  shell::TLabel* Label4 = nullptr;  // "Склад"
  shell::TEdit* e_skl1 = nullptr;
  shell::TLabel* Label5 = nullptr;  // "Основание"
  shell::TEdit* e_osn = nullptr;
  shell::TLabel* Label7 = nullptr;  // "Менеджер"
  shell::TEdit* e_prodav = nullptr;
  shell::TGroupBox* GroupBox3 = nullptr;  // "Ввод кода"
  shell::TEdit* Edit2 = nullptr;
  shell::TLabel* Label6 = nullptr;  // "Ввод упаковками"
  shell::TEdit* Edit1 = nullptr;
  shell::TGroupBox* GroupBox4 = nullptr;  // "Сдача"
  shell::TEdit* Edit3 = nullptr;
  shell::TEdit* Edit4 = nullptr;
  QFrame* Panel1 = nullptr;  // the kind's colour
  QTableView* StringGrid2 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;  // "Удалить строку"
  shell::TGroupBox* GroupBox7 = nullptr;  // the picture panel
  shell::TLabel* Image1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TGroupBox* GroupBox2 = nullptr;        // the bottom bar
  shell::TSpeedButton* SpeedButton3 = nullptr;  // "Провести "
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Отложить "
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Новый документ"
  shell::TBitBtn* BitBtn1 = nullptr;            // "Подбор"
  shell::TSpeedButton* SpeedButton7 = nullptr;  // "Закрыть"
  shell::TLabel* Label8 = nullptr;              // "Округление"
  QSpinBox* SpinEdit1 = nullptr;
  shell::TLabel* Label9 = nullptr;  // "Сумма опт"
  shell::TEdit* e_sum_opt = nullptr;
  shell::TLabel* Label10 = nullptr;  // "Сумма роз."
  shell::TEdit* e_sum_r = nullptr;
  shell::TLabel* Label11 = nullptr;  // "Сумма зак."
  shell::TEdit* e_sum_z = nullptr;
  shell::TLabel* Label14 = nullptr;
  shell::TEdit* e_sum_d = nullptr;
  QWidget* TabSheet5 = nullptr;  // "Клиенты"
  shell::TDBGrid* DBGrid5 = nullptr;
  shell::TLabel* Label15 = nullptr;  // "Код контрагента"
  shell::TDBEdit* DBEdit26 = nullptr;
  std::array<shell::TLabel*, 10> clientLabels{};
  std::array<shell::TDBEdit*, 10> clientEdits{};  // DBEdit15 ... DBEdit25 in the order of clientFields()
  shell::TSpeedButton* SpeedButton20 = nullptr;   // "Добавить клиента"
  shell::TSpeedButton* SpeedButton19 = nullptr;   // "Изменить реквизиты"
  shell::TSpeedButton* SpeedButton21 = nullptr;   // "Зафиксировать в БД"
  shell::TSpeedButton* SpeedButton17 = nullptr;   // "Закрыть"
  // The journal page.
  QWidget* TabSheet3 = nullptr;  // "Журнал"
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TRadioGroup* RadioGroup1 = nullptr;
  shell::TSpeedButton* SpeedButton12 = nullptr;  // "Показать"
  shell::TDBGrid* DBGrid4 = nullptr;
  shell::TMenuItem* m_del = nullptr;   // "Удалить непроведенную"
  shell::TMenuItem* m_open = nullptr;  // "Открыть операцию"
  shell::TLabel* Label12 = nullptr;    // "Отгружено"
  shell::TDBEdit* DBEdit5 = nullptr;
  shell::TLabel* Label13 = nullptr;  // "Возвраты:"
  shell::TDBEdit* DBEdit3 = nullptr;
  shell::TLabel* Label16 = nullptr;  // "Клиент"
  shell::TDBEdit* DBEdit6 = nullptr;
  shell::TLabel* Label17 = nullptr;  // "Коды товара"
  shell::TDBEdit* DBEdit7 = nullptr;
  shell::TSpeedButton* SpeedButton14 = nullptr;  // "Закрыть"
  // The repricing page.
  QWidget* TabSheet4 = nullptr;      // "Переоценка"
  shell::TLabel* Label18 = nullptr;  // "Основание"
  shell::TEdit* Edit7 = nullptr;
  QTableView* StringGrid3 = nullptr;
  shell::TMenuItem* MenuItem2 = nullptr;         // "Удалить строку"
  shell::TSpeedButton* SpeedButton13 = nullptr;  // "Провести"
  shell::TBitBtn* BitBtn2 = nullptr;             // "Подбор"
  shell::TSpeedButton* SpeedButton18 = nullptr;  // "Новый документ"
  // The print box of the shipment page.
  shell::TGroupBox* GroupBox8 = nullptr;         // "Печать"
  shell::TSpeedButton* SpeedButton4 = nullptr;   // "Накладная"
  shell::TSpeedButton* SpeedButton10 = nullptr;  // "Товарный чек"
  shell::TSpeedButton* SpeedButton15 = nullptr;  // "Счет-фактура"
  shell::TSpeedButton* SpeedButton22 = nullptr;  // "Редактор шаблонов печати"
  shell::TComboBox* ComboBox1 = nullptr;         // "Счет", "Накладная"
  shell::TSpeedButton* SpeedButton1 = nullptr;   // the office document

  WholesaleDocument& document() { return document_; }
  WholesaleEntry& entry() { return entry_; }
  OptLinesModel* linesModel() const { return model_; }
  const sale::SaleContext& context() const { return context_; }

  // Menu_optClick: the window reset to a new shipment, laid out, placed and
  // shown, the focus in Edit2, the scanner started.
  void openNewDocument();
  void fprod_i();

  // The published routines, on the window's document.
  void Itogo();
  void OnCalcDS(int row);
  void SHKOD_V(const QString& code);
  void vibor2(Currency qty, const QString& id);
  void vibor(Currency qty, const QString& id);
  void SpeedButton3Click();  // post
  void SpeedButton5Click();  // new document
  void SpeedButton6Click();  // defer
  void SpeedButton2Click();  // picture and description
  void CBx_v_pSelect(int index);
  void MenuItem1Click();  // "Удалить строку"
  void BitBtn1Click();
  void SpeedButton7Click();

  // ---- The entry line ----------------------------------------------------
  // Keys are queued and handled one at a time, so a key that arrives while a
  // code is still being looked up waits its turn.
  void entryKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  bool Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers);  // true when a command ran
  void Edit2UTF8KeyPress(const QString& character);
  const QString& codeBuffer() const { return code_buffer_; }
  void Edit1KeyPress(const QString& character);

  // ---- The clients page --------------------------------------------------
  int clientEditMode() const { return clientMode_; }
  const std::vector<WholesaleClient>& clients() const { return clients_; }
  void loadClientList(std::optional<int> current);
  void selectClient(int index);
  void SpeedButton20Click();  // add
  void SpeedButton19Click();  // change
  void SpeedButton21Click();  // save
  void DBGrid5KeyPress(const QString& character);

  // ---- The journal and repricing pages ---------------------------------
  WholesaleJournalModel* journalModel() const { return journalModel_; }
  RepricingSheet& repricing() { return repricing_; }
  void SpeedButton8Click();  // "Показать"
  void RadioGroup1Click();
  void DBGrid1CellClick(int row);
  void DBGrid1TitleClick(int column);
  void m_openClick();
  void m_delClick();
  void SpeedButton13Click();  // post the repricing
  void SpeedButton18Click();  // new repricing
  void BitBtn2Click();
  void MenuItem2Click();
  // The picker's "Переоценка" destination.
  void pickForRepricing(qint64 id);
  void showRepricing();
  void SpeedButton4Click();
  void SpeedButton10Click();
  void SpeedButton15Click();
  void SpeedButton22Click();
  void SpeedButton1Click();
  // The office document last written, for a look at it.
  const QString& lastOfficeFile() const { return lastOfficeFile_; }

  // The document's state shown again after a core routine changed it.
  void showDocument();

  static constexpr QRgb kPanelColour = 0xC6D1C5;  // $C5D1C6
  static constexpr QRgb kReturnColour = 0xFF0000;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void neighboursSet() override;

 private:
  void buildComponents();
  void buildLayout();
  void connectHandlers();
  void runCommand(const QString& command);
  void dispatchCode();
  void shortCode(const QString& buffer);
  void quantityDialogOnCurrentLine();
  void setKindColour();
  void changeCalculatorKey(QKeyEvent* key);
  void gridKey(QKeyEvent* key, bool* handled);
  bool ask(const QString& caption, const QString& text);
  void sound(const QString& file);
  void errorSound();
  EntryHooks entryHooks();
  void showClient();
  void buildJournalPages();
  void layJournalPages();
  void showJournalSums(const JournalSums& sums);
  void buildPrintBox(QWidget* parentBox);
  void printForm(int form);

  sale::SaleContext context_;
  WholesaleDocument document_;
  WholesaleEntry entry_;
  OptLinesModel* model_ = nullptr;
  QStandardItemModel* clientNames_ = nullptr;
  std::vector<WholesaleClient> clients_;
  int clientMode_ = 0;
  int currentClient_ = -1;
  QString grid_search_text_;
  catalog::PostCallers::Registration firmCaller_;
  shell::KeyQueue entryKeys_;
  QString code_buffer_;
  WholesaleJournalModel* journalModel_ = nullptr;
  QStandardItemModel* repricingModel_ = nullptr;
  RepricingSheet repricing_;
  bool showingRepricing_ = false;
  QPointer<reports::TemplateEditor> editor_;
  QString lastOfficeFile_;
};

}  // namespace wholesale
