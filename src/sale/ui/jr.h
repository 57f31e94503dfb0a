// Tf_jr, "Журнал продаж / возвратов": the sales journal window listing the sales and returns of a period with their
// totals.
#pragma once

#include "catalog/picker_callers.h"
#include "fiscal/fiscal_context.h"
#include "sale/sales_journal.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QDate>
#include <QPoint>
#include <functional>
#include <memory>

class QMenu;
class QTimer;

namespace catalog {
class Tf_post;
class Tf_sklad;
}  // namespace catalog
namespace shell {
class Db;
class JournalFirmAndWarehouse;
class ShellServices;
}  // namespace shell

namespace sale {

class Tf_raschod;

// What the journal reaches outside itself; an empty one does nothing.
struct JrNeighbours {
  std::function<QWidget*()> mainWindow;
  std::function<Tf_raschod*()> saleWindow;
  std::function<catalog::Tf_post*()> postPicker;
  std::function<catalog::Tf_sklad*()> warehousePicker;
  // The desk's devices, whose pending-receipt note names a sale that may be on paper.
  std::function<fiscal::FiscalContext()> fiscalContext;
};

// The sales journal: the saved sales and returns of a period, their totals,
// deletion of an unposted one, reopening in the sale window and the print
// queue marks. Created once at start-up; hidden, never destroyed, by closing.
class Tf_jr : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kFirmPickerCode = 9;       // post_caller
  static constexpr int kWarehousePickerCode = 8;  // sklad_caller

  Tf_jr(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_jr() override;

  void setNeighbours(JrNeighbours neighbours);

  // ---- Components, in design order -------------------------------------
  shell::TLabel* Label1 = nullptr;  // "с"
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TLabel* Label2 = nullptr;  // "по"
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton8 = nullptr;  // "Показать"
  shell::TCheckBox* CheckBox1 = nullptr;        // "фильтр по  фирме и складу"
  shell::TDBEdit* DBEdit4 = nullptr;            // the firm; a click picks another
  shell::TDBEdit* DBEdit2 = nullptr;            // the warehouse; a click picks another
  shell::TCheckBox* CheckBox3 = nullptr;        // "Фильтр по продавцу"
  shell::TComboBox* ComboBox1 = nullptr;        // the seller
  shell::TCheckBox* cb_n = nullptr;             // "не проведенные "
  shell::TLabel* Label3 = nullptr;              // "Клиент"
  shell::TDBEdit* DBEdit5 = nullptr;            // the current row's buyer
  shell::TGroupBox* GroupBox1 = nullptr;        // "Продажи"
  shell::TLabel* Label4 = nullptr;              // "Всего"
  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TLabel* Label5 = nullptr;  // "Безнал."
  shell::TEdit* E_beznal = nullptr;
  shell::TLabel* Label6 = nullptr;  // "Нал."
  shell::TEdit* E_nal = nullptr;
  shell::TGroupBox* GroupBox2 = nullptr;  // "Возвраты"
  shell::TLabel* Label7 = nullptr;        // "Всего"
  shell::TDBEdit* DBEdit3 = nullptr;
  shell::TLabel* Label8 = nullptr;  // "Безнал."
  shell::TEdit* E_beznal1 = nullptr;
  shell::TLabel* Label9 = nullptr;  // "Нал."
  shell::TEdit* E_nal1 = nullptr;
  shell::TLabel* Label10 = nullptr;  // "Скидки"
  shell::TEdit* E_skidki = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;  // closes the window
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TMenuItem* m_del = nullptr;      // "Удалить непроведенную"
  shell::TMenuItem* MenuItem1 = nullptr;  // "Открыть операцию"
  shell::TMenuItem* MenuItem3 = nullptr;  // "Отмена заданий для ККМ"
  shell::TMenuItem* MenuItem4 = nullptr;  // "Печать чека ККМ"

  // m_jrn_rClick: the gates of the pop-up items for `rights` and the
  // settings, both dates `today`, the window at the main window's left edge
  // 35 pixels below its top and as high as the screen less its top less 100,
  // the firm of the setting `firm` and the warehouse of `sklad`, the purchase
  // sums hidden below level 4, the seller list from the log-in entries.
  // Shows the window without listing.
  void openFromMenu(int rights, QPoint mainWindowTopLeft, const QStringList& loginEntries, const QDate& today);
  // The sale window's "Журнал (Ctrl+F9)": the same opening, then the listing.
  void openAndList(int rights, QPoint mainWindowTopLeft, const QStringList& loginEntries, const QDate& today);
  // After a posting: when the window is visible with its list open, the
  // listing runs again and moves to the row of `journalKey` (> 0).
  void refreshAfterPosting(int journalKey);

  // The firm and warehouse the filter uses, shown in DBEdit4 and DBEdit2.
  void openFirm(const QString& code);
  void openWarehouse(int key);
  QString firmCode() const;
  std::optional<int> warehouseKey() const;

  // The published handlers.
  void SpeedButton8Click();  // "Показать"
  void UdalRaschod();        // "Удалить непроведенную"
  void DBGrid1DblClick();    // reopens the current document in the sale window
  void MenuItem3Click();     // "Отмена заданий для ККМ"
  void MenuItem4Click();     // "Печать чека ККМ"
  void DBGrid1TitleClick(int column);
  void DBGrid1KeyPress(const QString& text, bool escape);
  // Enter, Ctrl+Z and Ctrl+Esc of the grid; true when the key was one of them.
  bool DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void DBEdit4Click();
  void DBEdit2Click();

  SalesJournalModel* list() const { return SQL_jr_; }
  // The rows and the totals are read on a connection of the journal's own,
  // in one read-only snapshot taken at each listing ("Показать", the
  // refresh after a posting or a deletion): every row the grid pages
  // through, sorted or found, is of the moment the totals sum. The moment
  // ends when the window hides and once it has gone unread for
  // kMomentIdleMs, so a journal left open holds back no garbage collection;
  // the next read lists again at the current row, in a new moment.
  static constexpr int kMomentIdleMs = 3 * 60 * 1000;
  const SalesJournalTotals& totals() const { return totals_; }
  // A moment is held on the journal's connection now.
  bool holdsMoment() const;
  // Tests end the moment sooner.
  void setMomentIdle(int ms);
  // The grid's current row; -1 in an empty list.
  int currentRow() const;
  void selectRow(int row);
  QMenu* popupMenu() const { return popm_; }

  // Questions: Yes/No, or OK/Cancel for the deletion; true for Yes or OK.
  // Tests answer them without a box.
  std::function<bool(const QString& caption, const QString& text)> ask;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildComponents();
  void buildLayout();
  SalesJournalRequest request() const;
  // Lists `asked` and its totals in a new moment; false, said, on failure.
  bool list(const SalesJournalRequest& asked);
  // The journal's connection, open on the main one's database.
  shell::Db& momentDb();
  void endMoment();
  // Rows were read: a read after the moment ended began another one, and
  // the listing runs again at the current row so the totals follow it.
  void rowsRead();
  void showTotals();
  void showClient();
  bool question(const QString& caption, const QString& text, bool okCancel);
  void reportError(const std::exception& error);
  void gridScrolled(int value);

  shell::ShellServices& services_;
  JrNeighbours neighbours_;
  std::unique_ptr<shell::Db> own_;  // before the list, which reads on it
  SalesJournalModel* SQL_jr_ = nullptr;
  SalesJournalTotals totals_;
  QTimer* momentTimer_ = nullptr;
  bool momentEnded_ = true;
  bool relistQueued_ = false;
  QMenu* popm_ = nullptr;
  std::unique_ptr<shell::JournalFirmAndWarehouse> firmAndWarehouse_;
  catalog::PostCallers::Registration firmCaller_;
};

}  // namespace sale
