// StocktakingContext: what the stocktaking routines work with: the shell's services and the operator's messages.
#pragma once

#include "shell/shell_services.h"

#include <QString>
#include <functional>

namespace stock {

// The stocktaking window passes one of these to the core routines; tests
// give their own operator.
struct StocktakingContext {
  shell::ShellServices& services;
  std::function<void(const QString&)> say;                                    // a message to the operator
  std::function<bool(const QString& caption, const QString& text)> ask = {};  // true is Yes

  shell::Db& db() const { return services.db(); }
  const shell::Settings& settings() const { return services.settings; }
  shell::Session& session() const { return services.session; }
  void tell(const QString& text) const {
    if (say) say(text);
  }
  // No one to ask answers No: nothing is written behind the operator's back.
  bool question(const QString& caption, const QString& text) const { return ask ? ask(caption, text) : false; }
};

}  // namespace stock
