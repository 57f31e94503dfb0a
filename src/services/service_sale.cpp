#include "services/service_sale.h"

#include "sale/client_cards.h"

#include <QDateTime>
#include <QRegularExpression>

namespace services {

namespace {

const QString kClientColumns = QStringLiteral(
    "select fid, fobject, fshortname, fshkod, fskidka, fskidkam, doc1, doc2, doc3, doc4, doc8, fschet from tvip ");

ServiceClient clientOf(const QSqlQuery& q) {
  ServiceClient c;
  c.key = q.value(0).toInt();
  c.object = q.value(1).toString().trimmed();
  c.name = q.value(2).toString().trimmed();
  c.card = q.value(3).toString().trimmed();
  c.discount = Currency::fromVariant(q.value(4));
  c.discountTotal = Currency::fromVariant(q.value(5));
  for (int i = 0; i < 4; ++i) c.documents[i] = q.value(6 + i).toString().trimmed();
  c.tariff = q.value(10).toString().trimmed();
  c.account = Currency::fromVariant(q.value(11));
  return c;
}

std::optional<ServiceClient> firstClient(shell::Db& db, const QString& where, const QVariantList& values) {
  QSqlQuery q = db.exec(kClientColumns + where, values);
  if (!shell::Db::next(q)) return std::nullopt;
  return clientOf(q);
}

// Card codes are looked up by their beginning, in the order of the client list.
std::optional<ServiceClient> clientByCard(shell::Db& db, const QString& prefix) {
  return firstClient(
      db, QStringLiteral("where fud <> 1 and fshkod starting with ? order by fshortname asc, fid rows 1"), {prefix});
}

// The product of two amounts cut (not rounded) to four places.
Currency truncatedProduct(Currency a, Currency b) {
  const __int128 product = static_cast<__int128>(a.units()) * b.units();
  return Currency::fromUnits(static_cast<std::int64_t>(product / Currency::kScale));
}

}  // namespace

int paymentKind(const Payment& payment) {
  int kind = payment.isReturn ? 2 : 1;
  if (payment.subscription) kind = 3;
  if (payment.card) kind = 4;
  return kind;
}

QStringList tariffsOf(const QString& properties) {
  static const QRegularExpression token(QStringLiteral("tarif-([0-9]);"));
  QStringList tariffs;
  for (auto it = token.globalMatch(properties); it.hasNext();) tariffs << it.next().captured(1);
  return tariffs;
}

bool qualifiesForTariff(const QString& properties, const QString& tariff) {
  const QString t = tariff.trimmed();
  return !t.isEmpty() && properties.contains(QStringLiteral("tarif-") + t + u';');
}

Currency simpleDiscountPrice(Currency cataloguePrice, Currency maxDiscount, Currency clientDiscount) {
  const Currency percent = std::min(maxDiscount, clientDiscount);
  const Currency discount = truncatedProduct(cataloguePrice, percent);
  // c - d / 100 in millionths, then to whole kopecks, halves to even.
  const std::int64_t millionths = cataloguePrice.units() * 100 - discount.units();
  std::int64_t kopecks = millionths / 10000;
  const std::int64_t rest = millionths % 10000;
  const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
  if (twice > 10000 || (twice == 10000 && kopecks % 2 != 0)) kopecks += millionths < 0 ? -1 : 1;
  return Currency::fromUnits(kopecks * 100);
}

Currency withClientDiscount(Currency sum, Currency clientDiscount) {
  return sum - truncatedProduct(sum, clientDiscount).divided(Currency::fromInt(100));
}

std::optional<ServiceClient> readClient(shell::Db& db, int key) {
  return firstClient(db, QStringLiteral("where fid = ?"), {key});
}

ClientSearch findClient(shell::Db& db, const QString& typed) {
  ClientSearch search;
  QString s = sale::searchText(typed.trimmed()).trimmed();
  search.text = s;
  if (s.isEmpty()) return search;
  if (s.size() < 6) {
    bool number = false;
    const int key = s.toInt(&number);
    if (!number) {
      search.error = QStringLiteral("«%1» - не код клиента: введите код числом или считайте карточку").arg(s);
      return search;
    }
    search.client = firstClient(db, QStringLiteral("where fid = ? and fud <> 1"), {key});
    if (!search.client) return search;
    s = search.client->card;
    search.text = s;
    if (!s.startsWith(QStringLiteral("999"))) return search;
  } else {
    search.client = clientByCard(db, s);
  }
  if (s.startsWith(QStringLiteral("999"))) {
    if (auto card = clientByCard(db, s)) {
      search.client = card;
      search.subscription = true;
      search.text.clear();
    }
  }
  return search;
}

std::optional<CatalogueService> readService(shell::Db& db, int key) {
  QSqlQuery q = db.exec(QStringLiteral("select fid, fdescr, fshkod, fcomment, fdopf, fcena, fgroup, fmaxskidka, ffirm "
                                       "from tusluga where fid = ?"),
                        {key});
  if (!shell::Db::next(q)) return std::nullopt;
  CatalogueService s;
  s.key = q.value(0).toInt();
  s.name = q.value(1).toString().trimmed();
  s.barcode = q.value(2).toString().trimmed();
  s.comment = q.value(3).toString().trimmed();
  s.properties = q.value(4).toString().trimmed();
  s.price = Currency::fromVariant(q.value(5));
  s.group = q.value(6).toInt();
  s.maxDiscount = Currency::fromVariant(q.value(7));
  s.firm = q.value(8).toInt();
  return s;
}

Statement catalogueStatement(const QString& firm_u, const QString& tariff) {
  Statement st;
  st.sql = QStringLiteral("select fid, fdescr, fcena from tusluga where fud <> 1 and ffirm = ?");
  bool number = false;
  const int firm = firm_u.trimmed().toInt(&number);
  st.values << (number ? QVariant(firm) : QVariant(-1));
  if (!tariff.trimmed().isEmpty()) {
    st.sql += QStringLiteral(" and fdopf containing ?");
    st.values << QStringLiteral("tarif-") + tariff.trimmed() + u';';
  }
  st.sql += QStringLiteral(" order by fdescr asc");
  return st;
}

const ServiceLine& ServiceSale::add(shell::Db& db, const CatalogueService& service, int firm, int client) {
  ServiceLine line;
  line.key = static_cast<int>(db.idCounter(QStringLiteral("GEN_TDDUSLUGA_ID")));
  line.service = service.key;
  const QDateTime now = QDateTime::currentDateTime();
  line.date = now.date();
  line.time = QTime(now.time().hour(), now.time().minute(), now.time().second());
  line.name = service.name;
  line.barcode = service.barcode;
  line.comment = service.comment;
  line.properties = service.properties;
  line.price = service.price;
  line.group = service.group;
  line.maxDiscount = service.maxDiscount;
  line.firm = firm;
  line.client = client;
  lines_.push_back(line);
  return lines_.back();
}

void ServiceSale::remove(int index) {
  if (index >= 0 && index < static_cast<int>(lines_.size())) lines_.erase(lines_.begin() + index);
}

Currency ServiceSale::sum() const {
  Currency total;
  for (const ServiceLine& line : lines_) total += line.price;
  return total;
}

Currency ServiceSale::amount(bool clientDiscount, Currency clientPercent) const {
  return clientDiscount ? withClientDiscount(sum(), clientPercent) : sum();
}

void ServiceSale::applySimpleDiscount(shell::Db& db, Currency clientPercent) {
  for (ServiceLine& line : lines_) {
    const std::optional<CatalogueService> service = readService(db, line.service);
    if (!service) continue;
    line.price = simpleDiscountPrice(service->price, line.maxDiscount, clientPercent);
  }
}

Currency grantedDiscount(shell::Db& db, const std::vector<ServiceLine>& lines, Currency paid) {
  Currency catalogue;
  for (const ServiceLine& line : lines) {
    const QVariant price = db.scalarPrepared(QStringLiteral("select fcena from tusluga where fid = ?"), {line.service});
    catalogue += price.isValid() ? Currency::fromVariant(price) : line.price;
  }
  return catalogue - paid;
}

QString amountText(Currency amount, QChar separator) {
  QString text = amount.toString();
  if (separator != u'.') text.replace(u'.', separator);
  return text;
}

}  // namespace services
