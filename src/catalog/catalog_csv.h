// The goods catalogue written as a Windows-1251 CSV file for another store's catalogue import.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace shell {
class ShellServices;
}

namespace catalog {

// The goods catalogue as a CSV file that another store loads with its
// catalogue import. Windows-1251, CR LF after every line, 17 fields on every
// line, each followed by ';'. No quoting: ';' is kept out of the values.

// Which of the goods list's two export commands runs.
enum class CatalogCsvScope {
  AllGroups,  // every live group with its live goods
  OneGroup,   // the group the goods list is filtered to, as its grid holds it
};

// A group as the group list holds it.
struct CatalogCsvGroup {
  qint64 id = 0;
  QVariant parent;  // FPARENT; NULL means top level
  QString name;
};

struct CatalogCsvOptions {
  // The workstation's decimal separator; empty means the system's.
  QString decimalSeparator;
};

struct CatalogCsvResult {
  bool written = false;
  QString message;  // "Записано в  " and the file, or why nothing was written
  int groups = 0;
  int goods = 0;
  // After the full export the goods list is reloaded from the main menu,
  // so that it no longer shows only the last group.
  bool reloadGoodsList = false;
};

// The text that stops a command before its file dialog, or an empty text.
QString catalogCsvRefusal(CatalogCsvScope scope, bool groupFilterOn);

// The save dialogs: default suffix, filter, and the name the group export
// proposes ("group_DD_MM_YYYY").
QString catalogCsvSuffix();
QString catalogCsvFilter();
QString proposedGroupCsvName(const QDate& today);

// Full export: every live group in name order, each followed by its live
// goods in name order. On success the event log gets a line and the result
// the message to show; on any failure the target is left untouched.
CatalogCsvResult exportCatalogCsv(shell::ShellServices& services, const QString& path,
                                  const CatalogCsvOptions& options = {});

// Group export: the group line of `group`, then one goods line for each key
// of `goodsIds`, in that order (the rows the goods grid holds).
CatalogCsvResult exportGroupCsv(shell::ShellServices& services, const QString& path, const CatalogCsvGroup& group,
                                const QList<qint64>& goodsIds, const CatalogCsvOptions& options = {});

// Windows-1251 bytes of `text`; a character the code page cannot hold is
// left out.
QByteArray encodeWindows1251(const QString& text);

}  // namespace catalog
