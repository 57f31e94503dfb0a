// Runs a benchmark's measurements on both kinds of connection: the embedded file and a server of its own.
#pragma once

#include "shell/db.h"

#include <functional>

namespace benchdata {

// One run: a fresh copy of the shop database opened on `db`.
struct ShopRun {
  const char* kind;  // "embedded" or "server"
  shell::Db& db;
};

// Runs `measure` twice, each time on a fresh copy of the shop database:
// opened by the embedded engine, then served by a Firebird server the
// benchmark starts on loopback. A run measures its raw operations on its own
// connection, so each figure stands beside the raw one of the same kind.
// Where no server can start (the package missing), says why and reports the
// embedded run alone. True when every run measured returned true.
bool onEmbeddedAndServer(const std::function<bool(ShopRun&)>& measure);

// As onEmbeddedAndServer in the full run (DERADO7RE_FULL_BENCH=1); the test
// run measures the embedded file alone, where the figure's shape is the same
// on both and a second pass over the shop's copy is what CI would pay for.
bool onEmbeddedAndServerInFullRun(const std::function<bool(ShopRun&)>& measure);

}  // namespace benchdata
