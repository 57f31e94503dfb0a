// What the two service journal windows do alike with their period's dates.
#pragma once

#include "services/service_journal.h"

#include <QPoint>
#include <functional>
#include <initializer_list>
#include <optional>

class QHBoxLayout;
class QWidget;

namespace shell {
class FormBase;
class TDateEdit;
}  // namespace shell

namespace services {

// Shows `window` under the main window with today in both dates, editable
// only when `datesEnabled`.
void openJournalFromMenu(shell::FormBase* window, shell::TDateEdit* from, shell::TDateEdit* to, QPoint mainTopLeft,
                         bool datesEnabled);

// The journal's top row: "с" `from` "по" `to`, the `commands`, then `close` at the far end.
QHBoxLayout* journalTopRow(shell::TDateEdit* from, shell::TDateEdit* to, std::initializer_list<QWidget*> commands,
                           QWidget* close);

// The period the dates ask for; none, after telling the operator why, when it cannot be listed.
std::optional<JournalPeriod> askedJournalPeriod(const shell::TDateEdit* from, const shell::TDateEdit* to,
                                                const std::function<void(const QString&)>& say);

}  // namespace services
