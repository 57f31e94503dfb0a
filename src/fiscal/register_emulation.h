// RegisterEmulation: what an emulated fiscal register keeps between calls and restarts, and its rules.
#pragma once

#include "fiscal/devices.h"
#include "shell/currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace fiscal {

using shell::Currency;

// Why a register refused an operation; each driver gives it its own code and text.
enum class RegisterRefusal {
  None,
  NoLink,            // the device did not answer (the script failed the call)
  WrongPassword,     // a password the register does not know for this operation
  ShiftExpired,      // the shift is older than 24 hours: only the Z report
  ShiftClosed,       // no open shift for this operation
  ShiftAlreadyOpen,  // opening an open shift
  ReceiptOpen,       // a receipt is open: finish it first
  ReceiptClosed,     // no open receipt for this operation
  EmptyReceipt,      // closing a receipt without lines
  PaymentShort,      // the payments do not cover the total
  NoPaper,           // out of paper
  WrongKind,         // a line of another kind than the open receipt
};

enum class ReceiptKind { Sale = 0, Return = 1 };

struct RegisterLine {
  QString name;
  Currency price;
  Currency quantity;
  Currency sum;  // price x quantity to the kopeck, or the sum the caller gave
  int department = 1;
  QString tax;
  QByteArray marking;  // the marking code sent with the line
};

// Payment kinds as the receipt counts them.
enum PaymentKind { Cash = 0, Card = 1 };

// What the register keeps: its shift, the open receipt and its counters.
// Saved in `<unit>.state.json` after every change, so a restart of the
// program (or of a new driver object) finds it as it was.
struct RegisterState {
  bool shiftOpen = false;
  QDateTime shiftOpenedAt;
  int shiftNumber = 0;
  bool receiptOpen = false;
  ReceiptKind receiptKind = ReceiptKind::Sale;
  std::vector<RegisterLine> lines;
  QMap<int, Currency> payments;  // by PaymentKind
  QStringList receiptNotes;      // buyer contact, tags: printed with the receipt
  int receiptNumber = 0;         // last closed receipt of the shift
  int documentNumber = 0;        // every document the register printed
  // Shift counters, cleared by the Z report.
  Currency salesCash, salesCard, returnsCash, returnsCard;
  int salesCount = 0;
  int returnsCount = 0;
  Currency cashInDrawer;
  Currency grandTotal;  // sales less returns since the register was made
  int drawerOpenings = 0;

  Currency receiptTotal() const;
};

// The rules every emulated register follows, on the state of one register.
// The drivers translate the refusals into their own codes.
class RegisterEmulation {
 public:
  RegisterEmulation(Devices& devices, QString unit);

  RegisterState& state() { return state_; }
  // Reads the state file again: another driver object may have changed it.
  void load();
  void save();

  bool shiftExpired();  // open, and 24 hours old or the script says so
  bool paperOut();
  QString cashier;  // printed on the documents

  RegisterRefusal openShift();
  // A closed shift is opened by the first receipt, as the registers do.
  RegisterRefusal openReceipt(ReceiptKind kind);
  RegisterRefusal addLine(ReceiptKind kind, const RegisterLine& line);
  RegisterRefusal addPayment(int kind, Currency amount);
  // Closes the open receipt with the payments given so far.
  RegisterRefusal closeReceipt();
  void cancelReceipt();
  RegisterRefusal printText(const QString& text);
  RegisterRefusal xReport();
  RegisterRefusal zReport();
  void openDrawer();

 private:
  void print(const QStringList& lines);
  QString stamp() const;

  Devices& devices_;
  QString unit_;
  RegisterState state_;
};

}  // namespace fiscal
