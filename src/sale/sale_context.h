// SaleContext: what the sale routines work with: the shell's settings, session, messages and database, and the
// operator.
#pragma once

#include "shell/shell_services.h"

#include <QString>
#include <functional>

namespace sale {

// A question with the caption and the buttons it is asked with.
struct SaleQuestion {
  QString caption;
  QString text;
  bool okCancel = false;  // OK and Cancel in place of Yes and No
};

// The sale window passes one of these to the core routines; tests give
// their own operator.
struct SaleContext {
  shell::ShellServices& services;
  std::function<void(const QString&)> say;  // a message to the operator
  std::function<bool(const QString&)> ask;  // a Yes/No question; true is Yes
  // A question in its own box; true is Yes or OK. Empty: `ask` with the text.
  std::function<bool(const SaleQuestion&)> askBox = {};

  shell::Db& db() const { return services.db(); }
  const shell::Settings& settings() const { return services.settings; }
  QString mess(int page, int number) const { return services.messages.mess(page, number); }
  void tell(const QString& text) const {
    if (say) say(text);
  }
  // No one to ask answers No: nothing is written behind the operator's back.
  bool question(const QString& text) const { return ask ? ask(text) : false; }
  bool question(const SaleQuestion& asked) const { return askBox ? askBox(asked) : question(asked.text); }
};

}  // namespace sale
