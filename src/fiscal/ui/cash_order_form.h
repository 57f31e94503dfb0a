// CashOrderForm: what the receipt and the outflow order windows share: the order, its firm and counterparty, the post.
#pragma once

#include "catalog/picker_callers.h"
#include "fiscal/cash_orders.h"
#include "fiscal/fiscal_context.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <functional>
#include <optional>
#include <vector>

class QGridLayout;

namespace catalog {
class Tf_post;
}
namespace reports {
class Tf_print;
}
namespace shell {
class ShellServices;
}

namespace fiscal {

// The windows and effects an order window reaches; the main window fills
// them, tests put their own.
struct CashOrderNeighbours {
  std::function<catalog::Tf_post*()> picker;
  std::function<reports::Tf_print*()> print;
  std::function<FiscalContext()> fiscalContext;
  std::function<QPoint()> mainTopLeft;
  // The services window's client list, reopened on its client after a post
  // that changed an account or took a payment (hooked in by that window).
  std::function<void()> refreshServicesClients;
  // The client cards window's list, back on the card whose account changed.
  std::function<void(qint64 clientFid)> refreshClientCards;
  std::function<QDateTime()> now;  // empty: the computer's clock
};

// The common part of Tf_kassa_p and Tf_kassa_r: the components both show,
// under the names both give them, and the order behind them. Each window
// adds its own components between the head and the foot.
class CashOrderForm : public shell::FormBase {
  Q_OBJECT

 public:
  ~CashOrderForm() override;

  // ---- The shared components, in design order ---------------------------
  shell::TLabel* Label2 = nullptr;              // the order's title and number
  shell::TDBEdit* DBEdit4 = nullptr;            // the number
  shell::TDBEdit* DBEdit5 = nullptr;            // FDATE
  shell::TDBEdit* DBEdit6 = nullptr;            // FTIME
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Наша фирма"
  shell::TDBEdit* DBEdit1 = nullptr;            // our firm
  shell::TDBEdit* DBEdit2 = nullptr;            // the client or counterparty
  shell::TEdit* Edit1 = nullptr;                // the linked document's key
  shell::TEdit* Edit2 = nullptr;                // FFIO
  shell::TLabel* Label1 = nullptr;              // "Сумма"
  shell::TDBEdit* DBEdit3 = nullptr;            // the amount
  shell::TSpeedButton* SpeedButton4 = nullptr;  // "Провести"
  // ... the window's own components, then the foot:
  shell::TLabel* Label3 = nullptr;              // "Инф."
  QLabel* DBText1 = nullptr;                    // the operator of the order, where the window shows it
  shell::TSpeedButton* SpeedButton7 = nullptr;  // closes the window

  // CreateNewDoc: starts an order entered by hand, at amount 0, unless one
  // is started. True when it started one.
  bool CreateNewDoc();
  // "Провести".
  void SpeedButton4Click();
  // "Наша фирма": the store's own firm (setting `firm`).
  void SpeedButton1Click();
  void DBEdit1Click();  // the firm picker, only with msklad on
  void DBEdit2Click();  // the counterparty picker

  // The opening from the main menu: a new order starts with the first click
  // into the amount field; an order left unposted is dropped.
  void openFromMenu(QPoint mainTopLeft);
  // Shows an order that another window prepared (prepareCashOrder) ready to post.
  void showPrepared(const CashOrder& order, QPoint mainTopLeft);
  // Shows an order already written (readCashOrder) for viewing: nothing to
  // post, its prints at hand.
  void showWritten(const CashOrder& order, const QString& typedName, QPoint mainTopLeft);
  // Shows a client-account order (prepareClientAccountOrder): our firm, the
  // default buyer, the client's name as the representative.
  void showClientAccount(const CashOrder& order, const QString& clientName, QPoint mainTopLeft);

  const CashOrder& order() const { return order_; }
  const Counterparty& firm() const { return firm_; }
  const Counterparty& counterparty() const { return counterparty_; }
  void setNeighbours(CashOrderNeighbours neighbours) { neighbours_ = std::move(neighbours); }
  CashOrderState& state() { return state_; }

 protected:
  CashOrderForm(const shell::FormEnvironment& environment, shell::ShellServices& services, CashOrderState& state,
                CashDirection direction, QWidget* parent);
  // The head's components (Label2 to SpeedButton4) with `title` in Label2
  // and `typedNameHint` on Edit2; the foot's (Label3, DBText1, SpeedButton7).
  void addOrderHead(const QString& title, const QString& typedNameHint);
  void addOrderFoot();
  // The window's grid with the head in its first five rows; the foot on `row`.
  QGridLayout* layOutOrderHead();
  void layOutOrderFoot(QGridLayout& layout, int row);
  // The last step of a window's constructor before created(): whether
  // DBText1 shows the operator, the buttons a post enables, the picker
  // codes of the firm and the counterparty fields.
  void bindControls(bool showsAuthor, std::vector<QAbstractButton*> printButtons, int firmCode, int counterpartyCode);
  // The paper print of the posted order through the print window: the row
  // of `orderTable`, both firms, the hooks `prepare` sets, the template file.
  void printOrder(const QString& orderTable, const QString& templateFile,
                  const std::function<void(reports::Tf_print& print)>& prepare);

  bool eventFilter(QObject* watched, QEvent* event) override;

  shell::ShellServices& services_;
  CashOrderState& state_;
  CashOrderNeighbours neighbours_;
  CashOrder order_;

 private:
  // A document's order, prepared (no written name: the name field cleared
  // for typing) or written (its name shown).
  void showDocumentOrder(const CashOrder& order, const std::optional<QString>& writtenName, QPoint mainTopLeft);

  struct Controls {
    QLineEdit* number = nullptr;                 // DBEdit4
    QLineEdit* date = nullptr;                   // DBEdit5
    QLineEdit* time = nullptr;                   // DBEdit6
    QLineEdit* firm = nullptr;                   // DBEdit1
    QLineEdit* counterparty = nullptr;           // DBEdit2
    QLineEdit* document = nullptr;               // Edit1
    QLineEdit* typedName = nullptr;              // Edit2
    QLineEdit* amount = nullptr;                 // DBEdit3
    QAbstractButton* post = nullptr;             // SpeedButton4
    QLabel* author = nullptr;                    // DBText1 when it shows the operator
    std::vector<QAbstractButton*> printButtons;  // enabled by a post
  };

  void showOrder();
  void setFirm(const Counterparty& firm);
  void setCounterparty(const Counterparty& counterparty);
  std::optional<Counterparty> counterpartyOfSetting(const QString& code);
  void placeBelowMain(QPoint mainTopLeft);
  void amountKeyPress(QKeyEvent* event, bool* consumed);
  QDateTime now() const;
  QString directionWord() const;

  CashDirection direction_;
  Controls controls_;
  Counterparty firm_;
  Counterparty counterparty_;
  int firmCode_ = 0;
  int counterpartyCode_ = 0;
  catalog::PostCallers::Registration firmCaller_;
  catalog::PostCallers::Registration counterpartyCaller_;
};

}  // namespace fiscal
