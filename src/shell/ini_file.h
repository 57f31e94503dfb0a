// IniFile: an INI text rewritten line by line, keeping whatever it does not set.
#pragma once

#include "shell/code_pages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace shell {

// A Windows-style INI text, kept line by line so that a rewrite changes only
// the values that were set: comments, blank lines, unknown sections and keys
// and lines that are not understood stay exactly where they were.
//
// Reading: UTF-8 (a byte-order mark is skipped), any line end (CR LF, LF, CR).
// A line that is not valid UTF-8 is read as Windows-1251, the encoding such
// files had before; the rewrite stores it in UTF-8. "[Section]" headers;
// "key=value" split at the first "="; the value is the exact text after "="
// (no trimming, unquoting or escaping); blanks around a key name are not part
// of it. Lines starting with ";" or "#" are comments. Sections and keys are
// found without regard to case, the first occurrence winning.
//
// Writing: UTF-8 without a byte-order mark, every line ended by CR LF,
// whole or not at all (WholeFile): a failed save leaves the old file as it was.
class IniFile {
 public:
  enum class LoadStatus { Loaded, Missing, Unreadable };

  // Files beyond this size are refused: no settings file comes near it.
  static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

  // Replaces the contents with the file at `path`. A missing file leaves an
  // empty text; an unreadable or oversized one too, with a warning.
  LoadStatus load(const QString& path);
  // The same for bytes already read; `fileName` names the file in warnings.
  void parse(const QByteArray& bytes, const QString& fileName);

  // The whole text as it is written: UTF-8, CR LF after every line.
  QByteArray toBytes() const;
  // Writes through a temporary file renamed over `path`. On failure returns
  // false, leaves the old file intact and puts a Russian message into `error`.
  bool save(const QString& path, QString* error = nullptr) const;

  // The value after "=", or nothing when the section or key is absent.
  std::optional<QString> value(const QString& section, const QString& key) const;
  bool contains(const QString& section, const QString& key) const { return value(section, key).has_value(); }
  // Changes the first occurrence of the key in place (its spelling in the
  // file is kept); a new key goes after the last key of the section, a new
  // section to the end of the text. A value is one line: line breaks in it
  // become blanks.
  void setValue(const QString& section, const QString& key, const QString& value);

  // The file name that messages use.
  const QString& fileName() const { return fileName_; }
  // Russian messages about lines that were read with trouble: each names the
  // file and the line. The lines themselves are kept.
  const QStringList& warnings() const { return warnings_; }
  // True when some line was not valid UTF-8 and was read as Windows-1251.
  bool hadLegacyEncoding() const { return legacyLines_ > 0; }

 private:
  enum class Kind { Blank, Comment, Section, Key, Other };
  struct Line {
    Kind kind = Kind::Other;
    QString text;  // the line as read, or as last written
    QString name;  // section name or key name, trimmed
    QString value;
  };

  // Indices into lines_: the first header of `section` and the end of its
  // body (the next header or the end of the text); -1 when it is absent.
  qsizetype findSection(const QString& section, qsizetype* bodyEnd = nullptr) const;
  qsizetype findKey(qsizetype sectionIndex, qsizetype bodyEnd, const QString& key) const;

  QString fileName_;
  QList<Line> lines_;
  QStringList warnings_;
  int legacyLines_ = 0;
};

}  // namespace shell
