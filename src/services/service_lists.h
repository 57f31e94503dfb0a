// The service sale window's lists as rows: clients, firms, masters, groups, the catalogue and a posted document.
#pragma once

#include "services/service_sale.h"

#include <QVariantList>
#include <optional>
#include <vector>

namespace services {

// One row of a list: its key and the cells it shows, amounts as "0.##".
struct ListRow {
  int key = 0;
  QVariantList cells;
};

// Rows `first` to `first + count - 1` of a list in its order (0 counts
// from the start); a count of 0 reads to the end. The orders break ties on
// the key, so that pages neither repeat nor skip a row.
struct Page {
  int first = 0;
  int count = 0;
};

// Appends Firebird's ROWS m TO n (counted from 1) for the page; no page, no clause.
void addPage(QString& sql, QVariantList& values, Page page);

// The generic clients by their names, whatever the letter case: "налич" in a
// name pays cash, "безнал" by card (a name with both pays by card).
bool isCashClientName(const QString& name);
bool isCardClientName(const QString& name);

// "Счет", "Ф.И.О. прим.", "FSKIDKA" of the cards not deleted, by name.
std::vector<ListRow> clientRows(shell::Db& db, Page page = {});
// Short name and code of every firm, by short name.
std::vector<ListRow> firmRows(shell::Db& db);
// The firm chosen in the picker alone.
std::vector<ListRow> firmRow(shell::Db& db, int firm);
// "Ф.И.О" of the masters not deleted, by name; the firm is the second cell.
std::vector<ListRow> masterRows(shell::Db& db);
// "<code> <name>" of the groups not deleted, by name.
QStringList groupItems(shell::Db& db);
// Code, name and price of the catalogue statement, in the order given by a
// column title ("fid", "fdescr" or "fcena"; empty keeps the statement's).
std::vector<ListRow> catalogueRows(shell::Db& db, const Statement& statement, const QString& orderField = {},
                                   Page page = {});
// The catalogue of the firm chosen in the picker: its services not deleted.
Statement firmCatalogueStatement(int firm);

// A posted document as the window shows it read-only.
struct PostedDocument {
  int number = 0;
  int firm = 0;
  int client = 0;
  int master = 0;
  Currency amount;
  int kind = 0;
  std::vector<ListRow> lines;  // code, name, price, max discount
  Currency linesSum;
};
std::optional<PostedDocument> readPostedDocument(shell::Db& db, int number);

// The lines of the sale as the line grid shows them.
std::vector<ListRow> lineRows(const std::vector<ServiceLine>& lines);

}  // namespace services
