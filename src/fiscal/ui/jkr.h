// Tf_jkr, "Кассовый журнал": the cash journal window listing the receipts, the outflows or the cash book of a period.
#pragma once

#include "catalog/picker_callers.h"
#include "fiscal/cash_journal.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QDate>
#include <QPoint>
#include <QPointer>

class QStackedLayout;

namespace catalog {
class Tf_post;
}

namespace fiscal {

// The cash journal: read-only lists of the cash documents of a period. The
// menu makes a new one at every opening (WindowRegistry::replace).
class Tf_jkr : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kFirmPickerCode = 26;

  Tf_jkr(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_jkr() override;

  shell::TLabel* Label1 = nullptr;  // "с"
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TLabel* Label2 = nullptr;  // "по"
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TRadioGroup* RadioGroup2 = nullptr;    // "Касса": "Расход" / "Приход"
  shell::TSpeedButton* SpeedButton8 = nullptr;  // "Показать"
  shell::TSpeedButton* SpeedButton9 = nullptr;  // "Показать кассу"
  shell::TLabel* Label3 = nullptr;              // "фирма"
  shell::TDBEdit* DBEdit4 = nullptr;            // the firm's short name; a click picks another
  shell::TCheckBox* CheckBox1 = nullptr;        // "фильтр по  фирме": hidden, filters nothing
  shell::TPanel* DBNavigator1 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;            // receipts
  shell::TDBGrid* DBGrid3 = nullptr;            // outflows
  shell::TDBGrid* DBGrid2 = nullptr;            // cash book
  shell::TSpeedButton* SpeedButton7 = nullptr;  // closes the window

  // m_jrn_kClick's steps on the new window: placed at the main window's left
  // edge 35 pixels below its top, both dates today, the firm of the setting
  // `firm`; below rights level 4 the choice "Касса" and the dates disabled.
  // Shows the window.
  void openFromMenu(int rights, QPoint mainWindowTopLeft, const QDate& today);

  // SQL_firm on the firm of that code; its short name shows in DBEdit4.
  void openFirm(const QString& code);
  QString firmCode() const { return firmCode_; }

  void SpeedButton8Click();  // "Показать": receipts or outflows
  void SpeedButton9Click();  // "Показать кассу"
  void DBGrid2TitleClick(int column);
  void DBGrid2KeyPress(const QString& text, bool escape);
  void DBEdit4Click();

  void setFirmPicker(catalog::Tf_post* picker);

  CashJournalModel* receipts() const { return SQL_kassap_; }
  CashJournalModel* outflows() const { return SQL_kassar_; }
  CashJournalModel* book() const { return SQL_kassa_; }
  // The grid in front.
  shell::TDBGrid* shownGrid() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  CashJournalRequest request(CashJournalList list) const;
  bool openList(CashJournalModel* model, const CashJournalRequest& request);
  void bringToFront(shell::TDBGrid* grid);
  void moveBy(int step);  // navigator: -2 first, -1 prior, 1 next, 2 last

  shell::ShellServices& services_;
  CashJournalModel* SQL_kassap_ = nullptr;
  CashJournalModel* SQL_kassar_ = nullptr;
  CashJournalModel* SQL_kassa_ = nullptr;
  QStackedLayout* grids_ = nullptr;
  QString firmCode_;
  QPointer<catalog::Tf_post> firmPicker_;
  catalog::PostCallers::Registration firmCaller_;
};

}  // namespace fiscal
