// The sale's arithmetic, payment kind, tariffs and client look-up, without a screen.
#include "service_fixture.h"

#include "services/service_sale.h"

namespace servicestest {
namespace {

using services::Payment;

// The percent is the smaller of the service's maximum and the client's own. For 250.5 with 5 and
// 15 the 5 counts, and 237.975 becomes 237.98. The other exact half, 0.025, is expected as 0.02,
// so these halves go to the even kopeck.
TEST(ServiceArithmetic, SimpleDiscountTakesTheSmallerPercentToKopecks) {
  struct Case {
    const char* price;
    const char* max;
    const char* client;
    const char* expected;
  };
  const Case cases[] = {
      {"100", "10", "15", "90"},      {"100", "10", "5", "95"},     {"250.5", "5", "15", "237.98"},
      {"99.99", "33", "50", "66.99"}, {"0.05", "50", "50", "0.02"}, {"100", "0", "15", "100"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(services::simpleDiscountPrice(money(c.price), money(c.max), money(c.client)), money(c.expected))
        << c.price << " " << c.max << " " << c.client;
}

TEST(ServiceArithmetic, ClientDiscountOnTheSumTruncatesTheProduct) {
  // No rounding to kopecks here: 350.5 less 15 percent keeps its third decimal.
  EXPECT_EQ(services::withClientDiscount(money("350.5"), money("15")), money("297.925"));
  EXPECT_EQ(services::withClientDiscount(money("100"), money("0")), money("100"));
}

// The flags have a fixed order of precedence: card gives 4 even with another flag set, then the
// account gives 3, then a return 2, and a plain sale is 1. A return to a card is thus 4, not 2.
TEST(ServiceArithmetic, PaymentKindCardWinsOverAccountOverReturn) {
  struct Case {
    Payment payment;
    int kind;
  };
  const Case cases[] = {
      {{false, false, false}, 1}, {{true, false, false}, 2}, {{false, true, false}, 3}, {{true, true, false}, 3},
      {{false, false, true}, 4},  {{true, false, true}, 4},  {{false, true, true}, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(services::paymentKind(c.payment), c.kind)
        << c.payment.isReturn << c.payment.subscription << c.payment.card;
}

TEST(ServiceArithmetic, TariffTokensMatchWholeDigits) {
  const QString properties = QStringLiteral("долго,tarif-1;tarif-3;");
  EXPECT_EQ(services::tariffsOf(properties), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
  EXPECT_TRUE(services::qualifiesForTariff(properties, QStringLiteral("1")));
  EXPECT_TRUE(services::qualifiesForTariff(properties, QStringLiteral(" 3 ")));
  // Tariffs 1 and 3 are both listed, yet 13 is not: the number must match whole.
  EXPECT_FALSE(services::qualifiesForTariff(properties, QStringLiteral("13")));
  EXPECT_FALSE(services::qualifiesForTariff(properties, QString()));
}

class ServiceSaleTest : public ServiceFixture {};

TEST_F(ServiceSaleTest, LinesCopyTheCatalogueAndRepriceFromItNotCompounding) {
  services::ServiceSale sale;
  sale.add(db(), *services::readService(db(), 101), 7, 1);
  sale.add(db(), *services::readService(db(), 102), 7, 1);
  EXPECT_EQ(sale.sum(), money("350.5"));
  EXPECT_EQ(sale.amount(true, money("15")), money("297.925"));
  sale.applySimpleDiscount(db(), money("15"));
  // The second call must change nothing: each one starts from the catalogue's 100, so the price is
  // 90 again, where a discount on a discount would give 81.
  sale.applySimpleDiscount(db(), money("15"));
  EXPECT_EQ(sale.lines()[0].price, money("90"));
  EXPECT_EQ(sale.lines()[1].price, money("237.98"));
  // A later catalogue change does not touch the line's copy.
  db().exec(QStringLiteral("update tusluga set fdescr = 'Другое', fcena = 1 where fid = 101"));
  EXPECT_EQ(sale.lines()[0].name, QStringLiteral("Стрижка"));
  EXPECT_NE(sale.lines()[0].key, sale.lines()[1].key);
  sale.remove(0);
  EXPECT_EQ(sale.sum(), money("237.98"));
  // Nothing pending is stored.
  EXPECT_EQ(count(QStringLiteral("tddusluga")), 0);
}

TEST_F(ServiceSaleTest, GrantedDiscountUsesTheCataloguePriceByKey) {
  services::ServiceSale sale;
  sale.add(db(), *services::readService(db(), 101), 7, 1);
  sale.add(db(), *services::readService(db(), 103), 7, 1);
  sale.applySimpleDiscount(db(), money("15"));
  // The lines already carry reduced prices, so the discount has to be measured against the
  // catalogue: service 101 went from 100 to 90, which is the 10 expected when 170 is paid.
  EXPECT_EQ(services::grantedDiscount(db(), sale.lines(), money("170")), money("10"));
}

TEST_F(ServiceSaleTest, ClientFoundByKeyOrCardTheScannerMarkDroppedFirst) {
  struct Case {
    const char* typed;
    int client;  // 0: none
    bool subscription;
    const char* shown;
  };
  // One field takes a client's key or a card number, and the first digits of a card are enough:
  // 200000000 finds the client whose card is 2000000000017. The last column is the text handed
  // back: the card when client 1 is found by key, nothing for the prepaid client, the typed text
  // when nobody is found.
  const Case cases[] = {
      {"1", 1, false, "2000000000017"},
      {"!2000000000017", 1, false, "2000000000017"},
      {"200000000", 1, false, "200000000"},
      {"2", 2, true, ""},
      {"!9990001", 2, true, ""},
      {"999000", 2, true, ""},
      {"77", 0, false, "77"},
      {"5550000", 0, false, "5550000"},
  };
  for (const Case& c : cases) {
    const services::ClientSearch found = services::findClient(db(), QString::fromUtf8(c.typed));
    EXPECT_EQ(found.client ? found.client->key : 0, c.client) << c.typed;
    EXPECT_EQ(found.subscription, c.subscription) << c.typed;
    EXPECT_EQ(found.text, QString::fromUtf8(c.shown)) << c.typed;
    EXPECT_TRUE(found.error.isEmpty()) << c.typed;
  }
  // Finding nobody is no error, but text that is not a number is.
  EXPECT_FALSE(services::findClient(db(), QStringLiteral("12a")).error.isEmpty());
  // A deleted card is not found.
  db().exec(QStringLiteral("update tvip set fud = 1 where fid = 1"));
  EXPECT_FALSE(services::findClient(db(), QStringLiteral("1")).client);
}

TEST_F(ServiceSaleTest, CatalogueStatementBindsTheFirmAndTariff) {
  // Runs the statement with its bound values and joins the keys in the order the rows arrive, so
  // the comparisons below also pin the sort order.
  const auto keys = [this](const services::Statement& st) {
    QStringList out;
    QSqlQuery q = db().exec(st.sql, st.values);
    while (shell::Db::next(q)) out << q.value(0).toString();
    return out.join(u',');
  };
  EXPECT_EQ(keys(services::catalogueStatement(QStringLiteral("7"))), QStringLiteral("103,102,101"));
  EXPECT_EQ(keys(services::catalogueStatement(QStringLiteral("7"), QStringLiteral("3"))), QStringLiteral("102"));
  EXPECT_EQ(keys(services::catalogueStatement(QStringLiteral("7"), QStringLiteral("1"))), QStringLiteral("102,101"));
  // The quotes stay inside the bound value, which matches no firm, so the list is empty rather
  // than the whole catalogue.
  EXPECT_EQ(keys(services::catalogueStatement(QStringLiteral("x' or '1'='1"))), QString());
}

}  // namespace
}  // namespace servicestest
