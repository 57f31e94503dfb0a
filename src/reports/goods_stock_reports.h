// Goods stock reports: stock by an extra property (OEM code) and the goods' last stocktakings with the hiding of goods
// never counted.
#pragma once

#include "reports/group_report.h"
#include "shell/currency.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace reports {

// ---- Stock by extra property ----------------------------------------------

inline constexpr int kPropertyColumns = 9;
QStringList propertyCaptions();

// The value of the extra-property text `extra` after `prefix`: the text
// behind the prefix's first match, to the end, trimmed; none when either is
// blank, the prefix is missing or nothing follows it.
std::optional<QString> propertyValue(const QString& extra, const QString& prefix);

struct PropertyRequest {
  QString prefix;                // e_dop
  GroupFilter groups;            // off: every live goods item
  std::optional<int> warehouse;  // the warehouse filter: that warehouse's latest row
  // With the filter off the stock is summed over these warehouses' latest
  // rows and the cost is that of the latest row of any warehouse.
  std::vector<int> warehouses;
  bool withCost = true;  // column 8; a scan leaves it empty
};

// A goods item's row as its figures: a whole catalogue may share a prefix,
// so the cells' texts are made only when shown or written.
struct PropertyRow {
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  int goods = 0;           // FID
  QString name;            // FDESCR, trimmed
  QString article;         // FSHKOD2, trimmed
  QString value;           // the property value
  double minimum = kNone;  // FMINOST; NaN: empty
  QString maker;           // FIZGOT, trimmed
  QString remarks;         // FCOMMENT, trimmed
  // The stock: the filtered warehouse's kept balance (NaN: empty), or the
  // sum over the warehouses, shown as an amount.
  double balance = kNone;
  std::optional<shell::Currency> summed;
  double cost = kNone;  // the latest row's FCENAZ; NaN: empty
};

// A cell as the grid shows it, columns as propertyCaptions(); the whole row.
QString propertyCell(const PropertyRow& row, int column);
QStringList propertyCells(const PropertyRow& row);

// The rows by FSROK. Throws shell::DbError.
std::vector<PropertyRow> propertyStock(shell::Db& db, const PropertyRequest& request);

enum class ScanField { Article = 0, Barcode = 1 };
// The goods sharing the extra-property text of the goods item found by
// `code`; `value` gets the property value of the scanned goods item. The
// code is bound, never pasted. Throws shell::DbError.
std::vector<PropertyRow> propertyStockByScan(shell::Db& db, PropertyRequest request, ScanField field,
                                             const QString& code, QString* value = nullptr);

// The stock of every row whose trimmed property (column 3) equals `value`,
// as its cell shows it; a cell that is no number counts as nothing.
shell::Currency propertyTotal(const std::vector<PropertyRow>& rows, const QString& value);

// The warehouses the stock is summed over: all with several warehouses, else
// the configured one. Throws shell::DbError.
std::vector<int> stockWarehouses(shell::Db& db, bool severalWarehouses, int configured);

QStringList propertyCsvLines(const std::vector<PropertyRow>& rows, const QString& prefix, const QString& when,
                             const QString& warehouseName);

// ---- Last stocktakings -------------------------------------------------

// "Код тов.", "Вся номенклатура", "Колич.", "№ докум.", and an empty fifth.
QStringList lastStocktakingCaptions();

struct LastStocktakingRow {
  int goods = 0;
  QString name;
  QString counted;   // FKOLF of the newest line, empty without one
  QString document;  // its FNUMDOC
};

// Every live goods item (FUD 0) by name with its newest stocktaking line of
// any document, posted or not. Throws shell::DbError.
std::vector<LastStocktakingRow> lastStocktakings(shell::Db& db);

// Marks deleted (FUD 1) every live goods item without any stocktaking line,
// as one unit: on any failure no goods item changes. `progress` gets (done,
// total). Returns the number marked. Throws shell::DbError.
int hideNeverStocktaken(shell::Db& db, const std::function<void(int, int)>& progress = {});

// The table as the grid writer saves it: title row first, ";" between cells.
QStringList lastStocktakingCsvLines(const std::vector<LastStocktakingRow>& rows);

}  // namespace reports
