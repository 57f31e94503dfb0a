// The cash order windows' shared values and their work: start an order, prepare one for a document, post it.
#pragma once

#include "fiscal/cash_book.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>

namespace fiscal {

// The program-wide values of the two order windows; the main window owns
// them, the windows that prepare orders and the order windows share them.
struct CashOrderState {
  bool kassap_prepared = false;  // the receipt order window holds an order prepared for a sale
  bool kassar_prepared = false;  // the outflow order window holds an order prepared for a document
  bool kassar_link = false;      // a prepared order pays a sale (true) or a purchase receipt (false)
  int vip_kassa_mode = 0;        // 0 none, 1 a top-up waits in the receipt window, 2 a withdrawal in the outflow window
  Currency kassa_itogo;          // the cash book balance before the order, then after its post
  // The client card (TVIP.FID) a top-up or withdrawal was prepared for: the
  // post changes this card's account, whatever card another window shows by then.
  qint64 vipClient = 0;
};

// A counterparty as the orders use it: the code goes into the book row, the
// short name into the order row.
struct Counterparty {
  QString code;  // FOBJECT, trimmed
  QString name;  // FSHORTNAME, trimmed
  bool isEmpty() const { return code.isEmpty() && name.isEmpty(); }
};

// The counterparty with that code; nullopt when there is none.
std::optional<Counterparty> readCounterparty(shell::Db& db, const QString& code);

// An order held by an order window from its start (or its preparation by
// another window) to its post.
struct CashOrder {
  CashDirection direction = CashDirection::Receipt;
  bool started = false;   // kassap_started / kassar_started: a click into the amount does not start another
  bool prepared = false;  // filled by another window: its document, firm, counterparty and amount stand
  QDate date;
  QTime time;
  Currency amount;  // prepared: the document's sum; a withdrawal: the suggested balance
  int documentKey = 0;
  int warehouse = 0;
  PaidDocument paid = PaidDocument::None;
  Counterparty firm;
  Counterparty counterparty;
  // Set by the post.
  bool posted = false;
  int orderKey = 0;
  QString number;  // FNUMDOC of the order row as written
};

// What another window hands over when it prepares an order for its document:
// the sale window (a sale's receipt or a return's outflow), the purchase
// receipt and posting windows (a supplier's outflow).
struct DocumentPayment {
  CashDirection direction = CashDirection::Receipt;
  Currency amount;
  int documentKey = 0;  // the header key of the paid document
  int warehouse = 0;
  PaidDocument paid = PaidDocument::Sale;
  Counterparty firm;
  Counterparty counterparty;
};

// Prepares an order for a document: sets the direction's prepared mark (and
// kassar_link for an outflow), reads the balance into kassa_itogo and
// returns the order as started, so that a click into the amount field keeps
// it. Nothing is written until the order window posts. Throws DbError.
CashOrder prepareCashOrder(shell::Db& db, CashOrderState& state, const DocumentPayment& payment, const QDateTime& now);

// The order already written for a document (its order row's key; nullopt
// when it is not paid), so that a document is not paid twice. A sale or a
// receipt is found by its header's and then its journal row's link to the
// order; an order by hand (None) by the order's FDOCSCLAD.
std::optional<int> findCashOrderFor(shell::Db& db, CashDirection direction, PaidDocument paid, int documentKey);

// An order as written, for viewing in its window: the order, posted, with
// its firm and counterparty (the codes found by the short names the order
// row keeps; empty when no firm has that name) and its typed name FFIO.
struct WrittenCashOrder {
  CashOrder order;
  QString typedName;
};

// The order row with that key; nullopt when there is none. Throws DbError.
std::optional<WrittenCashOrder> readCashOrder(shell::Db& db, CashDirection direction, int orderKey);

// Prepares a top-up (receipt) or a withdrawal (outflow) of a client card's
// account: vip_kassa_mode 1 or 2 and the card remembered for the post. A
// withdrawal suggests the card's whole positive balance as its amount. The
// amount is typed in the order window. Throws DbError.
CashOrder prepareClientAccountOrder(shell::Db& db, CashOrderState& state, CashDirection direction, qint64 clientFid,
                                    const QDateTime& now);

// A client card's account (TVIP.FSCHET) read under the card row's lock,
// for a change worked out from it in the same transaction: the writers of
// the account lock the cash book first, then the card. Throws DbError (a
// card that is not there too).
Currency lockedClientBalance(shell::Db& db, qint64 clientFid);
// CreateNewDoc: a new order entered by hand; reads the balance into kassa_itogo.
CashOrder startCashOrder(shell::Db& db, CashOrderState& state, CashDirection direction, const QDateTime& now);

// What the operator entered for the post.
struct OrderEntry {
  Currency amount;  // a hand order's amount; a prepared order keeps its own
  Counterparty firm;
  Counterparty counterparty;
  QString typedName;      // Edit2, stored in FFIO with one blank after it
  QString author;         // the user name
  QString directionWord;  // FOBOROT: "Приход" or "Расход" from the message table
};

// An order the post will not write as entered; text() is what the window shows.
class CashOrderRefused : public std::runtime_error {
 public:
  explicit CashOrderRefused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// Why the order cannot be posted as entered: its amount (a prepared order's
// own, else the typed one) under a kopeck, zero included, or beyond
// Currency::limit(); or a typed name longer than FFIO holds. Empty when it can.
QString cashOrderProblem(const CashOrder& order, const OrderEntry& entry);

// Posts the order as one unit: the order row and the book row with the
// balance (cash book writer), the links to a prepared order's document and,
// in a client-account mode, the client card's account. Another desk writing
// cash or the card at the same moment is waited for and the unit written
// again after it (shell::beginAgainAfterConflicts). On any error nothing
// stays written, the order and the shared values are unchanged (a retry
// posts the same order), and the DbError reaches the caller. On success the
// order carries its key and number, kassa_itogo the new balance, and the
// direction's marks are cleared as the windows' posts clear them. An order
// refused by cashOrderProblem throws CashOrderRefused before anything is written.
void postCashOrder(shell::Db& db, CashOrderState& state, CashOrder& order, const OrderEntry& entry,
                   const QDateTime& now);

// The key filter of the amount fields: the text after the key, or the reset.
struct AmountKey {
  bool reset = false;  // the text becomes "0" and the focus moves on
  QChar key;           // the key as it goes into the field
};
// A text longer than 7 characters or the key "!" resets; backspace, Enter,
// ",", "." and digits pass; any other character becomes "0".
AmountKey filterAmountKey(const QString& text, QChar key);

// The amount typed into an order's field: a point and a comma both serve as
// the decimal separator. nullopt for a text that is no amount (an empty one
// too, a negative one, or one with non-zero digits past the fourth decimal,
// which no amount keeps).
std::optional<Currency> readTypedAmount(const QString& text);
// The conversion error shown for such a text.
QString invalidAmountText(const QString& text);

}  // namespace fiscal
