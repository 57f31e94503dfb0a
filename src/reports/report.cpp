#include "reports/report.h"

#include "reports/report_template.h"

#include <QFile>
#include <QFileInfo>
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

DataSource DataSource::fromQuery(const QString& name, QSqlQuery& query) {
  DataSource source;
  source.name = name;
  const QSqlRecord record = query.record();
  for (int i = 0; i < record.count(); ++i) source.fields.append(record.fieldName(i).toUpper());
  if (!query.isActive() || !query.isSelect()) return source;
  // A query the caller already walked (totals are summed over the rows
  // before printing) is read again from its first row; a forward-only one
  // cannot go back, so its prepared statement runs again.
  bool more = false;
  if (query.at() == QSql::BeforeFirstRow) {
    more = query.next();
  } else if (!query.isForwardOnly()) {
    more = query.first();
  } else {
    more = query.exec() && query.next();
  }
  while (more) {
    QVector<QVariant> row;
    row.reserve(record.count());
    for (int i = 0; i < record.count(); ++i) row.append(query.value(i));
    source.rows.append(row);
    more = query.next();
  }
  return source;
}

struct Report::Private {
  QString fileName;
  QString text;
  bool loaded = false;
  ReportTemplate parsed;
  QVector<DataSource> sources;
  QString master;
  QString title;
  VariableHandler variables;
  Translator translator;

  ReportError fail(int line, const QString& message) const {
    ReportError error;
    error.templatePath = fileName;
    error.line = line;
    error.message = translator ? translator(message) : message;
    return error;
  }
};

Report::Report() : d_(std::make_unique<Private>()) {}

Report::~Report() = default;

bool Report::loadFromFile(const QString& path, ReportError* error) {
  d_->fileName = path;
  d_->text.clear();
  d_->loaded = false;
  d_->parsed = ReportTemplate();
  auto fail = [&](const QString& message) {
    if (error) *error = d_->fail(0, message);
    return false;
  };
  QFile file(path);
  if (!QFileInfo(path).isFile()) return fail(QStringLiteral("файл шаблона не найден"));
  if (file.size() > kMaxTemplateBytes) return fail(QStringLiteral("файл слишком велик для шаблона"));
  if (!file.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("файл шаблона не открывается: %1").arg(file.errorString()));
  const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
  if (file.error() != QFileDevice::NoError)
    return fail(QStringLiteral("файл шаблона не читается: %1").arg(file.errorString()));
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return fail(QStringLiteral("файл шаблона не в кодировке UTF-8"));
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return loadFromText(text, path, error);
}

bool Report::loadFromText(const QString& text, const QString& path, ReportError* error) {
  d_->fileName = path;
  d_->text = text;
  d_->loaded = false;
  d_->parsed = ReportTemplate();
  int line = 0;
  QString message;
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
  input.sources = &d_->sources;
  input.masterSource = d_->master;
  input.variable = d_->variables;
  input.now = QDateTime::currentDateTime();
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
