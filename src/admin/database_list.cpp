#include "admin/database_list.h"

#include "shell/ini_file.h"
#include "shell/program_folder.h"

namespace admin {

DatabaseEntry DatabaseEntry::defaults() {
  return {QStringLiteral("c:\\derado7re_srv\\derado7re.fdb"),
          QStringLiteral("127.0.0.1"),
          QStringLiteral("Local"),
          QStringLiteral("1"),
          QStringLiteral("2"),
          QStringLiteral("1"),
          QStringLiteral("2")};
}

QString DatabaseList::path() { return shell::programFolder() + kFileName; }

QStringList DatabaseList::names(const QString& path) {
  shell::IniFile ini;
  ini.load(path);
  QStringList names;
  for (int entry = 0; entry < kEntries; ++entry)
    names << ini.value(QString::number(entry), QStringLiteral("BDN")).value_or(kMissingName);
  return names;
}

DatabaseEntry DatabaseList::entry(int position, const QString& path) {
  shell::IniFile ini;
  ini.load(path);
  const QString section = QString::number(position);
  DatabaseEntry entry = DatabaseEntry::defaults();
  auto read = [&](const char* key, QString& field) {
    field = ini.value(section, QString::fromLatin1(key)).value_or(field);
  };
  read("DataBaseNameL", entry.DataBaseNameL);
  read("HostName", entry.HostName);
  read("BDN", entry.BDN);
  read("firm1", entry.firm1);
  read("firm2", entry.firm2);
  read("sklad", entry.sklad);
  read("sklad2", entry.sklad2);
  return entry;
}

bool DatabaseList::write(int position, const DatabaseEntry& entry, const QString& path, QString* error) {
  shell::IniFile ini;
  // A file that is there but cannot be read would be replaced by this one
  // entry: the other entries are kept by refusing.
  if (ini.load(path) == shell::IniFile::LoadStatus::Unreadable) {
    if (error) *error = QStringLiteral("Не удалось прочитать файл %1").arg(path);
    return false;
  }
  const QString section = QString::number(position);
  ini.setValue(section, QStringLiteral("DataBaseNameL"), entry.DataBaseNameL);
  ini.setValue(section, QStringLiteral("HostName"), entry.HostName);
  ini.setValue(section, QStringLiteral("BDN"), entry.BDN);
  ini.setValue(section, QStringLiteral("firm1"), entry.firm1);
  ini.setValue(section, QStringLiteral("firm2"), entry.firm2);
  ini.setValue(section, QStringLiteral("sklad"), entry.sklad);
  ini.setValue(section, QStringLiteral("sklad2"), entry.sklad2);
  return ini.save(path, error);
}

}  // namespace admin
