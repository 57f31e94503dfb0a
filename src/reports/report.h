// Report: a template and its data sources prepared into pages; reading templates; the text exports.
#pragma once

#include "reports/prepared_report.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace reports {

// A failure of a template: the file, the line (0 when it is not about one)
// and what is wrong, in Russian.
struct ReportError {
  QString templatePath;
  int line = 0;
  QString message;
  QString text() const;  // "Шаблон <file>, строка <n>: <message>"
};

// The rows a template reads under one name (a query of the print window:
// "SQL_d1", "SQL_ds1" ...): field names and values, read from a query at the
// moment the report is prepared.
struct DataSource {
  QString name;
  QStringList fields;  // upper case
  QVector<QVector<QVariant>> rows;

  // Reads every row of an active SELECT under a fixed field list (upper
  // case; a field the query lacks reads as null), DOUBLE columns rounded to
  // four places. A query already standing on its first row is read from
  // there. A fetch that fails partway, or rows already passed that cannot be
  // read again, throw shell::DbError: a document is never printed with
  // lines missing.
  static DataSource fromQuery(const QString& name, QSqlQuery& query, const QStringList& fields);
  // The same under every column the query selects.
  static DataSource fromQuery(const QString& name, QSqlQuery& query);
};

// Reads a template file as the engine accepts it: at most a few megabytes,
// UTF-8 only, a leading BOM dropped. False and *error (Russian, without the
// file name) when the file is missing, too big, unreadable or not UTF-8.
bool readTemplateFile(const QString& path, QString* text, QString* error);

// The report: a loaded template, its data sources, the master source whose
// rows repeat the master-data band, and one handler that answers the
// template's variables by name. Prepares pages; never paints.
class Report {
 public:
  // Answers a variable ("zagolovok", "SumProp"); false leaves it unanswered
  // (it prints empty). The answer may depend on fileName().
  using VariableHandler = std::function<bool(const QString& name, QVariant* value)>;
  // Translates the engine's own texts (from the report translation file).
  using Translator = std::function<QString(const QString& text)>;

  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  // Loads and checks a template. A missing or unreadable file, an unknown
  // keyword or a syntax error gives false and *error (file and line).
  bool loadFromFile(const QString& path, ReportError* error = nullptr);
  bool loadFromText(const QString& text, const QString& path, ReportError* error = nullptr);
  QString fileName() const;      // the path it was loaded from, as given
  QString templateText() const;  // the text of the loaded template
  void clear();                  // no template, no sources, no master

  void setDataSource(const DataSource& source);  // replaces one of that name
  void clearDataSources();
  void setMasterSource(const QString& name);  // frReport1.Dataset
  QString masterSource() const;
  void setVariableHandler(VariableHandler handler);
  void setTranslator(Translator translator);
  void setTitle(const QString& title);

  // Fills the template. A field of an unknown source or field, or a bad
  // expression, gives false and *error naming the template and the line:
  // a report that cannot be filled is never handed out half blank.
  bool prepare(PreparedReport* prepared, ReportError* error = nullptr);

 private:
  struct Private;
  std::unique_ptr<Private> d_;
};

// Exports of a prepared report that need no painting: every text item, page
// by page, in reading order (top to bottom, left to right).
QString exportText(const PreparedReport& report);
// One CSV line per printed line of text items, fields joined by ";".
QString exportCsv(const PreparedReport& report);
// Those lines as the CSV file the preview writes: in Windows-1251 with CR LF,
// as the program's other report CSVs go out to the spreadsheet program.
QByteArray exportCsvFile(const PreparedReport& report);
// A simple HTML document with one absolutely placed block per page.
QString exportHtml(const PreparedReport& report);

}  // namespace reports
