// What the report windows share besides their pickers: the group list, the busy line while a report is read and the
// CSV file's name.
#pragma once

#include "reports/group_report.h"

#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QWidget;

namespace shell {
class TSaveDialog;
}

namespace reports {

class ReportRunner;

// The groups into `list`, unticked, each keeping its key as Qt::UserRole.
void addGroupItems(QListWidget& list, const std::vector<GroupItem>& groups);

// `label` says `text` while `runner` reads a report and is cleared when it ends.
void showBusyWhileRunning(ReportRunner& runner, QLabel& label, const QString& text);

// The file to write: `choose` answers where set (tests do), else the save
// dialog, where a name typed without an extension gets ".csv". Empty when
// cancelled.
QString chooseCsvPath(const std::function<QString(shell::TSaveDialog*)>& choose, shell::TSaveDialog& dialog,
                      QWidget* parent);

}  // namespace reports
