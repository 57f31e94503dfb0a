/*
 * Turns one request into the SQL of the services report. The paged list, the totals and the
 * printed rows share the conditions built by addConditions, so they cover the same lines. The "?"
 * marks are bound by position, so conditions and values have to grow in the same order. Two
 * further queries work from a period alone: sums per service, and the clients of one service.
 */
#include "turnover/services_report.h"

#include <QSqlQuery>

namespace turnover {

using shell::Currency;

// The number is the text before the first space once the item is trimmed: " 12 Hair" gives 12,
// while "Hair" or an empty item gives none.
std::optional<int> serviceGroupOfItem(const QString& item) {
  const QString trimmed = item.trimmed();
  bool ok = false;
  const int group = trimmed.section(u' ', 0, 0).toInt(&ok);
  if (!ok) return std::nullopt;
  return group;
}

namespace {

// Appends to both lists in step. The period is added for any request, so the result holds at least
// one condition.
void addConditions(const ServicesRequest& request, QStringList& conditions, QVariantList& values) {
  if (request.byClient) {
    conditions << QStringLiteral("a.FCLIENT = ?");
    values << request.client;
  }
  if (request.byMaster) {
    conditions << QStringLiteral("a.FMAST = ?");
    values << request.master;
  }
  if (request.byGroups) {
    if (request.groups.isEmpty()) {
      // An empty "in ()" is not valid SQL; a condition that is false for every row gives the empty
      // list instead.
      conditions << QStringLiteral("1 = 0");
    } else {
      // One mark per group: groups 3 and 7 give "in (?,?)" and bind 3, then 7.
      QStringList marks;
      for (int group : request.groups) {
        marks << QStringLiteral("?");
        values << group;
      }
      conditions
          << QStringLiteral("b.FUSLUGA in (select g.FID from TUSLUGA g where g.FGROUP in (%1))").arg(marks.join(u','));
    }
  }
  conditions << QStringLiteral("a.FDATE between ? and ?");
  values << request.period.from << request.period.to;
  // By service: paid in cash or by card, not from the prepaid account.
  if (request.order == ServicesOrder::ByService) conditions << QStringLiteral("a.FKO in (1, 3)");
}

QString whereOf(const QStringList& conditions) {
  return conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

}  // namespace

// A document's number repeats on its lines, so the key that settles ties comes from the line
// table. The client's name is a subselect, which keeps a line whose client has no card.
shell::CursorSource servicesSource(const ServicesRequest& request) {
  shell::CursorSource source;
  source.table = QStringLiteral("TJUSLUGA a join TDDUSLUGA b on a.FID = b.FNUMDOC");
  addConditions(request, source.conditions, source.values);
  source.order = request.order == ServicesOrder::ByService ? QStringLiteral("b.FDESCR") : QStringLiteral("a.FID");
  source.key = QStringLiteral("b.FID");
  source.columns = {
      QStringLiteral("a.FID"),   QStringLiteral("b.FDESCR"),
      QStringLiteral("a.FDATE"), QStringLiteral("a.FTIME"),
      QStringLiteral("b.FCENA"), QStringLiteral("(select c.FSHORTNAME from TVIP c where c.FID = a.FCLIENT)")};
  return source;
}

ServicesTotals servicesTotals(shell::Db& db, const ServicesRequest& request) {
  QStringList conditions;
  QVariantList values;
  addConditions(request, conditions, values);
  QSqlQuery query = db.exec(QStringLiteral("select sum(cast(b.FCENA as numeric(18, 4))), count(*) from TJUSLUGA a "
                                           "join TDDUSLUGA b on a.FID = b.FNUMDOC") +
                                whereOf(conditions),
                            values);
  ServicesTotals totals;
  // An aggregate without "group by" returns a row even when nothing matches; its sum is then null
  // and its count 0.
  if (shell::Db::next(query)) {
    totals.total = Currency::fromVariant(query.value(0));
    totals.count = query.value(1).toLongLong();
  }
  return totals;
}

// The cursor is built just for its order clause, so the printed rows follow the list's order.
QSqlQuery servicesRows(shell::Db& db, const ServicesRequest& request) {
  const shell::CursorSource source = servicesSource(request);
  shell::KeyedCursor cursor(db, source);
  return db.exec(QStringLiteral("select a.FID, b.FDESCR, a.FDATE, a.FTIME, b.FCENA, (select c.FSHORTNAME from TVIP c "
                                "where c.FID = a.FCLIENT) as FCLIENTNAME, a.FSUM, a.FKO, b.FUSLUGA from ") +
                     source.table + whereOf(source.conditions) + cursor.orderBy(false),
                 source.values);
}

Currency clientsBalance(shell::Db& db) {
  return Currency::fromVariant(
      db.scalar(QStringLiteral("select sum(cast(FSCHET as numeric(18, 4))) from TVIP where FUD <> 1")));
}

// Lines are summed per service first and joined to the names afterwards. The total adds up the
// returned rows, so it agrees with them.
ServicesInPeriod servicesInPeriod(shell::Db& db, const reports::Period& period, std::optional<int> client,
                                  reports::RowCounter* counter) {
  QVariantList values;
  QString condition;
  if (client) {
    // This mark stands before the dates in the statement, so the client is bound first.
    condition = QStringLiteral("a.FCLIENT = ? and ");
    values << *client;
  }
  values << period.from << period.to;
  QSqlQuery query = db.exec(
      QStringLiteral("select d.FUSLUGA, c.FDESCR, d.SUMCENA, d.CNT from (select a.FUSLUGA, sum(cast(a.FCENA as "
                     "numeric(18, 4))) as SUMCENA, count(*) as CNT from TDDUSLUGA a where %1a.FDATE between ? and ? "
                     "group by a.FUSLUGA) d join TUSLUGA c on d.FUSLUGA = c.FID order by c.FDESCR")
          .arg(condition),
      values);
  ServicesInPeriod result;
  while (shell::Db::next(query)) {
    ServiceInPeriod row;
    row.service = query.value(0).toInt();
    row.name = query.value(1).toString().trimmed();
    row.sum = Currency::fromVariant(query.value(2));
    row.count = query.value(3).toLongLong();
    result.total += row.sum;
    result.rows.push_back(row);
    if (counter) counter->add();
  }
  return result;
}

// The "in" subselect yields a client once, however many lines the period holds for them.
std::vector<ServiceClient> serviceClients(shell::Db& db, const reports::Period& period, int service) {
  QSqlQuery query =
      db.exec(QStringLiteral("select FID, FSHORTNAME from TVIP where FID in (select FCLIENT from TDDUSLUGA "
                             "where FDATE between ? and ? and FUSLUGA = ?) and FUD <> 1 order by "
                             "FSHORTNAME"),
              {period.from, period.to, service});
  std::vector<ServiceClient> clients;
  while (shell::Db::next(query)) clients.push_back({query.value(0).toInt(), query.value(1).toString().trimmed()});
  return clients;
}

}  // namespace turnover
