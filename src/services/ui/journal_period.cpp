/*
 * Common steps of the service journals: the window opens below the main one on today's date, its
 * two date boxes sit in one top row, and what they hold becomes either a period or a message.
 */
#include "services/ui/journal_period.h"

#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QHBoxLayout>
#include <QLabel>

namespace services {

void openJournalFromMenu(shell::FormBase* window, shell::TDateEdit* from, shell::TDateEdit* to, QPoint mainTopLeft,
                         bool datesEnabled) {
  // A main window at (100, 50) puts the journal at (100, 85).
  window->move(mainTopLeft.x(), mainTopLeft.y() + 35);
  for (shell::TDateEdit* date : {from, to}) {
    date->setDate(QDate::currentDate());
    // A disabled box still holds today's date, so askedJournalPeriod then reads a period of one
    // day.
    date->setEnabled(datesEnabled);
  }
  window->show();
  window->raise();
}

QHBoxLayout* journalTopRow(shell::TDateEdit* from, shell::TDateEdit* to, std::initializer_list<QWidget*> commands,
                           QWidget* close) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("с")));
  row->addWidget(from);
  row->addWidget(new QLabel(QStringLiteral("по")));
  row->addWidget(to);
  for (QWidget* command : commands) row->addWidget(command);
  row->addStretch();
  row->addWidget(close);
  return row;
}

std::optional<JournalPeriod> askedJournalPeriod(const shell::TDateEdit* from, const shell::TDateEdit* to,
                                                const std::function<void(const QString&)>& say) {
  const JournalPeriod asked{from->date(), to->date()};
  const QString error = periodError(asked);
  if (error.isEmpty()) return asked;
  say(error);
  return std::nullopt;
}

}  // namespace services
