/*
 * Prepares a report template for printing and opens the editor on it. Both ways of preparing, from
 * a print's sources and variables or into a report its window has filled, load the template first,
 * then prepare it, and turn a failure of either step into one error text. The editor gets a
 * callback into the same preparing code, so its preview and the print follow one path and differ
 * in where the text comes from.
 */
#include "reports/ui/template_print.h"

#include "reports/ui/template_editor.h"
#include "shell/program_folder.h"

#include <utility>

namespace reports {

QString TemplatePrint::path() const { return shell::programFolder() + QStringLiteral("forms/") + form; }

bool prepareTemplate(const QString& path, const std::vector<DataSource>& sources,
                     const Report::VariableHandler& variables, PreparedReport* prepared, QString* error,
                     const QString* text) {
  Report report;
  ReportError problem;
  // A given text replaces the file's contents; path still goes along with it.
  const bool loaded = text ? report.loadFromText(*text, path, &problem) : report.loadFromFile(path, &problem);
  if (loaded) {
    for (const DataSource& source : sources) report.setDataSource(source);
    // With sources A and B, A becomes the master; an empty list sets none.
    if (!sources.empty()) report.setMasterSource(sources.front().name);
    report.setVariableHandler(variables);
    if (report.prepare(prepared, &problem)) return true;
  }
  if (error) *error = problem.text();
  return false;
}

bool prepareTemplateText(Report& report, const QString& text, const QString& path, PreparedReport* prepared,
                         QString* error) {
  ReportError problem;
  if (report.loadFromText(text, path, &problem) && report.prepare(prepared, &problem)) return true;
  if (error) *error = problem.text();
  return false;
}

Report::VariableHandler variableTable(QHash<QString, QVariant> values) {
  // The table moves into the handler, which therefore needs nothing of the caller's afterwards.
  return [values = std::move(values)](const QString& name, QVariant* value) {
    const auto found = values.constFind(name);
    if (found == values.constEnd()) return false;
    *value = *found;
    return true;
  };
}

bool TemplatePrint::prepare(PreparedReport* prepared, QString* error, const QString* text) const {
  return prepareTemplate(path(), sources, variables, prepared, error, text);
}

bool openTemplateEditor(QPointer<TemplateEditor>& editor, const shell::FormEnvironment& environment,
                        const QString& path, TemplateEditor::PrepareFunction prepare, QString* error) {
  // QPointer turns null once the editor is destroyed, so the next call makes a new one.
  if (!editor) editor = new TemplateEditor(environment);
  // openTemplate shows and raises the editor itself.
  return editor->openTemplate(path, std::move(prepare), error);
}

bool openTemplateEditor(QPointer<TemplateEditor>& editor, const shell::FormEnvironment& environment,
                        const TemplatePrint& print, QString* error) {
  // The callback holds its own copy of print, as the editor may call it long after this returns.
  return openTemplateEditor(
      editor, environment, print.path(),
      [print](const QString& text, PreparedReport* prepared, QString* failure) {
        return print.prepare(prepared, failure, &text);
      },
      error);
}

}  // namespace reports
