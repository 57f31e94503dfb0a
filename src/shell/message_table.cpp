/*
 * Keeps message texts in memory as a grid and moves them between that grid and semicolon-separated
 * UTF-8 files. A new table begins with numbered rows, takes on the design texts from the program's
 * resources, and each file loaded later is laid over what is there. Reading, decoding and parsing
 * all finish before a cell changes, so a refused file leaves the grid as it was. The table also
 * remembers the last file it refused and the last it accepted: saving consults the first, and the
 * second tells whether the messages file was really read.
 */
#include "shell/message_table.h"

#include "shell/program_folder.h"
#include "shell/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtDebug>
#include <algorithm>
#include <optional>

namespace shell {

namespace {

const QString kDesignResource = QStringLiteral(":/shell/messages_design.csv");

// The messages file is a hand-edited text of a few hundred kilobytes; these
// bounds keep a wrong or hostile file from eating the memory.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;
constexpr int kMaxColumns = 256;
constexpr int kMaxRows = 4096;

QString fileProblem(const QString& path, int line, const QString& reason) {
  return QStringLiteral("Файл \"%1\", строка %2: %3.").arg(QDir::toNativeSeparators(path)).arg(line).arg(reason);
}

// The physical line (from 1) that holds the first byte the UTF-8 decoder
// rejects, or 0 when every line decodes.
int firstBadUtf8Line(const QByteArray& bytes) {
  // Each line gets a fresh decoder, so an error belongs to that line alone. Cutting at the byte
  // '\n' is sound because UTF-8 never uses that value inside a multi-byte character.
  int line = 1;
  qsizetype start = 0;
  while (start <= bytes.size()) {
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) end = bytes.size();
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString ignored = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
    Q_UNUSED(ignored);
    if (decoder.hasError()) return line;
    start = end + 1;
    ++line;
  }
  return 0;
}

// ";"-separated records with '"' as the quote character. A quoted field may
// hold ";", line ends and doubled quotes; a quote inside a bare field is an
// ordinary character. A record of one empty field (an empty line) is
// skipped, as the table has always loaded such files.
std::optional<QList<QStringList>> parseRecords(const QByteArray& raw, const QString& path, QString* error) {
  QByteArray bytes = raw;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);  // an editor's byte-order mark

  // The mark is already cut off above, because left in the text it would become part of the first
  // field and keep a quote there from opening.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    *error = fileProblem(path, std::max(1, firstBadUtf8Line(bytes)),
                         QStringLiteral("недопустимая последовательность байтов, файл должен быть в кодировке UTF-8"));
    return std::nullopt;
  }

  QList<QStringList> records;
  QStringList fields;
  QString field;
  bool inQuotes = false;
  bool closedQuote = false;  // the current field was quoted and its quote is closed
  int line = 1;
  int quoteLine = 1;
  const qsizetype n = text.size();

  auto fail = [&](int atLine, const QString& reason) {
    *error = fileProblem(path, atLine, reason);
    return std::nullopt;
  };
  // Closes the current field and reports whether the record is still within bounds: the 256th
  // field passes, the 257th gives false.
  auto endField = [&]() -> bool {
    fields << field;
    field.clear();
    closedQuote = false;
    return fields.size() <= kMaxColumns;
  };
  // A CR directly before LF does not count, so CR LF inside a quoted field advances the line
  // number once, at the LF, while both characters stay in the field.
  auto isLoneCr = [&](qsizetype i) { return text[i] == u'\r' && (i + 1 >= n || text[i + 1] != u'\n'); };

  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c.unicode() == 0) return fail(line, QStringLiteral("нулевой байт, файл не текстовый"));
    if (inQuotes) {
      if (c == u'"') {
        // Looking one character ahead separates a doubled quote from a closing one: "a""b" in the
        // file gives a"b. A quote that is the last character of the text closes the field.
        if (i + 1 < n && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          inQuotes = false;
          closedQuote = true;
        }
        continue;
      }
      if (c == u'\n' || isLoneCr(i)) ++line;
      field += c;
      continue;
    }
    if (c == u';') {
      if (!endField()) return fail(line, QStringLiteral("больше %1 полей в строке").arg(kMaxColumns));
      continue;
    }
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      if (!endField()) return fail(line, QStringLiteral("больше %1 полей в строке").arg(kMaxColumns));
      // A record's position is its row in the table, so a skipped empty line takes no row and the
      // next record moves up into it. A line holding only ";" has two empty fields and does take a
      // row.
      if (!(fields.size() == 1 && fields.front().isEmpty())) records << fields;
      fields.clear();
      if (records.size() > kMaxRows) return fail(line, QStringLiteral("больше %1 строк таблицы").arg(kMaxRows));
      ++line;
      continue;
    }
    // Reached only outside quotes and past the separators, so "ab";c is accepted and "ab"c or "ab"
    // ;c is refused.
    if (closedQuote) return fail(line, QStringLiteral("после закрывающей кавычки ожидается \";\" или конец строки"));
    if (c == u'"' && field.isEmpty()) {
      inQuotes = true;
      // Remembered because an unclosed quote swallows the rest of the file; the error then names
      // the line where it opened, not the last one.
      quoteLine = line;
      continue;
    }
    field += c;
  }
  if (inQuotes) return fail(quoteLine, QStringLiteral("кавычка, открытая в этой строке, не закрыта до конца файла"));
  // The last line may lack its line end.
  if (!fields.isEmpty() || !field.isEmpty() || closedQuote) {
    if (!endField()) return fail(line, QStringLiteral("больше %1 полей в строке").arg(kMaxColumns));
    if (!(fields.size() == 1 && fields.front().isEmpty())) records << fields;
    if (records.size() > kMaxRows) return fail(line, QStringLiteral("больше %1 строк таблицы").arg(kMaxRows));
  }
  return records;
}

// Gives nullopt with `error` filled on any failure. The size is tested before reading, so an
// oversized file is never loaded into memory.
std::optional<QList<QStringList>> readRecords(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error =
        QStringLiteral("Не удалось открыть файл \"%1\": %2.").arg(QDir::toNativeSeparators(path), file.errorString());
    return std::nullopt;
  }
  if (file.size() > kMaxFileBytes) {
    *error = QStringLiteral("Файл \"%1\" слишком велик: %2 байт, допустимо не более %3.")
                 .arg(QDir::toNativeSeparators(path))
                 .arg(file.size())
                 .arg(kMaxFileBytes);
    return std::nullopt;
  }
  // One byte past the bound tells a file that grew while it was read.
  const QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (bytes.size() > kMaxFileBytes || file.error() != QFileDevice::NoError) {
    *error =
        QStringLiteral("Не удалось прочитать файл \"%1\": %2.").arg(QDir::toNativeSeparators(path), file.errorString());
    return std::nullopt;
  }
  return parseRecords(bytes, path, error);
}

// The design texts are read once per process.
const QList<QStringList>& designRecords() {
  // The static is initialised on first use and then shared by every table. If the resource cannot
  // be read or parsed, the problem is only logged and the list is empty, which leaves new tables
  // with their row numbers and blank texts.
  static const QList<QStringList> records = [] {
    QString error;
    auto parsed = readRecords(kDesignResource, &error);
    if (!parsed) {
      qWarning().noquote() << error;
      return QList<QStringList>();
    }
    return *parsed;
  }();
  return records;
}

bool needsQuotes(const QString& field) {
  for (const QChar c : field) {
    if (c.unicode() < 32 || c == u' ' || c == u'"' || c == u';') return true;
  }
  return false;
}

// The inverse of the parser's quoting: a"b;c is written as "a""b;c" and reads back unchanged.
QString csvField(const QString& field) {
  if (!needsQuotes(field)) return field;
  QString quoted = field;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

}  // namespace

// The rows are sized and numbered first, so column 0 holds the row's number even where the design
// records do not reach. The records go on top and may replace those numbers.
MessageTable::MessageTable() {
  rows_.resize(kDesignNumbers);
  for (int row = 0; row < kDesignNumbers; ++row) {
    rows_[row].resize(kDesignPages);
    rows_[row][0] = QString::number(row);
  }
  apply(designRecords());
}

// The first row can speak for the whole table because the constructor and apply() give every row
// the same width.
int MessageTable::columnCount() const { return rows_.isEmpty() ? 0 : static_cast<int>(rows_.front().size()); }

QString MessageTable::mess(int page, int number) const {
  if (number < 0 || number >= rowCount() || page < 0 || page >= columnCount()) return QString();
  return rows_[number][page];
}

// Lays records over the table by position, whatever number their first field holds. With 10
// columns, a record of 3 fields replaces columns 0 to 2 of its row and leaves 3 to 9 alone; an
// empty field still counts and blanks its cell.
void MessageTable::apply(const QList<QStringList>& records) {
  qsizetype columns = columnCount();
  for (const QStringList& record : records) columns = std::max(columns, record.size());
  // A file never takes cells away: what it does not reach keeps its text.
  if (records.size() > rows_.size()) rows_.resize(records.size());
  // Must follow the growth above: rows just added have no cells yet, and the copy below indexes
  // them directly.
  for (QStringList& row : rows_) row.resize(columns);
  for (qsizetype k = 0; k < records.size(); ++k) {
    for (qsizetype j = 0; j < records[k].size(); ++j) rows_[k][j] = records[k][j];
  }
}

bool MessageTable::loadFile(const QString& path, QString* error) {
  QString problem;
  const auto records = readRecords(path, &problem);
  const QString absolute = QFileInfo(path).absoluteFilePath();
  if (!records) {
    refusedFile_ = absolute;
    refusal_ = problem;
    if (error) *error = problem;
    return false;
  }
  // A successful load lifts the refusal of this same file only. The old reason may stay in
  // refusal_, since it is read only while refusedFile_ matches.
  if (refusedFile_ == absolute) refusedFile_.clear();
  readFile_ = absolute;
  apply(*records);
  return true;
}

bool MessageTable::saveFile(const QString& path, QString* error) const {
  const QFileInfo target(path);
  // Protects a hand-edited file that failed to load from being replaced by the table's texts. Once
  // the file is deleted, or loads successfully, saving goes ahead.
  if (!refusedFile_.isEmpty() && target.absoluteFilePath() == refusedFile_ && target.exists()) {
    if (error) {
      *error = QStringLiteral(
                   "Файл \"%1\" не перезаписан: при загрузке он не был принят. %2 Исправьте файл или "
                   "удалите его, чтобы он был записан заново.")
                   .arg(QDir::toNativeSeparators(path), refusal_);
    }
    return false;
  }
  QByteArray bytes;
  for (const QStringList& row : rows_) {
    QStringList fields;
    fields.reserve(row.size());
    for (const QString& cell : row) fields << csvField(cell);
    bytes += fields.join(u';').toUtf8();
    bytes += "\r\n";
  }
  // The result is not tested here; if the folder could not be made, the write below is what
  // reports the failure.
  QDir().mkpath(target.absolutePath());
  const QString failure = writeWholeFile(path, bytes);
  if (failure.isEmpty()) return true;
  if (error) *error = failure;
  return false;
}

QString MessageTable::messagesFilePath() { return resolveProgramPath(QStringLiteral("lang\\messages.csv")); }

// A missing file counts as success and leaves the texts as they are, so true does not prove that a
// file was read; hasReadMessagesFile() tells the two apart.
bool MessageTable::loadMessagesFile(QString* error) {
  const QString path = messagesFilePath();
  if (!QFileInfo::exists(path)) return true;
  return loadFile(path, error);
}

bool MessageTable::saveMessagesFile(QString* error) const { return saveFile(messagesFilePath(), error); }

// Set by a successful load alone: saving the messages file does not make this true.
bool MessageTable::hasReadMessagesFile() const {
  return !readFile_.isEmpty() && readFile_ == QFileInfo(messagesFilePath()).absoluteFilePath();
}

}  // namespace shell
