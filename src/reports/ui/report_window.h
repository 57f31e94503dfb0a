// ReportWindow: what a report window reading in the background is besides its components: the services, the runner
// of its reads (cancelled when it closes), its print's preview and template editor, the file it asks for, and the wait
// tests use.
#pragma once

#include "reports/period_report.h"
#include "shell/ui/form_base.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace shell {
class ShellServices;
class TDateEdit;
}  // namespace shell

namespace reports {

class PreparedReport;
class TemplateEditor;
struct TemplatePrint;

class ReportWindow : public shell::FormBase {
  Q_OBJECT

 public:
  ~ReportWindow() override;

  // What the window asks outside itself; tests answer at once.
  std::function<void(const PreparedReport&)> preview;
  std::function<QString(shell::TSaveDialog*)> chooseSaveFile;  // empty: cancelled

  // For tests: processes events until the read under way has delivered; false on timeout.
  bool waitForReport(int ms = 60000);
  TemplateEditor* editor() const;

 protected:
  ReportWindow(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent);

  // The period of the two date fields; none, and the operator told why, when they give none.
  std::optional<Period> periodOf(const shell::TDateEdit& from, const shell::TDateEdit& to);
  // The print `prepare` makes, through `preview`; the operator is told why when it cannot be made.
  void showPrint(const std::function<bool(PreparedReport*, QString*)>& prepare);
  // The template editor over the window's print (one editor a window).
  void editTemplate(const TemplatePrint& print);

  // A read still under way has no window left to fill.
  void closeEvent(QCloseEvent* event) override;

  shell::ShellServices& services_;
  std::unique_ptr<ReportRunner> runner_;
  QPointer<TemplateEditor> editor_;
};

}  // namespace reports
