// ServiceSale: the pending lines of a service sale, its discounts, amount, payment kind and the client look-up.
#pragma once

#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

namespace services {

using shell::Currency;

// A service of the catalogue (TUSLUGA), as a line copies it.
struct CatalogueService {
  int key = 0;  // FID
  QString name;
  QString barcode;
  QString comment;
  QString properties;  // FDOPF: keywords and tariff tokens
  Currency price;
  int group = 0;
  Currency maxDiscount;  // FMAXSKIDKA, percent
  int firm = 0;
};

// A line of the sale (TDDUSLUGA): FNUMDOC 0 until the posting writes it.
struct ServiceLine {
  int key = 0;      // FID, drawn from GEN_TDDUSLUGA_ID when the line is added
  int service = 0;  // FUSLUGA
  QDate date;
  QTime time;
  QString name;
  QString barcode;
  QString comment;
  QString properties;
  Currency price;  // FCENA: the catalogue price, or lowered by the simple discount
  int group = 0;
  Currency maxDiscount;
  int firm = 0;    // TFIRM.FID current when the line was added
  int client = 0;  // TVIP.FID current when the line was added
};

// The client card (TVIP) columns a service sale reads.
struct ServiceClient {
  int key = 0;
  QString object;  // FOBJECT: the client's code in the cash book
  QString name;    // FSHORTNAME
  QString card;    // FSHKOD, trimmed
  Currency discount;
  Currency discountTotal;  // FSKIDKAM
  QString documents[4];    // DOC1 to DOC4
  QString tariff;          // DOC8, trimmed
  Currency account;        // FSCHET
};

// How the client pays, as the sale window's boxes say.
struct Payment {
  bool isReturn = false;      // "возврат"
  bool subscription = false;  // "абонемент": the prepaid account pays
  bool card = false;          // "безнал."
};

// FKO: 1 sale, 2 cash return, 3 prepaid account, 4 card (card wins over the
// account, and either over the return).
int paymentKind(const Payment& payment);

// The tariffs the properties text names, each "tarif-<digit>;".
QStringList tariffsOf(const QString& properties);
bool qualifiesForTariff(const QString& properties, const QString& tariff);

// The simple discount of one line: the catalogue price lowered by the smaller
// of the service's and the client's percent, to 2 places.
Currency simpleDiscountPrice(Currency cataloguePrice, Currency maxDiscount, Currency clientDiscount);
// A sum lowered by the client's percent (the product truncated to 4 places).
Currency withClientDiscount(Currency sum, Currency clientDiscount);

// A client card by key (a text under 6 characters) or by the beginning of its
// card code; a leading "!" of the scanner is dropped first. `subscription`
// when the found card's code begins with "999".
struct ClientSearch {
  QString text;  // what the field shows afterwards
  std::optional<ServiceClient> client;
  bool subscription = false;
  QString error;  // a short text that is no number
};
ClientSearch findClient(shell::Db& db, const QString& typed);
std::optional<ServiceClient> readClient(shell::Db& db, int key);

std::optional<CatalogueService> readService(shell::Db& db, int key);

// The catalogue of the services firm: its statement and values. An empty
// tariff lists every service of the firm.
struct Statement {
  QString sql;
  QVariantList values;
};
Statement catalogueStatement(const QString& firm_u, const QString& tariff = QString());

// The pending lines of one sale, kept in memory until the posting.
class ServiceSale {
 public:
  const std::vector<ServiceLine>& lines() const { return lines_; }
  bool isEmpty() const { return lines_.empty(); }

  // Adds the service as a new line (its key drawn from the generator now).
  const ServiceLine& add(shell::Db& db, const CatalogueService& service, int firm, int client);
  void remove(int index);
  void clear() { lines_.clear(); }

  // The sum of the lines' prices.
  Currency sum() const;
  // The amount to pay: the sum, less the client's percent when asked.
  Currency amount(bool clientDiscount, Currency clientPercent) const;
  // Reprices every line by the simple discount, always from the service's
  // price in the catalogue (a line of a service no longer there keeps its price).
  void applySimpleDiscount(shell::Db& db, Currency clientPercent);

 private:
  std::vector<ServiceLine> lines_;
};

// The discount granted (FSKIDKAM): the catalogue prices of the lines'
// services by key, whatever the window's filter (a line's own price where
// its service is gone), less the amount paid.
Currency grantedDiscount(shell::Db& db, const std::vector<ServiceLine>& lines, Currency paid);

// The amount as the window shows it: shortest form, the separator given.
QString amountText(Currency amount, QChar separator);

}  // namespace services
