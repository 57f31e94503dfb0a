/*
 * Guards and reads text files brought in by the imports. importFileRefusal measures a file against
 * the shared limits in a pass of its own; parseImportLines then opens it anew and feeds each line
 * to the caller's parser until one is refused. It does not check the limits itself, so the refusal
 * check has to come first. The remaining functions judge single names and figures.
 */
#include "catalog/import_file.h"

#include <QDir>

namespace catalog {

ImportFileLimits& importFileLimits() {
  static ImportFileLimits limits;
  return limits;
}

QString importFileRefusal(const QString& path, const QString& shownName, qint64* lines) {
  const ImportFileLimits& limits = importFileLimits();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("Файл %1 не открывается: %2").arg(QDir::toNativeSeparators(shownName), file.errorString());
  const auto tooBig = [&] {
    return QStringLiteral("Файл %1 слишком велик для загрузки: допускается не больше %2 строк и %3 МБ.")
        .arg(shownName)
        .arg(limits.maxLines)
        .arg(limits.maxBytes >> 20);
  };
  // The size is known without reading, so an oversized file is refused before the pass over its
  // bytes.
  if (file.size() > limits.maxBytes) return tooBig();
  qint64 count = 0;
  bool openLine = false;
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (;;) {
    const qint64 got = file.read(block.data(), block.size());
    if (got < 0) return QStringLiteral("Файл %1 не читается: %2").arg(shownName, file.errorString());
    if (got == 0) break;
    const QByteArrayView view(block.constData(), got);
    count += view.count('\n');
    // Only the last block's value survives the loop. It tells whether text follows the final line
    // break: "a\nb" has one break but two lines, "a\nb\n" has two of each, and an empty file has
    // none.
    openLine = view.back() != '\n';
    if (count > limits.maxLines) return tooBig();
  }
  if (openLine) ++count;
  // Checked again because the unfinished last line may be the one that exceeds the limit.
  if (count > limits.maxLines) return tooBig();
  // Written only for an accepted file; on a refusal the caller's variable keeps its old value.
  if (lines) *lines = count;
  return {};
}

bool ImportLineReader::next(QByteArray& line) {
  if (file_.atEnd()) return false;
  line = file_.readLine();
  if (line.isEmpty() && file_.atEnd()) return false;
  // LF goes first, since CR is at the end only after that: "a\r\n" becomes "a".
  if (line.endsWith('\n')) line.chop(1);
  if (line.endsWith('\r')) line.chop(1);
  ++number_;
  return true;
}

ParsedImportLines parseImportLines(const QString& path, const QString& shownName,
                                   const std::function<QStringList(const QByteArray& line, QString* why)>& parse,
                                   const std::function<void(QStringList&& fields)>& take) {
  ParsedImportLines read;
  ImportLineReader reader(path);
  if (!reader.open()) {
    read.error = QStringLiteral("Файл %1 не открывается: %2").arg(shownName, reader.errorString());
    return read;
  }
  QByteArray line;
  while (reader.next(line)) {
    // Tested before parsing, so a refused line with text in it also clears `blank`. An empty file
    // leaves it true.
    if (read.blank && !line.trimmed().isEmpty()) read.blank = false;
    QString why;
    QStringList fields = parse(line, &why);
    if (fields.isEmpty()) {
      read.refusedLine = reader.lineNumber();
      read.why = why;
      break;
    }
    take(std::move(fields));
  }
  read.lines = reader.lineNumber();
  return read;
}

qsizetype controlCharacterIn(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] != u'\t' && text[i].category() == QChar::Other_Control) return i;
  return -1;
}

// The message shows "?" for each control character but gives the code of the first: "A", code 1,
// "B" is shown as «A?B» with code 1.
QString nameRefusal(const QString& name) {
  const qsizetype at = controlCharacterIn(name);
  if (at < 0) return {};
  const int code = name[at].unicode();
  QString shown = name;
  for (QChar& c : shown)
    if (c != u'\t' && c.category() == QChar::Other_Control) c = u'?';
  return QStringLiteral("наименование «%1» содержит недопустимый управляющий символ (код %2)")
      .arg(shown.trimmed())
      .arg(code);
}

bool isPlainDecimal(const QString& text) {
  const QString s = text.trimmed();
  bool digit = false, separator = false;
  for (const QChar c : s) {
    if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c == u',' || c == u'.') {
      if (separator) return false;
      separator = true;
    } else {
      return false;
    }
  }
  // Refuses an empty text and a lone separator, which pass the loop without a digit.
  return digit;
}

}  // namespace catalog
