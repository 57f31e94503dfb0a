// The data of the two sales charts: the sales dynamics' day points and the sales structure's group bars.
#pragma once

#include "reports/period_report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace reports {

// "Объем продаж" (0) or "Средний чек" (1).
enum class DynamicsMode { Volume = 0, AverageReceipt = 1 };

// One bar of the dynamics chart: its position 1, 2, 3 …, the day as
// "DD.MM.YYYY" and the amount.
struct DayPoint {
  int x = 0;
  QDate day;
  QString label;
  double value = 0;
};

// One point per day of the period, end day included; a day without sales
// is a point of 0. The journal's rows not deleted count, whatever their
// state, returns among them; the average is the day's sum over its rows.
std::vector<DayPoint> salesDynamics(shell::Db& db, const Period& period, DynamicsMode mode,
                                    RowCounter* counter = nullptr);

// The structure chart takes the first groups by name, at most this many.
inline constexpr int kStructureGroups = 30;

// One bar of the structure chart: the group's name, its outgoing retail sum
// brought to a whole number (halves upwards), and its colour as 0xRRGGBB.
struct GroupBar {
  int group = 0;
  QString name;
  shell::Currency sum;  // each goods item's sum taken to four places, added
  std::int64_t value = 0;
  std::uint32_t color = 0;
};

// The bars of the live groups, by name: the outgoing ledger rows (kind 2)
// of the period in every warehouse, of goods not deleted, less the buyers'
// returns (the cash desk's rows in).
std::vector<GroupBar> salesStructure(shell::Db& db, const Period& period, RowCounter* counter = nullptr);

// The palette of the bars: twenty named colours, then ten of our own; the
// index wraps round past the end.
std::uint32_t structureColor(int index);

// A sum brought to a whole number, halves upwards.
std::int64_t wholeHalfUp(shell::Currency sum);

}  // namespace reports
