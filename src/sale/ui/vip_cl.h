// Tf_vip_cl, "Справочник клиентов (скидки и услуги)": the client cards with their discounts and prepaid accounts.
#pragma once

#include "reports/prepared_report.h"
#include "sale/client_cards.h"
#include "shell/ui/form_base.h"

#include <QDateTime>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QSpinBox;
class QTabWidget;

namespace fiscal {
class Tf_kassa_p;
class Tf_kassa_r;
}  // namespace fiscal
namespace reports {
class TemplateEditor;
}
namespace shell {
class ShellServices;
}

namespace sale {

// The windows and effects the client cards reach; the main window fills
// them, tests put their own.
struct ClientCardNeighbours {
  std::function<fiscal::Tf_kassa_p*()> receiptOrder;  // a top-up paid in cash
  std::function<fiscal::Tf_kassa_r*()> outflowOrder;  // closing the account
  std::function<QPoint()> mainTopLeft;
  // The services window's client list, after a client was added, deleted or topped up.
  std::function<void()> refreshServicesClients;
  // The settings window's default-client field Edit41, after a pick.
  std::function<void(const QString& name)> defaultClientChosen;
  std::function<void()> showMainWindow;  // FormClose
  std::function<QDateTime()> now;        // empty: the computer's clock
};

// What waits for the operator; tests answer without boxes.
struct ClientCardDialogs {
  // An input box: the answer, nullopt on Cancel.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& text)> input;
  std::function<bool(const QString& caption, const QString& text)> ask;
  std::function<void(const reports::PreparedReport& report)> preview;
  std::function<bool(const QString& templatePath, QString* error)> design;
};

// "Справочник клиентов (скидки и услуги)": the client cards.
class Tf_vip_cl : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kDefaultClientCaller = 13;  // post_caller of the settings window's Edit41

  Tf_vip_cl(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_vip_cl() override;

  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TMenuItem* m_add = nullptr;
  shell::TMenuItem* m_edit = nullptr;
  shell::TMenuItem* m_sh_del = nullptr;
  shell::TMenuItem* m_del = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;  // "Пополнить счет"
  shell::TMenuItem* MenuItem2 = nullptr;  // "Закрыть счет"
  // Page "Реквизиты"
  shell::TLabel* Label1 = nullptr;
  shell::TDBEdit* DBEdit15 = nullptr;  // the key
  shell::TLabel* Label2 = nullptr;
  shell::TDBEdit* DBEdit1 = nullptr;  // the name
  shell::TLabel* Label3 = nullptr;
  shell::TEdit* Edit3 = nullptr;                // the card barcode
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Создать штрих-код Ean13"
  shell::TLabel* Label4 = nullptr;
  shell::TDBEdit* DBEdit10 = nullptr;  // the account
  shell::TBitBtn* BitBtn1 = nullptr;   // "Пополнить счет"
  shell::TBitBtn* BitBtn2 = nullptr;   // "Закрыть счет"
  shell::TCheckBox* chbx_beznal = nullptr;
  shell::TLabel* Label5 = nullptr;
  shell::TDBEdit* DBEdit3 = nullptr;  // the percent
  shell::TLabel* Label6 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;                // the services tariff
  shell::TDBEdit* DBEdit9 = nullptr;            // DOC8, hidden
  shell::TSpeedButton* SpeedButton3 = nullptr;  // "Печать"
  shell::TSpeedButton* SpeedButton7 = nullptr;  // "Редактор шаблона печати"
  shell::TSpeedButton* SpeedButton6 = nullptr;  // "Записать изменения в БД"
  shell::TLabel* Label7 = nullptr;
  shell::TEdit* Edit1 = nullptr;                // the search
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "Внести  новую запись в БД"
  shell::TSpeedButton* SpeedButton5 = nullptr;  // close
  // Page "Документы"
  shell::TLabel* Label8 = nullptr;
  shell::TDBEdit* DBEdit16 = nullptr;  // DOC1
  shell::TLabel* Label9 = nullptr;
  shell::TDBEdit* DBEdit4 = nullptr;   // DOC2, the telephone
  shell::TDBEdit* DBEdit5 = nullptr;   // DOC3
  shell::TDBEdit* DBEdit6 = nullptr;   // DOC4
  shell::TDBEdit* DBEdit7 = nullptr;   // DOC5
  shell::TDBEdit* DBEdit17 = nullptr;  // DOC6
  shell::TLabel* Label10 = nullptr;
  shell::TDBEdit* DBEdit8 = nullptr;  // DOC7, the last credit
  QTabWidget* PageControl1 = nullptr;

  ClientCardNeighbours neighbours;
  ClientCardDialogs dialogs;

  // m_vipClick: the list as a reference book (vip_caller 0), 35 pixels below
  // the main window's top, every client not deleted, the focus in the search.
  void openFromMenu(QPoint mainTopLeft);
  // The settings window's Edit41: post_caller 13, a double click picks the
  // default client of the services.
  void openAsDefaultClientPicker(QPoint mainTopLeft);
  // The order windows after a post that changed an account: the list read
  // again, back on that client.
  void refreshAndLocate(qint64 fid);

  void reloadList();
  const std::vector<ClientCard>& rows() const { return rows_; }
  std::optional<ClientCard> currentClient() const;
  void selectRow(int row);

  void m_addClick();
  void m_editClick();
  void SpeedButton6Click();  // save the edited client
  void m_delClick();
  void m_sh_delClick();
  void SpeedButton1Click();   // the card code
  void SpeedButton2Click();   // top up the account
  void SpeedButton10Click();  // close the account
  void SpeedButton3Click();   // print the cards
  void SpeedButton7Click();   // the card template in the editor
  void Edit1Search();         // Enter in the search field
  void Edit3Enter();          // Enter in the barcode field
  void DBGrid1DblClick();
  void DBGrid1TitleClick(int column);
  void DBGrid1KeyPress(const QString& text, bool escape);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void openList();
  bool readRows(QString* error);
  void showRows();
  void fillEdits();
  void locate(qint64 fid);
  void placeBelowMain(QPoint mainTopLeft, int below);
  void saved();
  bool percentKeyPress(QKeyEvent* event);
  bool prepareCards(const QString& templateText, const QString& path, reports::PreparedReport* prepared,
                    QString* error) const;
  QDateTime now() const;
  QString mess(int number) const;

  shell::ShellServices& services_;
  bool showDeleted_ = false;
  ClientListKind listKind_ = ClientListKind::NotDeleted;
  ClientSort sort_ = ClientSort::Name;
  std::vector<ClientCard> rows_;
  // The cards listed, shown from rows_ as they are read.
  class CardsModel;
  CardsModel* model_ = nullptr;
  QPointer<reports::TemplateEditor> editor_;
};

}  // namespace sale
