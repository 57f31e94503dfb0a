/*
 * Holds an INI text as a list of lines, one for each line of the input, for look-ups, changes and
 * writing back. load reads the bytes under a size limit and hands them to parse, which splits
 * them, decodes each line and sorts it by kind. Look-ups find the section's range of lines first,
 * then the key inside it. toBytes writes only the text of a line, while name and value serve the
 * look-ups, so a change has to update both.
 */
#include "shell/ini_file.h"

#include "shell/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace shell {

namespace {

// A line as it may appear in a message: short and printable, since the line
// may be megabytes of binary junk.
QString quoted(const QString& text) {
  constexpr qsizetype kShown = 60;
  QString shown = text.left(kShown);
  for (QChar& c : shown) {
    if (!c.isPrint()) c = u'?';
  }
  if (text.size() > kShown) shown += u'…';
  return u'«' + shown + u'»';
}

// Cuts at CR, LF or CR LF and drops them: "a\r\nb\n\nc" gives a, b, an empty line and c. Empty
// input gives no lines.
QList<QByteArray> splitLines(const QByteArray& bytes) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  const qsizetype size = bytes.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n') continue;
    lines.append(bytes.mid(start, i - start));
    if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Without the test a text that ends in a line break would gain an empty last line, and toBytes
  // would write one more at each load and save.
  if (start < size) lines.append(bytes.mid(start));
  return lines;
}

}  // namespace

IniFile::LoadStatus IniFile::load(const QString& path) {
  fileName_ = QFileInfo(path).fileName();
  lines_.clear();
  warnings_.clear();
  legacyLines_ = 0;

  QFile file(path);
  if (!file.exists()) return LoadStatus::Missing;
  if (file.size() > kMaxFileSize) {
    warnings_ << QStringLiteral("%1: файл больше %2 МБ — не прочитан").arg(fileName_).arg(kMaxFileSize / (1024 * 1024));
    return LoadStatus::Unreadable;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    warnings_ << QStringLiteral("%1: файл не прочитан — %2").arg(fileName_, file.errorString());
    return LoadStatus::Unreadable;
  }
  // Read one byte past the limit: a file that grew after the size check is
  // still refused rather than half read.
  const QByteArray bytes = file.read(kMaxFileSize + 1);
  if (bytes.size() > kMaxFileSize) {
    warnings_ << QStringLiteral("%1: файл больше %2 МБ — не прочитан").arg(fileName_).arg(kMaxFileSize / (1024 * 1024));
    return LoadStatus::Unreadable;
  }
  // A read that broke off may still have returned some bytes; parsing them would let a later save
  // replace the file with that part alone.
  if (file.error() != QFileDevice::NoError) {
    warnings_ << QStringLiteral("%1: файл не прочитан — %2").arg(fileName_, file.errorString());
    return LoadStatus::Unreadable;
  }
  parse(bytes, fileName_);
  return LoadStatus::Loaded;
}

void IniFile::parse(const QByteArray& input, const QString& fileName) {
  fileName_ = fileName;
  lines_.clear();
  warnings_.clear();
  legacyLines_ = 0;

  QByteArray bytes = input;
  // Left in, the mark would stand before a first "[Section]", which would then not be seen as a
  // header.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);

  int firstLegacyLine = 0;
  bool inSection = false;
  const QList<QByteArray> rawLines = splitLines(bytes);
  lines_.reserve(rawLines.size());
  for (qsizetype n = 0; n < rawLines.size(); ++n) {
    const int lineNumber = int(n + 1);
    // Decoded line by line: one line typed in the old code page must not
    // garble the UTF-8 lines around it.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(rawLines[n]);
    if (utf8.hasError()) {
      text = decodeWindows1251(rawLines[n]);
      if (legacyLines_++ == 0) firstLegacyLine = lineNumber;
    }

    // The kind starts as Other and stays so for a line that is warned about: look-ups pass it by,
    // yet it is written back.
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    // The last two texts go in with one arg call, so a "%4" inside the quoted line is not taken
    // for a place to fill.
    auto warn = [&](const QString& why) {
      warnings_ << QStringLiteral("%1, строка %2: %3 — %4, строка пропущена")
                       .arg(fileName_)
                       .arg(lineNumber)
                       .arg(quoted(text), why);
    };
    if (trimmed.isEmpty()) {
      line.kind = Kind::Blank;
    } else if (trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
      line.kind = Kind::Comment;
    } else if (trimmed.startsWith(u'[')) {
      // The last bracket counts: "[a]b] x" names the section "a]b", and the rest stays only in the
      // text.
      const qsizetype close = trimmed.lastIndexOf(u']');
      if (close > 0) {
        line.kind = Kind::Section;
        line.name = trimmed.mid(1, close - 1).trimmed();
        inSection = true;
      } else {
        warn(QStringLiteral("нет закрывающей «]»"));
      }
    } else if (const qsizetype eq = text.indexOf(u'='); eq >= 0) {
      // The untrimmed text is split: " a = b " gives the name "a" and the value " b ".
      const QString name = text.left(eq).trimmed();
      if (name.isEmpty()) {
        warn(QStringLiteral("нет имени ключа"));
      } else if (!inSection) {
        warn(QStringLiteral("ключ вне раздела"));
      } else {
        line.kind = Kind::Key;
        line.name = name;
        line.value = text.mid(eq + 1);
      }
    } else {
      warn(QStringLiteral("нет знака «=»"));
    }
    lines_.append(line);
  }

  if (legacyLines_ > 0) {
    warnings_ << QStringLiteral(
                     "%1: строк не в UTF-8 — %2 (первая — строка %3); прочитаны как Windows-1251, "
                     "при сохранении будут записаны в UTF-8")
                     .arg(fileName_)
                     .arg(legacyLines_)
                     .arg(firstLegacyLine);
  }
}

QByteArray IniFile::toBytes() const {
  QByteArray bytes;
  for (const Line& line : lines_) {
    bytes += line.text.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

bool IniFile::save(const QString& path, QString* error) const {
  const QString failure = writeWholeFile(path, toBytes());
  if (error) *error = failure;
  return failure.isEmpty();
}

qsizetype IniFile::findSection(const QString& section, qsizetype* bodyEnd) const {
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind != Kind::Section || lines_[i].name.compare(section, Qt::CaseInsensitive) != 0) continue;
    // `bodyEnd` is set only when the section is found. A line such as "[abc", which has no closing
    // bracket, does not end the body.
    if (bodyEnd) {
      qsizetype end = i + 1;
      while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
      *bodyEnd = end;
    }
    return i;
  }
  return -1;
}

qsizetype IniFile::findKey(qsizetype sectionIndex, qsizetype bodyEnd, const QString& key) const {
  for (qsizetype i = sectionIndex + 1; i < bodyEnd; ++i) {
    if (lines_[i].kind == Kind::Key && lines_[i].name.compare(key, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
  qsizetype bodyEnd = 0;
  const qsizetype sectionIndex = findSection(section, &bodyEnd);
  if (sectionIndex < 0) return std::nullopt;
  const qsizetype keyIndex = findKey(sectionIndex, bodyEnd, key);
  if (keyIndex < 0) return std::nullopt;
  return lines_[keyIndex].value;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
  // A line break left in the text would be read back as two lines. CR LF turns into two blanks.
  QString oneLine = value;
  oneLine.replace(u'\r', u' ').replace(u'\n', u' ');

  qsizetype bodyEnd = 0;
  qsizetype sectionIndex = findSection(section, &bodyEnd);
  if (sectionIndex >= 0) {
    const qsizetype keyIndex = findKey(sectionIndex, bodyEnd, key);
    if (keyIndex >= 0) {
      Line& line = lines_[keyIndex];
      line.value = oneLine;
      // Rebuilt from the name as the file spells it, without the blanks around it: "Key = 1" set
      // to 2 becomes "Key=2".
      line.text = line.name + u'=' + oneLine;
      return;
    }
  } else {
    Line header;
    header.kind = Kind::Section;
    header.name = section;
    header.text = u'[' + section + u']';
    lines_.append(header);
    sectionIndex = lines_.size() - 1;
    bodyEnd = lines_.size();
  }

  // After the last key, so that blank lines and comments that lead into the
  // next section stay in front of it.
  qsizetype at = sectionIndex + 1;
  // With the header at 3, keys at 4 and 5, a blank at 6 and the next header at 7, the new line
  // goes in at 6. A section without keys takes it straight after its header.
  for (qsizetype i = sectionIndex + 1; i < bodyEnd; ++i) {
    if (lines_[i].kind == Kind::Key) at = i + 1;
  }
  Line line;
  line.kind = Kind::Key;
  line.name = key;
  line.value = oneLine;
  line.text = key + u'=' + oneLine;
  lines_.insert(at, line);
}

}  // namespace shell
