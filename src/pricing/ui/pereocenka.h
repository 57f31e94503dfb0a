// Tf_pereocenka, "Переоценка": the repricing list with code entry, posting, the act, price tags and its CSV file.
#pragma once

#include "catalog/picker_callers.h"
#include "pricing/repricing_batch.h"
#include "pricing/repricing_document.h"
#include "pricing/repricing_entry.h"
#include "pricing/repricing_posting.h"
#include "reports/prepared_report.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QPointer>
#include <QTableView>
#include <functional>

namespace stock {

class RepricingLinesModel;
}  // namespace stock

namespace reports {
class TemplateEditor;
}

namespace stock {

class Tf_pereocenka : public shell::FormBase {
  Q_OBJECT

 public:
  // What the window asks of the program around it; tests give their own.
  struct Hooks {
    std::function<QString()> chooseSaveFile;  // SaveDialog1; empty: cancelled
    std::function<QString()> chooseOpenFile;  // OpenDialog1
    std::function<void(const reports::PreparedReport&)> preview;
    std::function<bool(const QString& templatePath, QString* error)> design;
    std::function<void(const QStringList& items)> openPriceTags;  // "code  name" per line
    std::function<void()> openPicker;                             // F8, "Подбор "
    std::function<void()> openSearch;                             // Ctrl+F, caller 3
    std::function<void()> chooseFirm;                             // shows Tf_post for caller 31, with msklad
    std::function<void()> chooseWarehouse;                        // shows Tf_sklad for caller 16, with msklad
    std::function<bool(const QString& caption, const QString& text)> askYesNo;  // empty: a question box
  };

  Tf_pereocenka(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_pereocenka() override;

  shell::TGroupBox* GroupBox1;
  shell::TLabel* Label1;
  shell::TDateEdit* DateEdit1;
  shell::TLabel* Label2;
  shell::TDBEdit* DBEdit3;
  shell::TLabel* Label3;
  shell::TDBEdit* DBEdit2;
  shell::TLabel* Label4;
  shell::TEdit* Edit1;
  shell::TLabel* Label5;
  shell::TEdit* Edit2;
  QTableView* StringGrid1;
  shell::TSpeedButton* SpeedButton5;
  shell::TSpeedButton* SpeedButton3;
  shell::TSpeedButton* SpeedButton4;
  shell::TSpeedButton* SpeedButton6;
  shell::TSpeedButton* SpeedButton8;
  shell::TSpeedButton* SpeedButton9;
  shell::TSpeedButton* SpeedButton10;
  shell::TSpeedButton* SpeedButton11;
  shell::TSpeedButton* SpeedButton7;
  shell::TMenuItem* MenuItem1;
  shell::TMenuItem* MenuItem2;
  shell::TMenuItem* MenuItem3;

  Hooks hooks;

  // MenuItem5Click's part: placed 35 pixels below the main window's top; a
  // rights level of 3 or lower leaves it hidden.
  void openFromMenu(int rights, const QPoint& mainTopLeft);
  // AddStroka: a line at the end of the grid.
  void AddStroka(const QString& code, const QString& name, const QString& retail, const QString& purchase,
                 const QString& maker = QStringLiteral("0"));
  // The picker's batch: its lines at the end, the grid redrawn once.
  void AddStroka(const std::vector<BatchLine>& lines);
  void setFirm(const QString& firmCode);  // the firm picker's choice
  void setWarehouse(int warehouse);       // the warehouse picker's choice
  void focusCodeField();                  // the search list's Enter

  // The firm picker's and the warehouse picker's caller codes.
  static constexpr int kFirmCaller = 31;
  static constexpr int kWarehouseCaller = 16;

  RepricingDocument& document() { return document_; }
  const RepricingPlace& place() const { return place_; }

  void Edit2Enter();
  void SpeedButton3Click();   // post
  void SpeedButton4Click();   // act
  void SpeedButton6Click();   // template designer
  void SpeedButton8Click();   // price tags
  void SpeedButton9Click();   // clear
  void SpeedButton10Click();  // CSV export
  void SpeedButton11Click();  // CSV import
  void MenuItem1Click();      // delete the line

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void registerPickers();
  void setPrintButtons(bool enabled);
  void showPlace();
  bool prepareAct(reports::PreparedReport* prepared, QString* error);
  // The act's template at `path` (or the given text, read as that file's)
  // with the document's lines.
  bool prepareActFrom(const QString& path, reports::PreparedReport* prepared, QString* error,
                      const QString* text = nullptr);

  shell::ShellServices& services_;
  RepricingDocument document_;
  RepricingLinesModel* model_;
  RepricingPlace place_;
  QHash<int, OldPrices> oldPrices_;  // of the last posting, for the act
  QPointer<reports::TemplateEditor> editor_;
  catalog::PostCallers::Registration firmCaller_;
};

}  // namespace stock
