/*
 * Joins a report window to its background runner, its print preview and its template editor, with
 * failures reported through say. The constructor leaves runner_ empty, so a derived constructor
 * has to set it before waitForReport or closeEvent runs, since both use it without a check.
 */
#include "reports/ui/report_window.h"

#include "reports/ui/report_window_parts.h"
#include "reports/ui/template_editor.h"
#include "reports/ui/template_print.h"

#include <QCloseEvent>

namespace reports {

ReportWindow::ReportWindow(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {}

// The editor is a window of its own: it goes with the report window it edits for.
ReportWindow::~ReportWindow() { delete editor_.data(); }

bool ReportWindow::waitForReport(int ms) { return runner_->waitForIdle(ms); }

TemplateEditor* ReportWindow::editor() const { return editor_; }

std::optional<Period> ReportWindow::periodOf(const shell::TDateEdit& from, const shell::TDateEdit& to) {
  return fieldsPeriod(from, to, [this](const QString& error) { say(error); });
}

void ReportWindow::showPrint(const std::function<bool(PreparedReport*, QString*)>& prepare) {
  previewPrint(prepare, preview, [this](const QString& error) { say(error); });
}

void ReportWindow::editTemplate(const TemplatePrint& print) {
  QString error;
  // A failure that comes with no error text stays silent, so the operator is not shown an empty
  // message.
  if (!openTemplateEditor(editor_, environment(), print, &error) && !error.isEmpty()) say(error);
}

void ReportWindow::closeEvent(QCloseEvent* event) {
  runner_->cancel();
  FormBase::closeEvent(event);
}

}  // namespace reports
