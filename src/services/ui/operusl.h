// Tf_operusl, "Проведение услуги по фирме": the service sale window with clients, masters, the catalogue and the lines.
#pragma once

#include "catalog/picker_callers.h"
#include "fiscal/fiscal_context.h"
#include "services/service_posting.h"
#include "services/service_sale.h"
#include "shell/ui/form_base.h"

#include <QLineEdit>
#include <QPoint>
#include <functional>
#include <optional>

namespace catalog {
class Tf_post;
}
namespace reports {
class Tf_print;
}
namespace shell {
class ShellServices;
}

namespace services {

class RowsModel;

// The windows and effects the service sale reaches; the main window fills
// them, tests put their own.
struct ServiceSaleNeighbours {
  std::function<catalog::Tf_post*()> firmPicker;
  std::function<fiscal::FiscalContext()> fiscalContext;
  std::function<void()> openClientCards;  // F9: the main window's m_vipClick
  std::function<void()> showMainWindow;   // on closing
  // The catalogue's card: a new service, or the service of that key.
  std::function<void(int key, QPoint topLeft)> openServiceCard;
  std::function<void()> openStaff;  // the masters' "Добавить"
  std::function<reports::Tf_print*()> printWindow;
  std::function<QPoint()> mainTopLeft;
};

// What waits for the operator; tests answer without boxes.
struct ServiceSaleDialogs {
  std::function<bool(const QString& caption, const QString& text)> askOkCancel;
  // An input box; none on Cancel.
  std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& text)> askText;
  std::function<bool(const QString& caption, const QString& text)> askYesNo;
};

class Tf_operusl : public shell::FormBase {
  Q_OBJECT

 public:
  static constexpr int kFirmCaller = 30;

  Tf_operusl(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_operusl() override;

  shell::TEdit* Edit2 = nullptr;
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TDBEdit* DBEdit1 = nullptr;
  shell::TDBEdit* DBEdit2 = nullptr;
  shell::TCheckBox* ChBx_filtr = nullptr;
  shell::TBitBtn* BitBtn1 = nullptr;
  shell::TDBEdit* DBEdit11 = nullptr;
  shell::TDBGrid* DBGrid2 = nullptr;
  shell::TDBGrid* DBGrid3 = nullptr;
  shell::TDBGrid* DBGrid4 = nullptr;
  shell::TCheckListBox* CheckListBox1 = nullptr;
  shell::TGroupBox* GroupBox1 = nullptr;  // "Скидки"
  shell::TCheckBox* ChBx_skidka = nullptr;
  shell::TCheckBox* ChBx_skidka1 = nullptr;
  shell::TGroupBox* GroupBox2 = nullptr;  // "Реализация"
  shell::TCheckBox* ChBx_abonement = nullptr;
  shell::TCheckBox* ChBx_beznal = nullptr;
  shell::TCheckBox* ChBx_vzad = nullptr;
  shell::TEdit* Edit5 = nullptr;
  shell::TGroupBox* GroupBox3 = nullptr;  // "Калькулятор (F4)"
  shell::TEdit* Edit3 = nullptr;
  shell::TEdit* Edit4 = nullptr;
  shell::TEdit* Edit1 = nullptr;
  shell::TSpeedButton* SpeedButton3 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;
  shell::TSpeedButton* SpeedButton2 = nullptr;
  shell::TSpeedButton* SpeedButton7 = nullptr;
  shell::TMenuItem* MenuItem2 = nullptr;   // the catalogue's "Добавить"
  shell::TMenuItem* MenuItem3 = nullptr;   // the catalogue's "Изменить"
  shell::TMenuItem* MenuItem10 = nullptr;  // "Фильтр по VIN"
  shell::TMenuItem* MenuItem6 = nullptr;   // "Фильтр по группам"
  shell::TMenuItem* MenuItem7 = nullptr;   // "Снять фильтр"
  shell::TMenuItem* MenuItem8 = nullptr;   // groups: "Отметить все"
  shell::TMenuItem* MenuItem9 = nullptr;   // groups: "Убрать отметки"
  shell::TMenuItem* MenuItem1 = nullptr;   // lines: "Удалить"
  shell::TMenuItem* MenuItem11 = nullptr;  // lines: "Удалить проведенную услугу"
  shell::TMenuItem* MenuItem4 = nullptr;   // clients: "Добавить"
  shell::TMenuItem* MenuItem12 = nullptr;  // clients: "Остаток услуг"
  shell::TMenuItem* MenuItem5 = nullptr;   // masters: "Добавить"

  ServiceSaleNeighbours neighbours;
  ServiceSaleDialogs dialogs;

  // m_operuslClick: resets the lists and shows the window.
  void openFromMenu(QPoint mainTopLeft, int rights);
  // After a client card or a cash order changed the clients: the list again,
  // on the same client.
  void refreshClients();
  // After a service card was saved.
  void refreshCatalogue();
  // A posted document, read-only: its lines, client, firm and master, the
  // posting button off until the next opening.
  bool showPostedDocument(int number);
  // The firm picker's choice with caller code 30.
  void firmChosen(const catalog::PickedFirm& firm);

  // The window's handlers, as the keys and clicks run them.
  void Edit2Enter();
  void DBGrid1Click();
  void DBEdit2Click();
  void ChBx_filtrClick();
  void BitBtn1Click();
  void DBEdit11DblClick();
  void addCurrentService();
  void deleteCurrentLine();
  void discountBoxClick();
  void Edit3KeyPress(QChar key);
  void DBGrid2TitleClick(int column);
  void DBEdit1ShowDocument(int index);  // F1..F4
  void SpeedButton3Click();
  // The printed receipt and "Чек ККМ" again come with the window's commands.
  void SpeedButton1Click();
  void SpeedButton2Click();
  // The lists' context commands.
  void MenuItem2Click();
  void MenuItem3Click();
  void MenuItem10Click();
  void MenuItem6Click();
  void MenuItem7Click();
  void MenuItem8Click();
  void MenuItem9Click();
  void MenuItem1Click();
  void MenuItem11Click();
  void MenuItem4Click();
  void MenuItem12Click();
  void MenuItem5Click();
  // After the staff window added a master: the list again, on that master.
  void refreshMasters(int key);

  const ServiceSale& sale() const { return sale_; }
  std::optional<ServiceClient> currentClient() const;
  int currentFirm() const;
  int currentMaster() const;
  RowsModel* clientModel() const { return clients_; }
  RowsModel* catalogueModel() const { return catalogue_; }
  RowsModel* lineModel() const { return lines_; }
  const QString& catalogueSearch() const { return search_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void loadClients();
  void loadCatalogue(const Statement& statement, const QString& orderField = {});
  void applyTariffFilter();
  void showLines();
  void showAmount(Currency amount);
  Currency clientPercent() const;
  void selectClient(int key);
  void selectRow(shell::TDBGrid* grid, int row);
  int currentRow(shell::TDBGrid* grid) const;
  void colourLines(const QColor& colour);
  void showFirm(int row);
  void createCommands();
  // The deletion password is asked with its echo hidden.
  std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& text,
                                 QLineEdit::EchoMode echo = QLineEdit::Normal);
  bool askYesNo(const QString& caption, const QString& text);

  shell::ShellServices& services_;
  ServiceSale sale_;
  RowsModel* clients_;
  RowsModel* firms_;
  RowsModel* masters_;
  RowsModel* catalogue_;
  RowsModel* lines_;
  Statement catalogueStatement_;
  QString search_;        // the catalogue's type-ahead text
  QString clientSearch_;  // the client list's
  int firmRow_ = -1;      // the firm list's current row
  bool viewing_ = false;
  catalog::PostCallers::Registration firmCaller_;
};

}  // namespace services
