// DeviceScript: the small script that makes the device emulators fail a call, run out of paper or expire the shift.
#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace fiscal {

// A call the script makes fail. Code 0 means the driver's usual code for
// the failed call; an empty text its usual description.
struct ScriptedFailure {
  int code = 0;
  QString text;
};

// The script, one instruction per line ('#' starts a comment):
//
//   fail <member> [<n> | every] [code <number>] [text <the rest of the line>]
//       the n-th call of the member (the first by default), counted from the
//       moment the script was read, or every call, fails
//   paper out        the registers have no paper: printing calls fail
//   shift expire     an open shift counts as older than 24 hours
//   weight [<text>]  what the scales answer (a number, or "E..." for the
//                    third module's error answer; nothing without a text)
//
// Members are matched whatever their case.
class DeviceScript {
 public:
  // Parses the text; a line it cannot read raises DeviceError naming the
  // file and the line. Counting starts afresh.
  void parse(const QString& text, const QString& fileName);
  void clear();

  // Counts one call of the member and answers whether it fails.
  std::optional<ScriptedFailure> takeFailure(const QString& member);

  bool paperOut() const { return paperOut_; }
  bool shiftExpired() const { return shiftExpired_; }
  const std::optional<QString>& weight() const { return weight_; }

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
};

}  // namespace fiscal
