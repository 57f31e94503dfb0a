#include "bench/connection_kinds.h"

#include "bench/bench_timing.h"
#include "bench/shop_data.h"
#include "support/firebird_server.h"

#include <cstdio>
#include <exception>

namespace benchdata {

namespace {

void heading(const QString& text) {
  std::printf("=== %s\n", qUtf8Printable(text));
  std::fflush(stdout);
}

// A failed run says why and ends normally, so that the server started for
// it is stopped rather than left running by an uncaught exception.
bool guarded(const std::function<bool(ShopRun&)>& measure, ShopRun& run) {
  try {
    return measure(run);
  } catch (const std::exception& error) {
    std::printf("the %s run failed: %s\n", run.kind, error.what());
    return false;
  }
}

}  // namespace

bool onEmbeddedAndServer(const std::function<bool(ShopRun&)>& measure) {
  bool ok = false;
  {
    // Gone before the server's copy is made: the two need not fit on the disk together.
    ShopDatabase database;
    heading(QStringLiteral("embedded file %1").arg(database.path()));
    ShopRun run{"embedded", database.db()};
    ok = guarded(measure, run);
  }

  testsupport::FirebirdServer server;
  if (!server.start()) {
    heading(QStringLiteral("server: not measured, ") + server.error().trimmed());
    return ok;
  }
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), shopDatabasePath());
  if (path.isEmpty()) {
    heading(QStringLiteral("server: not measured, the shop database could not be copied to ") + server.dataFolder());
    return ok;
  }
  heading(QStringLiteral("server %1, database %2").arg(server.host(), path));
  // Closed before the server stops.
  shell::Db db;
  try {
    db.open(server.params(path));
  } catch (const std::exception& error) {
    std::printf("the server's copy could not be opened: %s\n", error.what());
    return false;
  }
  ShopRun run{"server", db};
  return guarded(measure, run) && ok;
}

bool onEmbeddedAndServerInFullRun(const std::function<bool(ShopRun&)>& measure) {
  if (benchtiming::fullRun()) return onEmbeddedAndServer(measure);
  ShopDatabase database;
  heading(QStringLiteral("embedded file %1 (the server's run: DERADO7RE_FULL_BENCH=1)").arg(database.path()));
  ShopRun run{"embedded", database.db()};
  return guarded(measure, run);
}

}  // namespace benchdata
