/*
 * Holds the small steps the report windows have in common, as free functions that take the
 * widgets, runner and callbacks they work on and keep no state of their own. Errors go out through
 * the caller's say, which lets a routine stop early without knowing the window.
 */
#include "reports/ui/report_window_parts.h"

#include "reports/prepared_report.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <memory>

namespace reports {

// The key stored here is what a window reads back from the ticked items to build its request; the
// shown text plays no part in that.
void addGroupItems(QListWidget& list, const std::vector<GroupItem>& groups) {
  for (const GroupItem& group : groups) {
    auto* item = new QListWidgetItem(group.text());
    item->setData(Qt::UserRole, group.key);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    list.addItem(item);
  }
}

// The label is the context object of both connections, so they end with it and the captured
// reference is not used after its destruction.
void showBusyWhileRunning(ReportRunner& runner, QLabel& label, const QString& text) {
  QObject::connect(&runner, &ReportRunner::started, &label, [&label, text] { label.setText(text); });
  QObject::connect(&runner, &ReportRunner::finished, &label, [&label] { label.clear(); });
}

std::unique_ptr<ReportRunner> busyRunner(const shell::ConnectionParams& params, QLabel& busy, const QString& text,
                                         QObject* parent) {
  auto runner = std::make_unique<ReportRunner>(params, parent);
  showBusyWhileRunning(*runner, busy, text);
  return runner;
}

void addPeriodFields(QGridLayout& grid, int row, int column, const QString& fromCaption, shell::TDateEdit* from,
                     shell::TDateEdit* to) {
  grid.addWidget(new QLabel(fromCaption), row, column);
  grid.addWidget(from, row, column + 1);
  grid.addWidget(new QLabel(QStringLiteral("по")), row, column + 2);
  grid.addWidget(to, row, column + 3);
}

void setToday(std::initializer_list<shell::TDateEdit*> fields) {
  for (shell::TDateEdit* field : fields) field->setDate(QDate::currentDate());
}

void showBelowMenu(QWidget& window, QPoint mainTopLeft) {
  window.move(mainTopLeft + QPoint(0, 35));
  window.show();
  window.raise();
}

std::optional<Period> fieldsPeriod(const shell::TDateEdit& from, const shell::TDateEdit& to, const SayError& say) {
  QString error;
  std::optional<Period> period = readPeriod(from.date(), to.date(), &error);
  if (!period) say(error);
  return period;
}

void previewPrint(const std::function<bool(PreparedReport*, QString*)>& prepare,
                  const std::function<void(const PreparedReport&)>& preview, const SayError& say) {
  PreparedReport prepared;
  QString error;
  // A failed prepare ends here, so a half-made print does not reach the preview.
  if (!prepare(&prepared, &error)) {
    say(error);
    return;
  }
  if (preview) preview(prepared);
}

Report::VariableHandler titleVariable(const QString& title) {
  // The title is captured by value because the handler is called later, when the caller's string
  // may be gone. For another name it returns false and leaves value untouched.
  return [title](const QString& name, QVariant* value) {
    if (name.compare(QStringLiteral("MyTitle"), Qt::CaseInsensitive) != 0) return false;
    *value = title;
    return true;
  };
}

QString chooseCsvPath(const std::function<QString(shell::TSaveDialog*)>& choose, shell::TSaveDialog& dialog,
                      QWidget* parent) {
  if (choose) return choose(&dialog);
  const std::unique_ptr<QFileDialog> shown = dialog.makeDialog(parent);
  // Must be set before exec: a typed "sales" then comes back as "sales.csv".
  shown->setDefaultSuffix(QStringLiteral("csv"));
  if (shown->exec() == QDialog::Accepted && !shown->selectedFiles().isEmpty())
    return shown->selectedFiles().constFirst();
  return {};
}

}  // namespace reports
