// A posting desk on a private Firebird server reached through a relay of the test's own, so that the server can
// stop and start again on another port while the desk keeps its address.
#pragma once

#include "posting_fixture.h"
#include "tcp_relay.h"

#include "support/firebird_server.h"

namespace saletest {

class RelayedServerFixture : public PostingFixture {
 protected:
  // The fixture's database copied onto the server and opened through the relay.
  void SetUp() override {
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    ASSERT_TRUE(relay.start());
    relay.setTarget(server.port());
    const QString source = database.path();
    db().close();
    const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), source);
    ASSERT_FALSE(path.isEmpty());
    shell::ConnectionParams params = server.params(path);
    params.hostName = QStringLiteral("127.0.0.1/%1").arg(relay.port());
    db().open(params);
  }

  testsupport::FirebirdServer server;
  TcpRelay relay;
};

}  // namespace saletest
