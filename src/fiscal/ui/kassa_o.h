// Tf_kassa_o, "Касса": the cash-desk shift window with the X and Z reports, the Z file and print, the shift opening
// and the period list.
#pragma once

#include "fiscal/cash_shift.h"
#include "fiscal/fiscal_context.h"
#include "reports/prepared_report.h"
#include "reports/report.h"
#include "shell/ui/form_base.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

namespace shell {
class ShellServices;
}
namespace reports {
class TemplateEditor;
}

namespace fiscal {

// What the window reaches outside itself: the main window's register
// reports and devices, and the upload of exported files.
struct KassaOHooks {
  std::function<void()> xReport;  // the main window's "X-Отчет ФР (АСПД)"
  std::function<void()> zReport;  // the main window's "Z-Отчет ФР(АСПД)"
  std::function<FiscalContext()> fiscalContext;
  std::function<void(const QString& fileName)> Sendftp;  // a name in the exchange folder
};

// The operator's dialogs and the report screens; tests answer them without a screen.
struct KassaODialogs {
  std::function<bool(const QString& caption, const QString& text)> ask;
  // A question whose safe answer is "no", the box's default.
  std::function<bool(const QString& caption, const QString& text)> askDefaultNo;
  // The chosen file, empty when cancelled.
  std::function<QString(shell::TSaveDialog& dialog)> chooseFile;
  std::function<void(const reports::PreparedReport& report)> preview;
  std::function<bool(const QString& templatePath, QString* error)> design;
};

// "Касса": the shift of the cash desk: its X and Z reports on the database's
// cash rows and on the register, the Z figures to a file and to paper, the
// opening of the register's shift and the sums of a period per user.
class Tf_kassa_o : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_kassa_o(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_kassa_o() override;

  // The shift
  shell::TGroupBox* GroupBox1 = nullptr;
  QDateEdit* DateEdit1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;   // X
  shell::TSpeedButton* SpeedButton2 = nullptr;   // Z
  shell::TSpeedButton* SpeedButton3 = nullptr;   // "В файл"
  shell::TSpeedButton* SpeedButton9 = nullptr;   // "Печать" of the Z figures
  shell::TSpeedButton* SpeedButton11 = nullptr;  // open the register's shift
  shell::TCheckBox* CheckBox1 = nullptr;         // only the main buyer
  shell::TCheckBox* CheckBox3 = nullptr;         // X without the register
  QPlainTextEdit* Memo1 = nullptr;               // X figures
  QPlainTextEdit* Memo2 = nullptr;               // Z figures
  QPlainTextEdit* Memo3 = nullptr;               // hidden: the Z file's lines
  shell::TLabel* Label1 = nullptr;
  shell::TLabel* Label2 = nullptr;
  shell::TEdit* Edit1 = nullptr;  // discounts of the date
  // The period list
  shell::TGroupBox* GroupBox2 = nullptr;
  shell::TRadioGroup* RadioGroup1 = nullptr;
  shell::TLabel* Label3 = nullptr;
  QDateEdit* DateEdit2 = nullptr;
  shell::TLabel* Label4 = nullptr;
  QDateEdit* DateEdit3 = nullptr;
  shell::TCheckBox* CheckBox2 = nullptr;
  shell::TComboBox* ComboBox1 = nullptr;        // cashier
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Выбрать"
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "Печать"
  shell::TSpeedButton* SpeedButton8 = nullptr;  // "Редактор"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // never shown
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TDBGrid* DBGrid2 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;  // DBGrid2's "Сохранить как Web-страницу"
  shell::TLabel* Label5 = nullptr;
  shell::TEdit* Edit2 = nullptr;                // discounts of the period
  shell::TSpeedButton* SpeedButton7 = nullptr;  // close
  shell::TSaveDialog* SaveDialog1 = nullptr;    // the Z file
  shell::TSaveDialog* SaveDialog2 = nullptr;    // the HTML export

  KassaOHooks hooks;
  KassaODialogs dialogs;
  std::function<QDateTime()> clock;  // empty: the computer's clock

  // The menu's "Касса": empties the memos, gates the Z report by rights and
  // `zot`, sets the dates to today, takes the log-in's users and shows the
  // shift-opening button when a register is used and its shift is closed.
  void openFromMenu(int rights, const QPoint& mainWindowPos, const QStringList& users);
  // The register's Z report shows the button again.
  void showShiftOpenButton();

  void SpeedButton1Click();   // X report
  void SpeedButton2Click();   // Z report
  void SpeedButton3Click();   // Z figures to a file
  void SpeedButton9Click();   // print the Z figures
  void SpeedButton11Click();  // open the register's shift
  void SpeedButton6Click();   // period list
  void SpeedButton4Click();   // print it
  void SpeedButton8Click();   // its template in the designer
  void MenuItem1Click();      // HTML export of it
  void SpeedButton7Click();   // close

  const std::vector<PeriodRow>& periodRows() const { return period_; }
  bool periodOpen() const { return periodOpen_; }

 private:
  QDateTime now() const;
  bool ask(const QString& caption, const QString& text);
  void fillFigures(QPlainTextEdit* memo, const QStringList& lines);
  void showPeriod();
  bool prepareReport(const QString& templateName, reports::PreparedReport* prepared, bool withPeriod);
  // The template of forms/ (or the given text, read as that file's) with the
  // period's rows and answers when `withPeriod`, else the Z order's memo.
  bool prepareCashReport(const QString& templateName, bool withPeriod, reports::PreparedReport* prepared,
                         QString* error, const QString* text = nullptr) const;
  bool frReport1GetValue(const QString& name, QVariant* value) const;
  bool frReport3GetValue(const QString& name, QVariant* value) const;

  // A Z report not yet marked in the database: its date, the other dates'
  // orders it takes in, whether the register's Z ran, and the figures it
  // counted (none when unread).
  struct UnrecordedZ {
    QDate date;
    OtherDates others;
    bool registerClosed = false;
    std::optional<ShiftFigures> figures;
  };
  // Marks the Z's rows closed, or keeps it for the next Z and tells why.
  void recordZ(UnrecordedZ z);
  void logZFailure(const shell::DbError& error);

  shell::ShellServices& services_;
  std::optional<ShiftFigures> zFigures_;  // the figures the Z report showed
  std::optional<UnrecordedZ> unrecorded_;
  std::vector<PeriodRow> period_;
  bool periodOpen_ = false;
  int rights_ = 0;
  QPointer<reports::TemplateEditor> editor_;
};

}  // namespace fiscal
