// DatabaseList: the database list file "Derado7RE_bases.ini" in the program folder, its names and entries.
#pragma once

#include <QString>
#include <QStringList>

namespace admin {

// One entry of the list: where the database lies and which firms and
// warehouses the workplace uses with it.
struct DatabaseEntry {
  QString DataBaseNameL;
  QString HostName;
  QString BDN;
  QString firm1;
  QString firm2;
  QString sklad;
  QString sklad2;

  // What an entry never written reads as.
  static DatabaseEntry defaults();
  bool operator==(const DatabaseEntry&) const = default;
};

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
  // The entry at `position`; each key the section lacks has its default.
  static DatabaseEntry entry(int position, const QString& path = DatabaseList::path());
  // Writes the entry into section `position`, the other sections and lines
  // kept. False with a message naming the file when it cannot be read or
  // written; the old file then stays as it was.
  static bool write(int position, const DatabaseEntry& entry, const QString& path = DatabaseList::path(),
                    QString* error = nullptr);
};

}  // namespace admin
