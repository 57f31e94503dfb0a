// RegisterEmulation: what an emulated fiscal register keeps between calls and restarts, and its rules.
#pragma once

#include "fiscal/devices.h"
#include "shell/currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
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
// The shift and the counters are saved whole in `<unit>.state.json` when a
// receipt ends (closed or cancelled) and at the shift's own events (its
// opening, the reports, the drawer); the open receipt is a journal,
// `<unit>.receipt.jsonl`, one record appended per call that changes it (its
// opening, each item, note and payment), so that a call costs one short
// write whatever the receipt's length, and a restart of the program (or a
// new driver object) finds the receipt open as it was.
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
  ~RegisterEmulation();
  RegisterEmulation(const RegisterEmulation&) = delete;
  RegisterEmulation& operator=(const RegisterEmulation&) = delete;

  const RegisterState& state() const { return state_; }
  // Reads what another driver object may have changed: the state file
  // again when it was put in place anew, and the receipt's journal from
  // where this object last read it. A damaged file raises DeviceError
  // naming it and what is wrong.
  void load();
  // Writes the state file: the shift and the counters, without the open
  // receipt (its journal holds it).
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
  void readJournal();
  void appendRecord(const QByteArray& record);
  void appendRecord(const QJsonObject& record);
  void rewriteJournal();
  void closeJournal();
  void removeJournal();  // closed and removed: no receipt is open
  void endReceipt();

  // What tells a state file put in place anew from the one last read.
  struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0;  // nanoseconds
    qint64 changed = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp stampOf(const QString& path);

  Devices& devices_;
  QString unit_;
  RegisterState state_;
  qint64 linesBytes_ = 0;                // of the journal, as far as state_ holds it
  int journalLines_ = 0;                 // the journal's lines in those bytes, for the messages
  int journal_ = -1;                     // the journal, kept open between calls
  qint64 journalSize_ = 0;               // as last seen or written
  std::optional<FileStamp> stateStamp_;  // of the state file state_ was read from or written to
  bool stateOpen_ = false;  // a state file of an older version holds the open receipt (its journal holds only lines)
};

}  // namespace fiscal
