// SaleContext: what the sale routines work with: the shell's settings, session, messages and database, and the
// operator.
#pragma once

#include "shell/shell_services.h"

#include <QString>
#include <functional>

namespace sale {

// The sale window passes one of these to the core routines; tests give
// their own operator.
struct SaleContext {
  shell::ShellServices& services;
  std::function<void(const QString&)> say;  // a message to the operator
  std::function<bool(const QString&)> ask;  // a Yes/No question; true is Yes

  shell::Db& db() const { return services.db(); }
  const shell::Settings& settings() const { return services.settings; }
  QString mess(int page, int number) const { return services.messages.mess(page, number); }
  void tell(const QString& text) const {
    if (say) say(text);
  }
  // No one to ask answers No: nothing is written behind the operator's back.
  bool question(const QString& text) const { return ask ? ask(text) : false; }
};

}  // namespace sale
