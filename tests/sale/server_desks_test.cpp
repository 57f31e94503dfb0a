// Desks on a Firebird server: a server of the test's own on loopback, two desk processes posting the same goods at
// once.
#include "support/firebird_server.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace saletest {
namespace {

TEST(FirebirdServerFixture, ServesACopyOfTheTemplateOnAPrivatePort) {
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  ASSERT_FALSE(path.isEmpty());
  shell::Db db;
  db.open(server.params(path));
  EXPECT_EQ(db.scalar(QStringLiteral("select mon$remote_protocol from mon$attachments where mon$attachment_id = "
                                     "current_connection"))
                .toString()
                .trimmed()
                .toStdString(),
            "TCPv4");
  shell::ConnectionParams wrong = server.params(path);
  wrong.password = QStringLiteral("wrong");
  shell::Db refused;
  EXPECT_THROW(refused.open(wrong), shell::DbError);
}

}  // namespace
}  // namespace saletest
