#include "reports/ui/report_window_parts.h"

#include "reports/period_report.h"
#include "shell/ui/components.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <memory>

namespace reports {

void addGroupItems(QListWidget& list, const std::vector<GroupItem>& groups) {
  for (const GroupItem& group : groups) {
    auto* item = new QListWidgetItem(group.text());
    item->setData(Qt::UserRole, group.key);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    list.addItem(item);
  }
}

void showBusyWhileRunning(ReportRunner& runner, QLabel& label, const QString& text) {
  QObject::connect(&runner, &ReportRunner::started, &label, [&label, text] { label.setText(text); });
  QObject::connect(&runner, &ReportRunner::finished, &label, [&label] { label.clear(); });
}

QString chooseCsvPath(const std::function<QString(shell::TSaveDialog*)>& choose, shell::TSaveDialog& dialog,
                      QWidget* parent) {
  if (choose) return choose(&dialog);
  const std::unique_ptr<QFileDialog> shown = dialog.makeDialog(parent);
  shown->setDefaultSuffix(QStringLiteral("csv"));
  if (shown->exec() == QDialog::Accepted && !shown->selectedFiles().isEmpty())
    return shown->selectedFiles().constFirst();
  return {};
}

}  // namespace reports
