/*
 * Loads report templates, copies query rows into data sources and fills the template from them to
 * give a prepared report. Loading from a file reads the text and hands it to loadFromText, which
 * parses it and sets the flag that prepare checks first. Sources, master name, title and handlers
 * stay in the private object between calls and can be set in any order before prepare. Template
 * failures pass through one helper that adds the current path and the translation, so the path is
 * stored before anything can fail.
 */
#include "reports/report.h"

#include "reports/report_template.h"
#include "shell/currency.h"
#include "shell/db.h"
#include "shell/db_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringDecoder>

namespace reports {

namespace {

// Templates are a few kilobytes; anything far bigger is not one.
constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;

}  // namespace

QString ReportError::text() const {
  if (line > 0) return QStringLiteral("Шаблон %1, строка %2: %3").arg(templatePath).arg(line).arg(message);
  return QStringLiteral("Шаблон %1: %2").arg(templatePath, message);
}

DataSource DataSource::fromQuery(const QString& name, QSqlQuery& query, const QStringList& fields) {
  DataSource source;
  source.name = name;
  source.fields = fields;
  // A query that is not running or is no SELECT gives a source with its field names and no rows;
  // it is not treated as an error.
  if (!query.isActive() || !query.isSelect()) return source;
  const QSqlRecord record = query.record();
  QVector<int> columns;
  columns.reserve(fields.size());
  // Columns are looked up once, ignoring case. A missing field gets -1, which the row loop turns
  // into a null value.
  for (const QString& field : fields) columns.append(record.indexOf(field));
  const auto fail = [&](const QString& what, const QSqlError& error) {
    // The server's own text is preferred; the driver's text stands in when the server gave none.
    const QString server = error.databaseText().trimmed();
    throw shell::DbError(what, query.lastQuery(), server.isEmpty() ? error.driverText().trimmed() : server);
  };
  // A caller that looked at the first row (a card printing its record) is
  // read from there; rows already passed by a forward-only query are gone.
  bool more = false;
  // Before the first row the query has to be advanced, but on row 0 another step would lose that
  // row.
  if (query.at() == QSql::BeforeFirstRow)
    more = shell::Db::next(query);
  else if (query.at() == 0)
    more = true;
  else if (!query.isForwardOnly())
    more = query.first();
  else
    fail(QStringLiteral("Строки запроса уже прочитаны, с первой их не прочесть"), QSqlError());
  while (more) {
    QVector<QVariant> row;
    row.reserve(columns.size());
    for (const int column : columns) {
      // The null test below matters: a null DOUBLE must stay null and not become 0. Other values
      // lose their binary noise, so 0.30000000000000004 becomes 0.3.
      QVariant value = column < 0 ? QVariant() : query.value(column);
      // The driver hands DOUBLE columns over as binary doubles.
      if (value.typeId() == QMetaType::Double && !value.isNull())
        value = shell::Currency::fromDouble(value.toDouble()).toDouble();
      row.append(value);
    }
    source.rows.append(row);
    more = shell::Db::next(query);
  }
  return source;
}

// The columns are found again by name, so a query should give each selected column a distinct one;
// for a repeated name the lookup returns the first.
DataSource DataSource::fromQuery(const QString& name, QSqlQuery& query) {
  QStringList fields;
  const QSqlRecord record = query.record();
  for (int i = 0; i < record.count(); ++i) fields.append(record.fieldName(i).toUpper());
  return fromQuery(name, query, fields);
}

bool readTemplateFile(const QString& path, QString* text, QString* error) {
  const auto fail = [&](const QString& message) {
    if (error) *error = message;
    return false;
  };
  QFile file(path);
  if (!QFileInfo(path).isFile()) return fail(QStringLiteral("файл шаблона не найден"));
  if (file.size() > kMaxTemplateBytes) return fail(QStringLiteral("файл слишком велик для шаблона"));
  if (!file.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("файл шаблона не открывается: %1").arg(file.errorString()));
  // Asks for one byte above the limit, 4194305 instead of 4194304, so that a file that is too long
  // shows itself by its size and is not silently cut.
  const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
  if (file.error() != QFileDevice::NoError)
    return fail(QStringLiteral("файл шаблона не читается: %1").arg(file.errorString()));
  // A file that grew after the size was looked at is still refused whole.
  if (bytes.size() > kMaxTemplateBytes) return fail(QStringLiteral("файл слишком велик для шаблона"));
  // Stateless makes a character cut off at the end of the file count as an error instead of being
  // held back for a next chunk.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = decoder.decode(bytes);
  if (decoder.hasError()) return fail(QStringLiteral("файл шаблона не в кодировке UTF-8"));
  if (decoded.startsWith(QChar(0xFEFF))) decoded.remove(0, 1);
  *text = decoded;
  return true;
}

struct Report::Private {
  QString fileName;
  QString text;
  // prepare goes by this flag and not by the text, which stays stored even when parsing failed.
  bool loaded = false;
  ReportTemplate parsed;
  // Holds one source per name, ignoring case, as setDataSource replaces a match.
  QVector<DataSource> sources;
  QString master;
  QString title;
  VariableHandler variables;
  Translator translator;

  ReportError fail(int line, const QString& message) const {
    ReportError error;
    error.templatePath = fileName;
    error.line = line;
    // Without a translator the message is used as it is; calling an empty std::function would
    // throw.
    error.message = translator ? translator(message) : message;
    return error;
  }
};

Report::Report() : d_(std::make_unique<Private>()) {}

Report::~Report() = default;

bool Report::loadFromFile(const QString& path, ReportError* error) {
  // The old template is dropped before the file is read, so a failed load does not leave the
  // previous one ready to print under the new path.
  d_->fileName = path;
  d_->text.clear();
  d_->loaded = false;
  d_->parsed = ReportTemplate();
  QString text;
  QString message;
  if (!readTemplateFile(path, &text, &message)) {
    if (error) *error = d_->fail(0, message);
    return false;
  }
  return loadFromText(text, path, error);
}

bool Report::loadFromText(const QString& text, const QString& path, ReportError* error) {
  d_->fileName = path;
  d_->text = text;
  d_->loaded = false;
  d_->parsed = ReportTemplate();
  int line = 0;
  QString message;
  // Parsed into a local object, so a parse that stops halfway leaves the stored template empty.
  ReportTemplate parsed;
  if (!ReportTemplate::parse(text, &parsed, &line, &message)) {
    // A broken template leaves nothing loaded, so it can never be printed.
    if (error) *error = d_->fail(line, message);
    return false;
  }
  d_->parsed = parsed;
  d_->loaded = true;
  return true;
}

QString Report::fileName() const { return d_->fileName; }

QString Report::templateText() const { return d_->text; }

// The title, the variable handler and the translator are kept, so a reused report needs them set
// again only if they change.
void Report::clear() {
  d_->fileName.clear();
  d_->text.clear();
  d_->loaded = false;
  d_->parsed = ReportTemplate();
  d_->sources.clear();
  d_->master.clear();
}

void Report::setDataSource(const DataSource& source) {
  for (DataSource& existing : d_->sources) {
    if (existing.name.compare(source.name, Qt::CaseInsensitive) == 0) {
      existing = source;
      return;
    }
  }
  d_->sources.append(source);
}

// The master name stays, and prepare will still pass it on.
void Report::clearDataSources() { d_->sources.clear(); }

void Report::setMasterSource(const QString& name) { d_->master = name; }

QString Report::masterSource() const { return d_->master; }

void Report::setVariableHandler(VariableHandler handler) { d_->variables = std::move(handler); }

void Report::setTranslator(Translator translator) { d_->translator = std::move(translator); }

void Report::setTitle(const QString& title) { d_->title = title; }

bool Report::prepare(PreparedReport* prepared, ReportError* error) {
  if (!d_->loaded) {
    if (error) *error = d_->fail(0, QStringLiteral("шаблон не загружен"));
    return false;
  }
  FillInput input;
  // A pointer, not a copy: the input must not outlive this call.
  input.sources = &d_->sources;
  input.masterSource = d_->master;
  input.variable = d_->variables;
  // Taken once, so the whole report is filled with the same moment even if it takes a while.
  input.now = QDateTime::currentDateTime();
  // Filled locally and copied out at the end, so the caller's report is untouched on failure.
  PreparedReport result;
  result.title = d_->title;
  int line = 0;
  QString message;
  if (!fillTemplate(d_->parsed, input, &result, &line, &message)) {
    if (error) *error = d_->fail(line, message);
    return false;
  }
  *prepared = result;
  return true;
}

}  // namespace reports
