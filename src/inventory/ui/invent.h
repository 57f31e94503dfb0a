// Tf_invent, "Ревизия": the stocktaking window: header, group list, the line grid, counting, saving and posting.
#pragma once

#include "inventory/stocktaking_context.h"
#include "inventory/stocktaking_counting.h"
#include "inventory/stocktaking_document.h"
#include "shell/ui/form_base.h"

#include <QPointer>
#include <functional>

class QMenu;

namespace reports {
class Tf_print;
struct PreparedReport;
}  // namespace reports

namespace stock {

class StocktakingLinesModel;

// The questions and file choices of the window; tests give their own.
struct InventDialogs {
  std::function<void(const QString& text)> say;                                  // empty: a message box
  std::function<bool(const QString& caption, const QString& text)> ask;          // Yes/No
  std::function<QString(const QString& caption, const QString& label)> askText;  // empty answer: cancelled
  std::function<QString(bool saving)> chooseFile;                                // empty: cancelled
  std::function<void(const reports::PreparedReport& report)> preview;            // "Справка"
};

// What the window reaches outside itself; an empty one does nothing.
struct InventNeighbours {
  std::function<void()> listPeriodEnabled;  // the list's "Выбрать за период" enabled again
  std::function<void()> showList;           // the list window shown again on closing
  std::function<void()> chooseWarehouse;    // the warehouse picker with caller code 10
  std::function<reports::Tf_print*()> printWindow;
  std::function<QString()> weigh;  // one weight from the scales ("E..." a failure)
  std::function<void(const QString& file)> sound;
  std::function<void()> restartScanner;
  std::function<void(int goods)> showPicture;
};

class Tf_invent : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_invent(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_invent() override;

  void setDialogs(InventDialogs dialogs) { dialogs_ = std::move(dialogs); }
  void setNeighbours(InventNeighbours neighbours) { neighbours_ = std::move(neighbours); }

  // The list window's preparation: a new document, or a copy of `number`.
  void openNew();
  void openCopy(qint64 number);

  StocktakingDocument& document() { return document_; }
  StocktakingLinesModel* linesModel() const { return model_; }

  // ---- Components, in design order -------------------------------------
  shell::TGroupBox* GroupBox1 = nullptr;
  shell::TLabel* Label1 = nullptr;  // "Фирма"
  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TLabel* Label2 = nullptr;  // "склад"
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TLabel* Label3 = nullptr;  // "Основание"
  shell::TDBEdit* DBEdit3 = nullptr;
  shell::TLabel* Label4 = nullptr;  // "№"
  shell::TDBEdit* DBEdit4 = nullptr;
  shell::TDBEdit* DBEdit5 = nullptr;      // date
  shell::TDBEdit* DBEdit6 = nullptr;      // time
  shell::TDBEdit* DBEdit7 = nullptr;      // author
  shell::TGroupBox* GroupBox4 = nullptr;  // "Заполнение таблицы с получением остатков"
  shell::TCheckBox* CheckBox1 = nullptr;  // "Фильтр по группе"
  shell::TCheckBox* CheckBox4 = nullptr;  // "С заполнением"
  shell::TRadioGroup* RadioGroup2 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;  // "Получить остатки"
  shell::TGroupBox* GroupBox5 = nullptr;  // "Добавление товара в таблицу по одному"
  shell::TEdit* Edit2 = nullptr;          // "Сканер/код товара"
  shell::TCheckBox* CheckBox3 = nullptr;  // "Поиск сканером"
  shell::TCheckBox* CheckBox2 = nullptr;  // "Суммирование сканером"
  shell::TGroupBox* GroupBox2 = nullptr;  // the lines
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Все  группы"
  shell::TSpeedButton* SpeedButton8 = nullptr;  // "Отметить все"
  shell::TSpeedButton* SpeedButton9 = nullptr;  // "Убрать отметки"
  shell::TEdit* Edit1 = nullptr;                // group search
  shell::TBitBtn* BitBtn1 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TGroupBox* GroupBox3 = nullptr;         // the bottom
  shell::TSpeedButton* SpeedButton4 = nullptr;   // "Итого"
  shell::TSpeedButton* SpeedButton6 = nullptr;   // "Сохранить"
  shell::TSpeedButton* SpeedButton3 = nullptr;   // "Провести"
  shell::TSpeedButton* SpeedButton10 = nullptr;  // "Документ"
  shell::TSpeedButton* SpeedButton11 = nullptr;  // "Справка"
  shell::TCheckBox* CheckBox5 = nullptr;  // "Для всех (инвентаризация при срезе БД)"
  shell::TGroupBox* GroupBox6 = nullptr;  // "Обмен"
  shell::TSpeedButton* SpeedButton2 = nullptr;   // "Сохранить в файл"
  shell::TSpeedButton* SpeedButton12 = nullptr;  // "Загрузить из файла обмена"
  shell::TSpeedButton* SpeedButton13 = nullptr;  // the warning
  shell::TLabel* Label5 = nullptr;               // "СуммаРазницы"
  shell::TDBEdit* DBEdit8 = nullptr;
  shell::TLabel* Label6 = nullptr;  // "Сумма Всего"
  shell::TDBEdit* DBEdit9 = nullptr;
  shell::TLabel* Label7 = nullptr;  // "Мин.остаток"
  shell::TDBEdit* DBEdit10 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;  // close
  shell::TMenuItem* MenuItem1 = nullptr;        // "Удалить"
  shell::TMenuItem* MenuItem2 = nullptr;        // "Добавить по закупке"
  shell::TMenuItem* MenuItem3 = nullptr;        // "Очистить"
  shell::TMenuItem* MenuItem4 = nullptr;        // "Поставить отметку"
  shell::TMenuItem* MenuItem5 = nullptr;        // "Убрать отметку"
  shell::TSaveDialog* SaveDialog1 = nullptr;
  shell::TOpenDialog* OpenDialog1 = nullptr;

  // ---- Commands ----------------------------------------------------------
  void SpeedButton5Click();   // fill from the balances
  void SpeedButton4Click();   // Itogo, then saving and posting enabled
  void SpeedButton6Click();   // SaveInv
  void SpeedButton3Click();   // the posting command
  void SpeedButton10Click();  // "Документ"
  void SpeedButton11Click();  // "Справка"
  void SpeedButton2Click();   // the exchange file written
  void SpeedButton12Click();  // the exchange file read
  void SpeedButton1Click();   // every live group added
  void BitBtn1Click();        // group search
  void MenuItem2Click();      // "Добавить по закупке"
  // The entry line's routines.
  void kod_v(const QString& code);
  void shkod_v(const QString& code);
  // The scales into the current line's count.
  void weighCurrentLine();
  // The report "Справка" over the lines in the window.
  bool prepareSummary(reports::PreparedReport* prepared, QString* error);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildLayout();
  // The document just prepared, shown from its start: lines, header, groups.
  void showPrepared();
  void showHeader();
  void showTotals(bool visible);
  void editsMade();            // saving and posting wait for "Итого" again
  void selectLineOverLimit();  // after a refused save or posting
  void addGroups();
  std::optional<std::vector<int>> groupFilter() const;
  void counted(const CountOutcome& outcome, const QString& code);
  int currentRow() const;
  void tell(const QString& text);
  bool ask(const QString& caption, const QString& text);
  // The exchange file to write (`saving`) or read, in the exchange folder; empty when cancelled.
  QString exchangeFilePath(bool saving);
  StocktakingContext context();
  bool entryKey(QKeyEvent* key);
  bool gridKey(QKeyEvent* key);
  bool typeAhead(QKeyEvent* key);

  shell::ShellServices& services_;
  StocktakingDocument document_;
  StocktakingLinesModel* model_ = nullptr;
  StocktakingInputBuffer buffer_;
  QMenu* popup_ = nullptr;
  InventDialogs dialogs_;
  InventNeighbours neighbours_;
};

}  // namespace stock
