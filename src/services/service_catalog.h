// The services catalogue: its lists and filters, the service card's save and barcode, soft delete and the groups.
#pragma once

#include "services/service_lists.h"
#include "services/service_sale.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace services {

// A text for LIKE with its wildcards and the escape character made plain;
// the statement says "escape '\'".
QString likeEscaped(const QString& text);

// The service barcode of a code: "4" in front of a code ending in "7", else
// "2"; at most 12 characters, padded with "7", then the EAN-13 check digit.
// Empty when the code holds anything but digits (or none).
QString serviceBarcode(const QString& code);

// The tariff token appended to the extra properties; none outside 0..9.
std::optional<QString> withTariff(const QString& properties, int tariff);

// The catalogue window's lists. Every statement selects FID, FDESCR, FCENA,
// FMAXSKIDKA, FSHKOD, FFIRM, FGROUP in this order.
enum class ServiceView { Active, Deleted };
Statement serviceListStatement(ServiceView view);
// Active services whose extra properties hold the text (as typed, no wildcards).
Statement propertyFilterStatement(const QString& text);
Statement groupFilterStatement(int group);
// The sale window's filters: code, name and price first. Neither lists a
// deleted service.
Statement vinFilterStatement(const QString& text);
Statement groupsFilterStatement(const QList<int>& groups);

// Rows of a catalogue statement: FID, name, price, max discount, barcode,
// firm, group; `orderField` one of those columns (else the statement's order).
std::vector<ListRow> serviceRows(shell::Db& db, const Statement& statement, const QString& orderField = {},
                                 Page page = {});
const QStringList& serviceColumns();

// What the service card holds as typed.
struct ServiceCard {
  int key = 0;  // Label1
  int group = 0;
  int firm = 0;
  QString name;
  QString price;
  QString maxDiscount;
  QString barcode;
  QString properties;
  QString comment;
};
enum class CardMode { New, Edit };
// The card's fields for a service (copy or edit), amounts in their shortest
// form with the separator given; none when the service is gone.
std::optional<ServiceCard> readServiceCard(shell::Db& db, int key, QChar separator);
// One bound statement in one unit: the insert of a new service (FUD 0) or the
// update of the card's row; FDATE today. A blank name, a price or discount
// that is no number or below 0 writes nothing (BadFields). Throws
// shell::DbError on a database failure (nothing written).
enum class CardCheck { Saved, BadFields, NoSuchService };
CardCheck saveServiceCard(shell::Db& db, const ServiceCard& card, CardMode mode);

// Marks a service deleted (FUD 1) or active (FUD 0); false when no such row.
bool setServiceDeleted(shell::Db& db, int key, bool deleted);

// Groups: code and name, active or deleted.
std::vector<ListRow> groupRows(shell::Db& db, ServiceView view, const QString& orderField = {});
// The new group's key; none for a blank name.
std::optional<int> addServiceGroup(shell::Db& db, const QString& name);
bool renameServiceGroup(shell::Db& db, int key, const QString& name);
bool setGroupDeleted(shell::Db& db, int key, bool deleted);

}  // namespace services
