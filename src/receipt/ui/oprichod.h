// Tf_oprichod, "Оприходывание/Перемещение": the posting and transfer window: kind, firm, two warehouses, lines.
#pragma once

#include "catalog/picker_callers.h"
#include "receipt/posting_document.h"
#include "receipt/posting_lines.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_posting.h"
#include "receipt/ui/entry_line.h"
#include "shell/ui/document_form.h"

#include <QDateTime>
#include <functional>
#include <optional>

class QTableView;
class QSpinBox;
class QKeyEvent;
class QStandardItemModel;

namespace catalog {
class Tf_post;
class Tf_sklad;
}  // namespace catalog
namespace reports {
class Tf_print;
}

namespace receipt {

class PostingLinesModel;
struct StoredReceipt;
class QuantityDialog;

// What the posting window reaches outside itself; an empty one does nothing.
struct OprichodNeighbours {
  std::function<QWidget*()> mainWindow;
  std::function<catalog::Tf_post*()> firmPicker;        // caller code 27
  std::function<catalog::Tf_sklad*()> warehousePicker;  // caller codes 2 and 222
  std::function<QWidget*()> saleWindow;                 // shown: the opening asks to hide it
  std::function<void()> hideGoodsList;
  std::function<QDateTime()> now;
  std::function<QuantityDialog*()> quantityDialog;  // Tf_vvod3
  std::function<QString()> weigh;
  // Numpad minus in the saved lines' quantity asks the scales; a saved line
  // shown in the posted view keeps its quantity.
  std::function<void()> weighSavedLine;
  std::function<void()> openSearch;                               // the search list, caller 5
  std::function<void(std::optional<int> group)> openGoodsPicker;  // Tf_opodbor
  std::function<void()> hideGoodsPicker;
  std::function<void()> showKeysHelp;
  std::function<void(bool clear)> showBasisDialog;
  std::function<void(const QString& goodsCode)> showPicture;
  std::function<reports::Tf_print*()> print;
  std::function<void()> restartScanner;
  // Filled by their own windows' work: price tags, the CSV exchange.
  std::function<void(const QString& number)> openPriceTags;
  std::function<void()> openExchange;
};

// The questions and messages of the window; tests give their own.
struct OprichodDialogs {
  std::function<void(const QString& text)> say;                            // empty: a message box
  std::function<bool(const QString& caption, const QString& text)> askOk;  // a question; true: OK (Yes)
  std::function<QString()> chooseTransferFile;                             // empty: a file dialog
};

class Tf_oprichod : public shell::DocumentForm<OprichodDialogs, OprichodNeighbours> {
  Q_OBJECT

 public:
  Tf_oprichod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_oprichod() override;

  // ---- Components, in design order -------------------------------------
  shell::TGroupBox* GroupBox1 = nullptr;  // "№"
  shell::TEdit* ed_num = nullptr;
  shell::TEdit* ed_date = nullptr;
  shell::TEdit* ed_time = nullptr;
  shell::TComboBox* ComboBox1 = nullptr;  // "Оприходование", "Перемещение"
  shell::TLabel* Label1 = nullptr;        // "Основание"
  shell::TEdit* ed_osn = nullptr;
  shell::TLabel* Label14 = nullptr;  // "Фирма"
  shell::TEdit* ed_firm = nullptr;
  shell::TLabel* Label9 = nullptr;  // "склад прихода"
  shell::TEdit* ed_sklad = nullptr;
  shell::TLabel* Label22 = nullptr;  // "склад расхода"
  shell::TEdit* ed_sklad1 = nullptr;
  shell::TEdit* ed_user = nullptr;
  shell::TGroupBox* GroupBox5 = nullptr;  // "Ввод/Редактирование"
  shell::TEdit* Edit2 = nullptr;
  shell::TEdit* ed_kol = nullptr;
  shell::TEdit* ed_cenaz = nullptr;
  shell::TEdit* ed_proz = nullptr;
  shell::TEdit* ed_cenar = nullptr;
  shell::TLabel* Label24 = nullptr;  // "сумма з."
  shell::TEdit* ed_sum = nullptr;
  shell::TCheckBox* CheckBox1 = nullptr;  // "арт."
  shell::TCheckBox* CheckBox2 = nullptr;  // "шт."
  shell::TLabel* Label6 = nullptr;        // "упак."
  shell::TEdit* Edit1 = nullptr;
  QTableView* StringGrid2 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;  // "Удалить строку"
  shell::TMenuItem* MenuItem2 = nullptr;  // "Загрузить"
  shell::TGroupBox* GroupBox2 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;   // "Провести"
  shell::TSpeedButton* SpeedButton6 = nullptr;   // "Сохранить"
  shell::TGroupBox* GroupBox3 = nullptr;         // "Печать"
  shell::TSpeedButton* SpeedButton4 = nullptr;   // "Накладная"
  shell::TSpeedButton* SpeedButton12 = nullptr;  // "Ценники"
  shell::TSpeedButton* SpeedButton11 = nullptr;  // "Обмен(csv-формат)"
  shell::TSpeedButton* SpeedButton5 = nullptr;   // "Подбор "
  shell::TSpeedButton* SpeedButton2 = nullptr;   // "Справка"
  shell::TSpeedButton* SpeedButton7 = nullptr;   // "Закрыть"
  shell::TLabel* Label12 = nullptr;              // "Округление"
  QSpinBox* SpinEdit1 = nullptr;
  shell::TGroupBox* GroupBox7 = nullptr;  // "В ценах закупки"
  shell::TEdit* ed_itog_z = nullptr;
  shell::TEdit* DBEdit2 = nullptr;
  shell::TGroupBox* GroupBox6 = nullptr;  // "В рознице"
  shell::TEdit* ed_itog_r = nullptr;
  shell::TEdit* DBEdit7 = nullptr;
  shell::TLabel* Label11 = nullptr;  // "Код"
  shell::TLabel* Label18 = nullptr;
  shell::TLabel* Label13 = nullptr;  // "Мин.остаток"
  shell::TLabel* Label19 = nullptr;
  shell::TLabel* Label17 = nullptr;  // "Остаток"
  shell::TLabel* Label20 = nullptr;
  shell::TLabel* Label23 = nullptr;

  PostingDocument& document() { return document_; }
  const ReceiptContext& context() const { return context_; }
  PostingLinesModel* linesModel() const { return model_; }

  // The menu's opener: an empty new posting (the kind, the outflow warehouse
  // and its field stay as the previous document left them), shown, the
  // focus in Edit2. False when it could not be prepared (told).
  bool openNewPosting();

  void ComboBox1CloseUp(int index);
  // The arrival warehouse query placed on a row without choosing it: its profile (FMOL).
  void setArrivalProfile(const QString& profile) { arrivalProfile_ = profile; }
  void ed_firmClick();
  void ed_skladClick();
  void ed_sklad1Click();

  // ---- Commands ------------------------------------------------------------
  void SpeedButton3Click();  // "Провести" (F5)
  void SpeedButton6Click();  // "Сохранить"
  void SpeedButton7Click();  // close
  void SpeedButton4Click();  // "Накладная"
  void SpeedButton12Click();
  void SpeedButton11Click();
  void SpeedButton5Click();
  void MenuItem1Click();  // "Удалить строку"
  void MenuItem2Click();  // "Загрузить"
  // Delete in the saved lines: detached and the document saved again.
  void DBGrid1Delete();
  // A title click sorts the posted document's saved lines by that column;
  // typing in the name or code column finds the first line beginning so.
  void DBGrid1TitleClick(int column);
  bool DBGrid1KeyPress(const QString& text, int key);

  // ---- Lines -----------------------------------------------------------------
  void SHTRICH_V(const QString& code);
  void vibor_n(const QString& id);
  void Itogo();
  void StringGrid2Click();
  bool Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void Edit2UTF8KeyPress(const QString& character);
  const QString& codeBuffer() const { return entry_.code(); }
  bool from_picker = false;

  // The document's state shown again after a core routine changed it.
  void showDocument();
  // The posted document read-only, its saved lines in DBGrid1.
  void showPosted(const QString& number);
  // A stored posting or transfer opened again (oprichod_journal.cpp):
  // unposted for editing under its number, posted read-only.
  void showStoredPosting(const StoredReceipt& stored);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildComponents();
  void buildLayout();
  void connectHandlers();
  void registerPickers();
  void paintKind();
  void dispatchCode();
  void showTotals(const PostingTotals& totals);
  bool editorKeyPress(QObject* editor, const QKeyEvent* key);
  void editorLeft(QObject* editor);
  int selectedRow() const;
  void warnOtherWarehouse(int goods, bool reserveChecked);
  PostingHooks postingHooks();

  ReceiptContext context_;
  PostingDocument document_;
  PostingLinesModel* model_ = nullptr;
  QStandardItemModel* savedLines_ = nullptr;
  catalog::PostCallers::Registration firmCaller_;
  void fillSavedLines(const QString& orderField);
  EntryLine entry_{document_};
  LineEditorFields fields_;
  EditorEvents editorEvents_;
  void routeEntryLine();
  QString gridSearch_;
  QString arrivalProfile_;  // FMOL of the arrival warehouse last chosen
  bool leavingByScanner_ = false;
};

}  // namespace receipt
