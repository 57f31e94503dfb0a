// The wholesale clients: adding and changing a client with bound values, and the list the document picks from.
#include "wholesale_fixture.h"

#include "wholesale/wholesale_clients.h"

namespace wholesaletest {
namespace {

using namespace wholesale;

class WholesaleClientsTest : public WholesaleFixture {};

TEST_F(WholesaleClientsTest, AddAndChangeStoreTheTextsAsTyped) {
  WholesaleClient client;
  client.FID = newClientKey(db());
  client.texts[0] = QStringLiteral("ООО \"Ромашка\" и O'Brien");
  client.texts[3] = QStringLiteral("7700000000");
  ASSERT_TRUE(saveClient(context, client, true)) << said.join(u'\n').toStdString();
  // The name holds double quotes and an apostrophe, which would end a literal pasted into the SQL,
  // so it arrives whole only as a bound value. FUD is 0 on a new client.
  EXPECT_EQ(rows(QStringLiteral("select FSHORTNAME, FINN, FUD from TCLIOPT where FID = ?"), {client.FID}),
            "ООО \"Ромашка\" и O'Brien|7700000000|0");

  client.texts[2] = QStringLiteral("Москва, ул. Льва Толстого, д. 1 ' ; --");
  ASSERT_TRUE(saveClient(context, client, false));
  EXPECT_EQ(value(QStringLiteral("select FADDRESS from TCLIOPT where FID = ?"), {client.FID}).toString().trimmed(),
            client.texts[2]);

  const std::vector<WholesaleClient> list = loadClients(db());
  // Two clients: the fixture's kClient and the one added here. The change above updated its row
  // and did not add a third.
  ASSERT_EQ(list.size(), 2u);
  const auto stored =
      std::find_if(list.begin(), list.end(), [&](const WholesaleClient& c) { return c.FID == client.FID; });
  ASSERT_NE(stored, list.end());
  EXPECT_EQ(stored->shortName(), client.texts[0]);
  EXPECT_EQ(stored->texts[2], client.texts[2]);
}

// The generator starts at 1, the own firm's code: the first client is proposed the next free code.
TEST_F(WholesaleClientsTest, ANewClientsCodeIsNoOwnFirmsNorAnotherClients) {
  db().exec(QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FPRIZNAK) values (2, '2', 'Вторая', 0)"));
  // The inner gen_id with step 0 reads the generator without moving it, and the outer one
  // subtracts that value: at 7 it adds -7 and leaves 0.
  db().scalar(QStringLiteral("select gen_id(GEN_TCLIOPT_ID, -gen_id(GEN_TCLIOPT_ID, 0)) from RDB$DATABASE"));
  const int first = newClientKey(db());
  // Counting up from 0, code 2 belongs to the firm inserted above and 3 to kClient, so the
  // proposal must be 4 or more.
  EXPECT_GT(first, 2);
  EXPECT_NE(first, kClient);
  // The first code was never saved, yet the second call must not offer it again.
  EXPECT_NE(newClientKey(db()), first);
}

TEST_F(WholesaleClientsTest, BadTextsAreRefusedWithTheirField) {
  WholesaleClient client;
  client.FID = newClientKey(db());
  said.clear();
  EXPECT_FALSE(saveClient(context, client, true));  // no short name
  client.texts[0] = QStringLiteral("Клиент");
  client.texts[5] = QString(16, u'1');  // БИК holds 15
  EXPECT_FALSE(saveClient(context, client, true));
  ASSERT_EQ(said.size(), 2);
  EXPECT_TRUE(said.last().contains(QStringLiteral("БИК")));
  // With the fixture's client marked, an empty list also shows that neither refused save left a
  // row.
  db().exec(QStringLiteral("update TCLIOPT set FUD = 1 where FID = ?"), {kClient});
  db().commit();
  EXPECT_TRUE(loadClients(db()).empty());
}

}  // namespace
}  // namespace wholesaletest
