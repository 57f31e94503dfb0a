// DatabaseList: the display names of the database list file "Derado7RE_bases.ini" in the program folder.
#pragma once

#include <QString>
#include <QStringList>

namespace admin {

// The list file of the databases the settings window switches between: one
// section per entry, "0" to "8", its display name under the key "BDN".
class DatabaseList {
 public:
  static constexpr int kEntries = 9;
  static inline const QString kFileName = QStringLiteral("Derado7RE_bases.ini");
  static inline const QString kMissingName = QStringLiteral("dbn");

  // The file in the program folder.
  static QString path();
  // The nine display names; an entry the file lacks (or a file that is
  // missing or cannot be read) reads "dbn".
  static QStringList names(const QString& path = DatabaseList::path());
};

}  // namespace admin
