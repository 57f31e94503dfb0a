// ReceiptContext: what the receipt routines work with: the shell's services and the operator's messages and answers.
#pragma once

#include "shell/shell_services.h"

#include <QString>
#include <functional>

namespace receipt {

// A question in its own box with a caption: OK/Cancel with OK the button
// Enter takes, as the platform's box has it, unless the question says so.
struct ReceiptQuestion {
  enum class Buttons { OkCancel, OkCancelCancelPreselected, YesNo };
  QString caption;
  QString text;
  Buttons buttons = Buttons::OkCancel;
};

// The receipt window passes one of these to the core routines; tests give
// their own operator.
struct ReceiptContext {
  shell::ShellServices& services;
  std::function<void(const QString&)> say;               // a message to the operator
  std::function<bool(const ReceiptQuestion&)> ask = {};  // true is OK or Yes

  shell::Db& db() const { return services.db(); }
  const shell::Settings& settings() const { return services.settings; }
  QString mess(int number) const { return services.messages.mess(13, number); }  // page purchaseform
  void tell(const QString& text) const {
    if (say) say(text);
  }
  // No one to ask answers Cancel: nothing is written behind the operator's back.
  bool question(const ReceiptQuestion& asked) const { return ask ? ask(asked) : false; }
};

}  // namespace receipt
