#include "reports/ui/template_print.h"

#include "reports/ui/template_editor.h"
#include "shell/program_folder.h"

namespace reports {

QString TemplatePrint::path() const { return shell::programFolder() + QStringLiteral("forms/") + form; }

bool TemplatePrint::prepare(PreparedReport* prepared, QString* error, const QString* text) const {
  Report report;
  ReportError problem;
  const bool loaded = text ? report.loadFromText(*text, path(), &problem) : report.loadFromFile(path(), &problem);
  if (loaded) {
    for (const DataSource& source : sources) report.setDataSource(source);
    if (!sources.empty()) report.setMasterSource(sources.front().name);
    report.setVariableHandler(variables);
    if (report.prepare(prepared, &problem)) return true;
  }
  if (error) *error = problem.text();
  return false;
}

bool openTemplateEditor(QPointer<TemplateEditor>& editor, const shell::FormEnvironment& environment,
                        const TemplatePrint& print, QString* error) {
  if (!editor) editor = new TemplateEditor(environment);
  const auto prepareText = [print](const QString& text, PreparedReport* prepared, QString* failure) {
    return print.prepare(prepared, failure, &text);
  };
  if (!editor->openTemplate(print.path(), prepareText, error)) return false;
  editor->show();
  editor->raise();
  return true;
}

}  // namespace reports
