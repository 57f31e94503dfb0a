// Services report: service lines of a period by client, master and group, their total; services in a period.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"
#include "shell/keyed_cursor.h"

#include <QList>
#include <QString>
#include <vector>

namespace turnover {

enum class ServicesOrder { ByNumber = 0, ByService = 1 };

struct ServicesRequest {
  reports::Period period;
  bool byClient = false;
  int client = 0;
  bool byMaster = false;
  int master = 0;
  bool byGroups = false;
  QList<int> groups;  // ticked groups; none ticked lists nothing
  ServicesOrder order = ServicesOrder::ByNumber;
};

// The group key of a check-list item "<FID> <name>"; none when the item
// does not start with a number.
std::optional<int> serviceGroupOfItem(const QString& item);

// The listed lines, read page by page: document number, service, date,
// time, price, then the client's name.
shell::CursorSource servicesSource(const ServicesRequest& request);

// "Сумма итого" and "Обслужено": the lines' prices and their number, by one
// statement (each price taken to four places before it is added).
struct ServicesTotals {
  shell::Currency total;
  qint64 count = 0;
};
ServicesTotals servicesTotals(shell::Db& db, const ServicesRequest& request);

// The lines of the selection read whole, for the printed report.
QSqlQuery servicesRows(shell::Db& db, const ServicesRequest& request);

// The prepaid balance of every client card not deleted.
shell::Currency clientsBalance(shell::Db& db);

// "Услуги за период": per service, how often and for what sum.
struct ServiceInPeriod {
  int service = 0;
  QString name;
  shell::Currency sum;
  qint64 count = 0;
};
struct ServicesInPeriod {
  std::vector<ServiceInPeriod> rows;
  shell::Currency total;
};
ServicesInPeriod servicesInPeriod(shell::Db& db, const reports::Period& period, std::optional<int> client = {},
                                  reports::RowCounter* counter = nullptr);

// The clients who received a service in a period, by name.
struct ServiceClient {
  int id = 0;
  QString name;
};
std::vector<ServiceClient> serviceClients(shell::Db& db, const reports::Period& period, int service);

}  // namespace turnover
