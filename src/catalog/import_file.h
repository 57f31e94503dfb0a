// Files taken in from outside by the exchange imports: read line by line, refused up front when too big, and the
// checks that their names and figures are what they say.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace catalog {

// What a shop imports at most; a file beyond it is refused before a line is read.
struct ImportFileLimits {
  qint64 maxBytes = qint64(512) << 20;
  qint64 maxLines = 2'000'000;
};

// The limits every import checks against; tests lower them to try the refusal on a small file.
ImportFileLimits& importFileLimits();

// Why `path` is not imported at all (too big, too many lines, cannot be opened), naming it as `shownName`; empty
// when it may be read. Counts the lines in one pass over the bytes, without keeping them.
QString importFileRefusal(const QString& path, const QString& shownName, qint64* lines = nullptr);

// The lines of a file one at a time, without its line breaks (LF or CR LF); the last line break ends the file, not
// an empty line. Only one line is held at a time.
class ImportLineReader {
 public:
  explicit ImportLineReader(const QString& path) : file_(path) {}
  bool open() { return file_.open(QIODevice::ReadOnly); }
  QString errorString() const { return file_.errorString(); }
  // The next line into `line`; false at the end of the file.
  bool next(QByteArray& line);
  qint64 lineNumber() const { return number_; }
  qint64 position() const { return file_.pos(); }
  qint64 size() const { return file_.size(); }

 private:
  QFile file_;
  qint64 number_ = 0;
};

// A file's lines parsed in turn: how the read ended.
struct ParsedImportLines {
  QString error;           // the file did not open ("Файл N не открывается: ..."); no line was read
  qint64 lines = 0;        // the lines read
  qint64 refusedLine = 0;  // the line the parser refused, its reason in `why`; 0: none
  QString why;
  bool blank = true;  // no line but blank ones
};
// Reads `path` (named `shownName`) line by line: `parse` gives a line's
// fields, or none with its reason in `why`, which ends the read; `take`
// gets every line's fields.
ParsedImportLines parseImportLines(const QString& path, const QString& shownName,
                                   const std::function<QStringList(const QByteArray& line, QString* why)>& parse,
                                   const std::function<void(QStringList&& fields)>& take);

// The place of the first control character of `text` other than the tab, or -1. A NUL cut names short on the way
// into the database, and other control characters are no part of a shop's names.
qsizetype controlCharacterIn(const QString& text);
// "наименование «…» содержит управляющий символ (код N)", or empty when `name` has none.
QString nameRefusal(const QString& name);

// A plain non-negative decimal number: digits with at most one "," or "." between or after them, blanks around.
bool isPlainDecimal(const QString& text);

}  // namespace catalog
