// A summary report's print: its template read from forms/, its data sources and variables, the preview and editor.
#pragma once

#include "reports/prepared_report.h"
#include "reports/report.h"
#include "reports/ui/template_editor.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace reports {

// What one print of a window needs: the template's name in forms/, the
// sources (the first is the master) and the answers to its variables.
struct TemplatePrint {
  QString form;  // "osvod.lrf"
  std::vector<DataSource> sources;
  Report::VariableHandler variables;

  QString path() const;
  // Prepares the template's file (or the given text); false and *error,
  // naming the file and line, when it does not prepare.
  bool prepare(PreparedReport* prepared, QString* error, const QString* text = nullptr) const;
};

// Prepares the template of the file at `path` (or the given text, read as
// that file's) with `sources`, the first the master, and `variables`; false
// and *error, naming the file and line, when it does not prepare.
bool prepareTemplate(const QString& path, const std::vector<DataSource>& sources,
                     const Report::VariableHandler& variables, PreparedReport* prepared, QString* error,
                     const QString* text = nullptr);

// Loads `text` into `report`, whose sources and variables are set, as the
// template of the file at `path`, and prepares it; false and *error, naming
// the file and line, when it does not prepare. The editor's preview of a
// window that fills its report itself.
bool prepareTemplateText(Report& report, const QString& text, const QString& path, PreparedReport* prepared,
                         QString* error);

// The answers to a template's variables from a table of names; a name not in
// the table is left to the template.
Report::VariableHandler variableTable(QHash<QString, QVariant> values);

// "Редактор шаблона": opens the editor (made once per window) on the file at
// `path`, its preview prepared by `prepare`; false and *error when it is
// refused (no reason: the operator kept the editor's unsaved text).
bool openTemplateEditor(QPointer<TemplateEditor>& editor, const shell::FormEnvironment& environment,
                        const QString& path, TemplateEditor::PrepareFunction prepare, QString* error);
// The same for a window's print, its preview prepared as the print is.
bool openTemplateEditor(QPointer<TemplateEditor>& editor, const shell::FormEnvironment& environment,
                        const TemplatePrint& print, QString* error);

}  // namespace reports
