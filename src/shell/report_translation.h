// The report texts translated from a gettext PO file chosen by the language and the command line.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace shell {

// The translations of a gettext PO file: msgid -> msgstr. Fuzzy entries,
// untranslated entries (empty msgstr) and the header are left out; with
// several contexts for one text the first translation wins.
class PoCatalog {
 public:
  // The translation, or the text itself when there is none.
  QString translate(const QString& text) const;
  bool contains(const QString& text) const { return translations_.contains(text); }
  int size() const { return static_cast<int>(translations_.size()); }
  bool isEmpty() const { return translations_.isEmpty(); }

  // Reads a whole PO file. On a damaged file nothing comes back and *error
  // names the file and the line.
  static std::optional<PoCatalog> read(const QString& path, QString* error = nullptr);
  static std::optional<PoCatalog> parse(const QByteArray& bytes, const QString& fileName, QString* error = nullptr);

 private:
  QHash<QString, QString> translations_;
};

// The language code the report engine's texts are taken in: `lang`, unless
// the command line holds "--LANG", "-l" or "--lang" (exactly so spelled)
// followed by a code; the last such switch wins, a switch without a code
// after it is ignored, and an empty code means "ru". `arguments` is the
// command line after the program name.
QString reportLanguageCode(const QString& lang, const QStringList& arguments);
// programFolder() + "lr_const.<code>.po"
QString reportTranslationPath(const QString& code);

struct ReportTranslationResult {
  QString path;         // the file looked for; empty when the code was refused
  bool loaded = false;  // the file was read and its texts are in use
  QString error;        // a damaged file or a refused code, for the event log
};

// Reads the report engine's translation named by the code and the command
// line into the program's report texts. A missing file changes nothing and
// reports nothing; a damaged file changes nothing and says why.
ReportTranslationResult TranslateLazReport(const QString& lang, const QStringList& arguments);
// The same with the program's own command line.
ReportTranslationResult TranslateLazReport(const QString& lang);

// The program's report texts, for the report layer.
const PoCatalog& reportTranslation();
inline QString reportText(const QString& text) { return reportTranslation().translate(text); }

}  // namespace shell
