// DeviceScript: the small script that makes the device emulators fail a call, run out of paper or expire the shift.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace fiscal {

// A call the script makes fail. Code 0 means the driver's usual code for
// the failed call; an empty text its usual description.
struct ScriptedFailure {
  int code = 0;
  QString text;
  bool after = false;  // the register carries the call out; only its answer fails
};

// The script, one instruction per line ('#' starts a comment):
//
//   fail <member> [<n> | every] [after] [code <number>] [text <the rest of the line>]
//       the n-th call of the member (the first by default), counted from the
//       moment the script was read, or every call, fails; with "after" the
//       register does what was asked and the answer is lost on the way back
//   paper out        the registers have no paper: printing calls fail
//   shift expire     an open shift counts as older than 24 hours
//   weight [<text>]  what the scales answer (a number, or "E..." for the
//                    third module's error answer; nothing without a text)
//   receipt delay <ms>  a register takes that long to print each receipt
//                    it closes, as a real one does
//
// Members are matched whatever their case.
class DeviceScript {
 public:
  // Tells whether some driver has the member (its name in lower case).
  using MemberCheck = std::function<bool(const QString&)>;

  // Parses the text; a line it cannot read, one holding a NUL character and
  // a `fail` of a member no driver has raise DeviceError naming the file and
  // the line. Counting starts afresh.
  void parse(const QString& text, const QString& fileName, const MemberCheck& known = {});
  void clear();

  // Counts one call of the member and answers whether it fails.
  std::optional<ScriptedFailure> takeFailure(const QString& member);

  bool paperOut() const { return paperOut_; }
  bool shiftExpired() const { return shiftExpired_; }
  const std::optional<QString>& weight() const { return weight_; }
  int receiptDelayMs() const { return receiptDelayMs_; }
  // The time the script gives a receipt's printing, spent here.
  void printReceipt() const;

 private:
  struct Rule {
    QString member;  // lower case
    int nth = 1;     // 0: every call
    ScriptedFailure failure;
  };
  std::vector<Rule> rules_;
  QHash<QString, int> calls_;
  bool paperOut_ = false;
  bool shiftExpired_ = false;
  std::optional<QString> weight_;
  int receiptDelayMs_ = 0;
};

}  // namespace fiscal
