#include "admin/database_list.h"

#include "shell/ini_file.h"
#include "shell/program_folder.h"

namespace admin {

QString DatabaseList::path() { return shell::programFolder() + kFileName; }

QStringList DatabaseList::names(const QString& path) {
  shell::IniFile ini;
  ini.load(path);
  QStringList names;
  for (int entry = 0; entry < kEntries; ++entry)
    names << ini.value(QString::number(entry), QStringLiteral("BDN")).value_or(kMissingName);
  return names;
}

}  // namespace admin
