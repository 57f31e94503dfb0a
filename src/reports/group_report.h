// Group-filtered goods reports: the group list, the ticked-group filter, number texts, the balance line, CSV files.
#pragma once

#include "shell/db.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace reports {

// A goods group of the reports' check lists: the key travels as the item's
// data, so a group with an empty or odd name still gives its own key.
struct GroupItem {
  int key = 0;
  QString name;
  QString text() const;  // "key name"
};

// The live groups (FUD <> 1) by name; with `warehouse`, only that
// warehouse's groups. Throws shell::DbError.
std::vector<GroupItem> liveGroups(shell::Db& db, std::optional<int> warehouse = std::nullopt);

// The key a report asks for when no group is ticked; no group has it.
inline constexpr int kNoGroupKey = 100000;

// The ticked keys as the reports name them: "3,7" in list order, or
// "100000" when none is ticked.
QString groupKeyList(const std::vector<int>& ticked);

// Which goods a report keeps by their group. Off keeps every goods item;
// on keeps those whose group is ticked (the key 100000 when none is).
class GroupFilter {
 public:
  GroupFilter() = default;
  explicit GroupFilter(const std::vector<int>& ticked);

  bool isOn() const { return on_; }
  bool accepts(const QVariant& group) const;

 private:
  bool on_ = false;
  QSet<int> keys_;
};

// A DOUBLE field as the reports write it to a file and to a text grid: the
// plain number, up to 15 significant digits, the system's decimal separator.
QString numberText(double value);
// The same for a field that may be NULL: empty then.
QString numberText(const QVariant& value);

// The running balance of the goods item's latest ledger row, whatever its
// warehouse; none without ledger rows. Throws shell::DbError.
std::optional<double> latestBalance(shell::Db& db, int goods);

// Two texts of a CHAR column in the engine's order (UTF-8 code points, the
// shorter padded with spaces): what a report sorted here keeps. Negative,
// zero or positive.
int charOrder(const QString& a, const QString& b);

// ---- CSV files ---------------------------------------------------------

// Cells each followed by ";", the reports' hand-written line.
QString csvLine(const QStringList& cells);
// A cell of a grid written as UTF-8: quoted (inner quotes doubled) when it
// holds ";", a quote or a line break.
QString quotedCell(const QString& cell);

// UTF-8 with its byte-order mark: a spreadsheet program reads the file as
// UTF-8 and not as the system's code page.
enum class CsvEncoding { Windows1251, Utf8, Utf8WithMark };

// The lines, each ended with a line break, in the encoding.
QByteArray csvBytes(const QStringList& lines, CsvEncoding encoding);

// Writes `bytes` to `path` whole or not at all: an existing file keeps its
// contents on any failure. The message for the operator: "Сохранено в " +
// path, or the "недоступен для записи" text.
struct CsvWriteResult {
  bool ok = false;
  QString message;
};
CsvWriteResult writeCsvFile(const QString& path, const QByteArray& bytes);

QString savedMessage(const QString& path);
QString unwritableMessage(const QString& path);
// Told in a box of its own after the save's message when the file, written
// well, finds no program of the desktop to open it: the save stands.
QString noProgramMessage();

}  // namespace reports
