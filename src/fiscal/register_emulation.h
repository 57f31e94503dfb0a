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
  BadAmount,         // a negative price, quantity or payment, or an item of no sum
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
// program (or of a new driver object) finds it as it was. The open
// receipt's lines go to `<unit>.receipt.jsonl`, one appended per item, so
// that an item costs the same on the thousandth line as on the first.
struct RegisterState {
  bool shiftOpen = false;
  QDateTime shiftOpenedAt;
  int shiftNumber = 0;
  bool receiptOpen = false;
  ReceiptKind receiptKind = ReceiptKind::Sale;
  int receiptId = 0;  // changes with every receipt opened
  std::vector<RegisterLine> lines;
  Currency linesTotal;           // the lines' sums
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

  Currency receiptTotal() const { return linesTotal; }
};

// The rules every emulated register follows, on the state of one register.
// The drivers translate the refusals into their own codes.
class RegisterEmulation {
 public:
  // Reads the state now; a driver object passes false and reads it at each
  // call instead, so that merely creating it reads no file.
  RegisterEmulation(Devices& devices, QString unit, bool loadNow = true);

  const RegisterState& state() const { return state_; }
  // Reads the state file again: another driver object may have changed it.
  // The open receipt's lines already read are kept and only new ones read.
  // A damaged file raises DeviceError naming it and what is wrong.
  void load();
  // Writes the state file (not the lines: each is appended to its own file when added).
  void save();

  bool shiftExpired();  // open, and 24 hours old or the script says so
  bool paperOut();
  QString cashier;  // printed on the documents

  RegisterRefusal openShift();
  // A closed shift is opened by the first receipt, as the registers do.
  RegisterRefusal openReceipt(ReceiptKind kind);
  RegisterRefusal addLine(ReceiptKind kind, const RegisterLine& line);
  // The marking code of the last line.
  RegisterRefusal markLastLine(const QByteArray& marking);
  void addNote(const QString& note);  // printed with the receipt
  RegisterRefusal addPayment(int kind, Currency amount);
  // Replaces the payments given so far.
  void setPayments(const QMap<int, Currency>& payments);
  // Closes the open receipt with the payments given so far. A register
  // closes and counts no document it could not print: a paper that cannot
  // be written raises DeviceError and leaves the receipt open, uncounted.
  RegisterRefusal closeReceipt();
  void cancelReceipt();
  RegisterRefusal printText(const QString& text);
  RegisterRefusal xReport();
  RegisterRefusal zReport();
  void openDrawer();

 private:
  void print(const QStringList& lines);
  QString stamp() const;
  QString statePath() const;
  QString linesPath() const;
  void readLines();
  void appendRecord(const QByteArray& record);
  void endReceipt();

  Devices& devices_;
  QString unit_;
  RegisterState state_;
  qint64 linesBytes_ = 0;  // of the lines file, as far as state_.lines holds it
};

}  // namespace fiscal
