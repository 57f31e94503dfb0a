// What the report windows share besides their pickers: the group list, the busy line while a report is read, the
// period of their date fields, the way they open and preview a print, and the CSV file's name.
#pragma once

#include "reports/group_report.h"
#include "reports/period_report.h"
#include "reports/report.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QListWidget;
class QObject;
class QWidget;

namespace shell {
class TDateEdit;
class TSaveDialog;
}  // namespace shell

namespace reports {

class PreparedReport;

// Where a window's routine tells the operator what went wrong (the window's say).
using SayError = std::function<void(const QString& error)>;

// The groups into `list`, unticked, each keeping its key as Qt::UserRole.
void addGroupItems(QListWidget& list, const std::vector<GroupItem>& groups);

// `label` says `text` while `runner` reads a report and is cleared when it ends.
void showBusyWhileRunning(ReportRunner& runner, QLabel& label, const QString& text);
// The runner of a window's reports over `params`, `busy` saying `text` while it reads.
std::unique_ptr<ReportRunner> busyRunner(const shell::ConnectionParams& params, QLabel& busy, const QString& text,
                                         QObject* parent);

// The period's fields laid in `grid` from (`row`, `column`) on: `fromCaption` ("c"), `from`, "по", `to`.
void addPeriodFields(QGridLayout& grid, int row, int column, const QString& fromCaption, shell::TDateEdit* from,
                     shell::TDateEdit* to);
// The given date fields all set to today.
void setToday(std::initializer_list<shell::TDateEdit*> fields);
// The window moved just below the main window's menu (its top left at `mainTopLeft`), shown and raised.
void showBelowMenu(QWidget& window, QPoint mainTopLeft);

// The period of the two date fields; none, and `say` told why, when they give none.
std::optional<Period> fieldsPeriod(const shell::TDateEdit& from, const shell::TDateEdit& to, const SayError& say);

// The print `prepare` makes, shown through `preview` where one is set; `say`
// is told why when it cannot be made.
void previewPrint(const std::function<bool(PreparedReport*, QString*)>& prepare,
                  const std::function<void(const PreparedReport&)>& preview, const SayError& say);
// A print's variables where its only one is the title: MyTitle, in any case, is `title`.
Report::VariableHandler titleVariable(const QString& title);

// The file to write: `choose` answers where set (tests do), else the save
// dialog, where a name typed without an extension gets ".csv". Empty when
// cancelled.
QString chooseCsvPath(const std::function<QString(shell::TSaveDialog*)>& choose, shell::TSaveDialog& dialog,
                      QWidget* parent);

}  // namespace reports
