// Tf_obmen_z, "Обмен через csv-Excel-файл": a purchase's lines as a purchase CSV, read, written, exported from the
// receipt on screen and imported into it.
#pragma once

#include "receipt/purchase_csv.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QString>
#include <functional>

class QTableWidget;
class QStandardItemModel;

namespace receipt {

struct ObmenZHooks {
  std::function<ReceiptDocument*()> receipt;     // Tf_prichod's document
  std::function<void()> receiptFilled;           // Tf_prichod's Itogo and grid shown again
  std::function<void()> showReceipt;             // FormClose: Tf_prichod to the front
  std::function<QString(bool save)> chooseFile;  // OpenDialog2 / SaveDialog1; empty when cancelled
  std::function<void(const QString& text)> inform;
  // Told the import's progress (rows done of all); false stops it as the cancel button does.
  std::function<bool(qint64 done, qint64 total)> importProgress;
};

class Tf_obmen_z : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_obmen_z(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_obmen_z() override;

  ObmenZHooks hooks;

  QTableWidget* StringGrid1;
  shell::TSpeedButton* SpeedButton5;
  shell::TSpeedButton* SpeedButton3;
  shell::TRadioGroup* RadioGroup1;
  shell::TSpeedButton* SpeedButton6;
  shell::TSpeedButton* SpeedButton4;
  shell::TDBGrid* DBGrid1;
  shell::TButton* Button1;
  shell::TSpeedButton* SpeedButton7;

  // The documents' exchange buttons: placed at `topLeft`, the grid emptied,
  // height 487, the group list opened, shown.
  void openFromDocument(const QPoint& topLeft);
  // The dispatcher: shown in front with today's file read.
  void openWithFile(const QString& fileName);

  void Readcsv1(const QString& fileName);
  bool Savecsv1(const QString& fileName);
  void SpeedButton5Click();
  void SpeedButton4Click();
  void SpeedButton6Click();
  void SpeedButton3Click();
  void Button1Click();

  PurchaseRows rows() const;
  void setRows(const PurchaseRows& rows);
  const QString& fileRead() const { return fileName_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void clearGrid();
  bool openGroups();
  void inform(const QString& text);
  std::optional<int> chosenGroup() const;

  shell::ShellServices& services_;
  QStandardItemModel* groups_;
  QString fileName_;  // the file the grid was read from; empty after another fill
};

}  // namespace receipt
