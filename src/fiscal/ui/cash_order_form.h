// CashOrderForm: what the receipt and the outflow order windows share: the order, its firm and counterparty, the post.
#pragma once

#include "catalog/picker_callers.h"
#include "fiscal/cash_orders.h"
#include "fiscal/fiscal_context.h"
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

// The common part of Tf_kassa_p and Tf_kassa_r. Each window declares its own
// components and hands the shared ones here with bindControls().
class CashOrderForm : public shell::FormBase {
  Q_OBJECT

 public:
  ~CashOrderForm() override;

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

 signals:
  void closed();

 protected:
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

  CashOrderForm(const shell::FormEnvironment& environment, shell::ShellServices& services, CashOrderState& state,
                CashDirection direction, QWidget* parent);
  // The last step of a window's constructor before created(): the shared
  // controls, the picker codes of the firm and the counterparty fields.
  void bindControls(const Controls& controls, int firmCode, int counterpartyCode);

  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  shell::ShellServices& services_;
  CashOrderState& state_;
  CashOrderNeighbours neighbours_;
  CashOrder order_;

 private:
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
