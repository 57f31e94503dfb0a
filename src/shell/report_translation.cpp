/*
 * Loads the report engine's translations from a PO file in the program folder and keeps them in
 * one catalog for the whole process. TranslateLazReport settles the language code, checks it,
 * builds the path and has PoCatalog::read fetch the bytes, which PoParser then turns into a hash
 * from original to translated text. The shared catalog is replaced only after a whole file parses,
 * so a failed load leaves the previous texts in force. reportTranslation gives access to that
 * catalog.
 */
#include "shell/report_translation.h"

#include "shell/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace shell {

namespace {

// The report engine's file holds a few hundred texts; far more is no PO file.
constexpr qsizetype kMaxPoFileSize = 16 * 1024 * 1024;

PoCatalog& currentReportTranslation() {
  static PoCatalog catalog;
  return catalog;
}

// A code goes into a file name: one that could leave the program folder is not used.
bool isSafeCode(const QString& code) {
  for (QChar c : code)
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20) return false;
  return true;
}

// One entry while its lines are being gathered. The has flags tell a keyword that was seen with an
// empty string from one that never came.
struct PoEntry {
  QString context;
  QString id;
  QString translation;
  bool hasId = false;
  bool hasTranslation = false;
  bool fuzzy = false;
  int idLine = 0;
};

// Reads line by line, gathering one entry in entry_ until finishEntry stores it. field_ points at
// the string that continuation lines extend and is null between entries. The first fault ends the
// parse, possibly with earlier entries already in the output hash.
class PoParser {
 public:
  explicit PoParser(const QString& fileName) : fileName_(fileName) {}

  bool parse(const QByteArray& bytes, QHash<QString, QString>* out, QString* error) {
    out_ = out;
    qsizetype position = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) position = 3;
    while (position < bytes.size()) {
      ++line_;
      qsizetype end = bytes.indexOf('\n', position);
      if (end < 0) end = bytes.size();
      QByteArrayView raw = QByteArrayView(bytes).sliced(position, end - position);
      // On a last line without a newline this passes the end of the bytes, which stops the loop.
      position = end + 1;
      if (raw.endsWith('\r')) raw.chop(1);
      if (raw.contains('\0')) return fail(QStringLiteral("binary data"), error);
      // Each line gets its own decoder, so bad UTF-8 is reported with the line it is on.
      QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString text = decoder.decode(raw);
      if (decoder.hasError()) return fail(QStringLiteral("not UTF-8 text"), error);
      if (!parseLine(QStringView(text).trimmed(), error)) return false;
    }
    // The last entry need not be followed by a blank line.
    return finishEntry(error);
  }

 private:
  bool fail(const QString& what, QString* error) const {
    if (error) *error = QStringLiteral("%1, line %2: %3").arg(QDir::toNativeSeparators(fileName_)).arg(line_).arg(what);
    return false;
  }

  bool parseLine(QStringView text, QString* error) {
    if (text.isEmpty()) return finishEntry(error);
    if (text.startsWith(u'#')) {
      // A comment opens the next entry; "#~" keeps an obsolete one, not used.
      if (entry_.hasId && !finishEntry(error)) return false;
      // The previous entry has been closed by now, so the flag falls on the one that follows.
      if (text.startsWith(u"#,")) {
        for (QStringView flag : text.sliced(2).split(u','))
          if (flag.trimmed() == u"fuzzy") pendingFuzzy_ = true;
      }
      return true;
    }
    if (text.startsWith(u'"')) {
      if (!field_) return fail(QStringLiteral("a string without a keyword"), error);
      return appendString(text, field_, error);
    }
    const qsizetype space = text.indexOf(u' ');
    const qsizetype tab = text.indexOf(u'\t');
    qsizetype split = space < 0 ? tab : (tab < 0 ? space : qMin(space, tab));
    if (split < 0) return fail(QStringLiteral("unexpected text"), error);
    const QStringView keyword = text.first(split);
    const QStringView rest = text.sliced(split).trimmed();

    if (keyword == u"msgctxt" || keyword == u"msgid") {
      // Entries need no blank line between them: a new msgctxt or msgid closes a translated entry.
      // A msgctxt after an untranslated msgid also closes it, and finishEntry then reports the
      // lacking msgstr.
      if ((entry_.hasTranslation || (keyword == u"msgctxt" && entry_.hasId)) && !finishEntry(error)) return false;
      if (keyword == u"msgid") {
        if (entry_.hasId) return fail(QStringLiteral("msgid twice"), error);
        entry_.hasId = true;
        entry_.idLine = line_;
        field_ = &entry_.id;
      } else {
        field_ = &entry_.context;
      }
      return appendString(rest, field_, error);
    }
    if (keyword == u"msgid_plural") {
      if (!entry_.hasId) return fail(QStringLiteral("msgid_plural without msgid"), error);
      // The plural text is still parsed for faults, but into a scratch string that is not stored.
      field_ = &scratch_;
      scratch_.clear();
      return appendString(rest, field_, error);
    }
    if (keyword == u"msgstr" || keyword.startsWith(u"msgstr[")) {
      if (!entry_.hasId) return fail(QStringLiteral("msgstr without msgid"), error);
      // The singular form stands for the text; further plural forms are not used.
      const bool first = keyword == u"msgstr" || keyword == u"msgstr[0]";
      if (first) {
        if (entry_.hasTranslation) return fail(QStringLiteral("msgstr twice"), error);
        entry_.hasTranslation = true;
        field_ = &entry_.translation;
      } else {
        // msgstr[1] and above leave hasTranslation unset, so an entry without msgstr or msgstr[0]
        // fails in finishEntry.
        scratch_.clear();
        field_ = &scratch_;
      }
      return appendString(rest, field_, error);
    }
    return fail(QStringLiteral("unknown keyword"), error);
  }

  // Appends one quoted string ("...") with its escapes.
  bool appendString(QStringView text, QString* target, QString* error) {
    if (text.size() < 2 || !text.startsWith(u'"')) return fail(QStringLiteral("a quoted string expected"), error);
    qsizetype i = 1;
    for (; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c == u'"') break;
      if (c != u'\\') {
        target->append(c);
        continue;
      }
      // Steps over the backslash to the escaped character, so that \" does not end the string at
      // the check above.
      if (++i >= text.size()) return fail(QStringLiteral("unterminated string"), error);
      switch (text[i].unicode()) {
        case 'n':
          target->append(u'\n');
          break;
        case 't':
          target->append(u'\t');
          break;
        case 'r':
          target->append(u'\r');
          break;
        case '"':
          target->append(u'"');
          break;
        case '\\':
          target->append(u'\\');
          break;
        default:
          return fail(QStringLiteral("unknown escape \\%1").arg(text[i]), error);
      }
    }
    // The loop ran out of text without meeting the closing quote.
    if (i >= text.size()) return fail(QStringLiteral("unterminated string"), error);
    if (!text.sliced(i + 1).trimmed().isEmpty()) return fail(QStringLiteral("text after the string"), error);
    return true;
  }

  bool finishEntry(QString* error) {
    // A quoted line after a blank one is then a fault rather than more text for a closed entry.
    field_ = nullptr;
    if (!entry_.hasId && !entry_.context.isEmpty()) return fail(QStringLiteral("msgctxt without msgid"), error);
    if (entry_.hasId && !entry_.hasTranslation) {
      // The fault is noticed only where the entry ends, so the report is moved back to its msgid
      // line.
      line_ = entry_.idLine;
      return fail(QStringLiteral("msgid without msgstr"), error);
    }
    if (entry_.hasId) {
      entry_.fuzzy = pendingFuzzy_;
      pendingFuzzy_ = false;
      // The header (empty msgid), fuzzy and untranslated entries translate nothing.
      if (!entry_.fuzzy && !entry_.id.isEmpty() && !entry_.translation.isEmpty() && !out_->contains(entry_.id))
        out_->insert(entry_.id, entry_.translation);
    }
    entry_ = PoEntry{};
    return true;
  }

  QString fileName_;
  QHash<QString, QString>* out_ = nullptr;
  PoEntry entry_;
  QString scratch_;
  QString* field_ = nullptr;
  bool pendingFuzzy_ = false;
  int line_ = 0;
};

}  // namespace

// A text without a translation comes back as it is.
QString PoCatalog::translate(const QString& text) const { return translations_.value(text, text); }

std::optional<PoCatalog> PoCatalog::parse(const QByteArray& bytes, const QString& fileName, QString* error) {
  PoCatalog catalog;
  PoParser parser(fileName);
  // Entries stored before a fault are dropped with the local catalog, so callers get a whole file
  // or nothing.
  if (!parser.parse(bytes, &catalog.translations_, error)) return std::nullopt;
  return catalog;
}

std::optional<PoCatalog> PoCatalog::read(const QString& path, QString* error) {
  QFile file(path);
  if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("%1: cannot be read").arg(QDir::toNativeSeparators(path));
    return std::nullopt;
  }
  // Asking for one byte above the limit shows that a file is too large without reading all of it.
  const QByteArray bytes = file.read(kMaxPoFileSize + 1);
  if (file.error() != QFileDevice::NoError || bytes.size() > kMaxPoFileSize) {
    if (error)
      *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), bytes.size() > kMaxPoFileSize
                                                                                ? QStringLiteral("too large")
                                                                                : file.errorString());
    return std::nullopt;
  }
  return parse(bytes, path, error);
}

QString reportLanguageCode(const QString& lang, const QStringList& arguments) {
  QString code = lang;
  // The last option wins over earlier ones and over lang: "ru" with --LANG en gives "en". An
  // option in last place has no value and is ignored.
  for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == u"--LANG" || argument == u"-l" || argument == u"--lang") code = arguments[i + 1];
  }
  return code.isEmpty() ? QStringLiteral("ru") : code;
}

QString reportTranslationPath(const QString& code) {
  return programFolder() + QStringLiteral("lr_const.%1.po").arg(code);
}

ReportTranslationResult TranslateLazReport(const QString& lang, const QStringList& arguments) {
  ReportTranslationResult result;
  const QString code = reportLanguageCode(lang, arguments);
  if (!isSafeCode(code)) {
    result.error = QStringLiteral("report language code \"%1\" is not a file name; not used").arg(code);
    return result;
  }
  result.path = reportTranslationPath(code);
  // Having no file for the language is no fault: the path comes back without an error, and the
  // current catalog stays.
  if (!QFileInfo::exists(result.path)) return result;
  std::optional<PoCatalog> catalog = PoCatalog::read(result.path, &result.error);
  if (!catalog) return result;
  // References handed out by reportTranslation stay valid, since the same object takes the new
  // contents.
  currentReportTranslation() = std::move(*catalog);
  result.loaded = true;
  return result;
}

ReportTranslationResult TranslateLazReport(const QString& lang) {
  const QStringList arguments = QCoreApplication::arguments();
  // Drops the program's own name, which comes first.
  return TranslateLazReport(lang, arguments.mid(1));
}

const PoCatalog& reportTranslation() { return currentReportTranslation(); }

}  // namespace shell
