// Tf_inet, "Инет": the exchange with other stores: purchase and sales transfer files, catalogue snapshots, the site
// upload.
#pragma once

#include "admin/ftp_transfer.h"
#include "admin/store_exchange.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QSpinBox>
#include <QString>
#include <functional>

class QPlainTextEdit;
class QTabWidget;
class QStandardItemModel;

namespace admin {

class TransferLinesModel;

// What the window asks of the rest of the program; tests answer without a screen.
struct InetHooks {
  std::function<void(const QString& fileName)> Sendftp;  // a bare name in the exchange folder
  std::function<void(const QString& prefix)> Mgetftp;
  std::function<FtpLink()> ftpLink;  // the settings window's address, user and password
  // Runs the FTP work; by default behind a progress dialog that can cancel it.
  std::function<void(const std::function<void(FtpLink&)>& work)> runFtp;
  std::function<bool(const QString& caption, const QString& text)> askYesNo;
  std::function<void(const QString& text)> inform;
  std::function<QString()> chooseUploadFile;  // OpenDialog2; empty when cancelled
  std::function<void()> focusMainWindow;
};

// Runs FTP work with `link` off the window thread, behind the progress dialog
// whose "Отмена" ends it; returns once the work has ended.
void runFtpBehindDialog(QWidget* parent, const QString& caption, FtpLink link,
                        const std::function<void(FtpLink&)>& work);

class Tf_inet : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_inet(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_inet() override;

  InetHooks hooks;

  QTabWidget* PageControl1;
  // "Обмен с сайтом"
  shell::TEdit* Edit50;
  shell::TRadioGroup* RadioGroup1;
  shell::TDateEdit* DateEdit5;
  QSpinBox* se_mag_id;
  shell::TSpeedButton* SpeedButton42;
  shell::TSpeedButton* SpeedButton3;
  // "Остатки"
  shell::TEdit* Edit4;
  shell::TSpeedButton* SpeedButton2;
  // "Закупки"
  shell::TDateEdit* DateEdit1;
  shell::TDateEdit* DateEdit2;
  shell::TDBGrid* DBGrid4;
  shell::TDBGrid* DBGrid1;
  shell::TSpeedButton* SpeedButton4;
  shell::TSpeedButton* SpeedButton5;
  shell::TSpeedButton* SpeedButton6;
  shell::TSpeedButton* SpeedButton11;
  // "Продажи"
  shell::TDateEdit* DateEdit3;
  shell::TDateEdit* DateEdit4;
  shell::TDBGrid* DBGrid3;
  shell::TDBGrid* DBGrid2;
  shell::TSpeedButton* SpeedButton7;
  shell::TSpeedButton* SpeedButton9;
  shell::TSpeedButton* SpeedButton10;
  shell::TSpeedButton* SpeedButton12;
  // "Номенклатура товаров"
  shell::TSpeedButton* SpeedButton19;
  shell::TSpeedButton* SpeedButton17;
  shell::TSpeedButton* SpeedButton18;
  // "Протокол"
  QPlainTextEdit* Memo1;

  // m_inetClick: folders, warehouses, today's dates; placed below the main window and shown.
  void openFromMenu(const QPoint& mainBottomLeft);
  // The last external FTP command line, on the protocol page.
  void showCommand(const QString& line);

  void SpeedButton4Click() { select(TransferKind::Purchases); }
  void SpeedButton7Click() { select(TransferKind::Sales); }
  void SpeedButton5Click() { exportLines(TransferKind::Purchases); }
  void SpeedButton9Click() { exportLines(TransferKind::Sales); }
  void SpeedButton6Click();
  void SpeedButton10Click();
  void SpeedButton11Click();
  void SpeedButton12Click();
  void SpeedButton19Click();
  void SpeedButton17Click();
  void SpeedButton18Click();
  void SpeedButton2Click();
  void SpeedButton42Click();
  void SpeedButton3Click();
  void SpeedButton8Click();
  // "Удалить строку" of the purchase and the sales grid.
  void MenuItem1Click();
  void MenuItem2Click();

  const TransferBuffer& buffer(TransferKind kind) const;
  QString lastFile(TransferKind kind) const { return kind == TransferKind::Purchases ? purchaseFile_ : salesFile_; }
  QString lastGoodsSnapshot() const { return goodsSnapshot_; }
  QString lastGroupSnapshot() const { return groupSnapshot_; }
  // The chosen warehouse of a page's grid; -1 when none.
  int chosenWarehouse(TransferKind kind) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void select(TransferKind kind);
  void exportLines(TransferKind kind);
  void loadWarehouses();
  void removeLine(TransferKind kind);
  QString exchangeFolder() const;
  void inform(const QString& text);
  QString mess(int page, int number) const { return services_.messages.mess(page, number); }

  shell::ShellServices& services_;
  TransferLinesModel* purchases_;
  TransferLinesModel* sales_;
  QStandardItemModel* warehouses_;
  QString purchaseFile_, salesFile_, goodsSnapshot_, groupSnapshot_;
};

}  // namespace admin
