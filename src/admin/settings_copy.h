// The copy of the main INI file in the table TINICL: the line coding, the copy and the write-back.
#pragma once

#include "shell/db.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace admin {

// A line stored as the decimal code of each byte followed by ";": "abc" is
// "97;98;99;", an empty line an empty text.
QString encodeSettingsLine(const QByteArray& line);
// The line back: each number taken modulo 256, text after the last ";"
// dropped. Nothing when a piece between ";" is no number.
std::optional<QByteArray> decodeSettingsLine(const QString& stored);

struct SettingsCopyResult {
  bool ok = false;
  QString error;  // names the file, the line or the row at fault
};

// The table's column holds this many characters.
inline constexpr int kSettingsLineColumn = 8000;

// The main INI file at `iniPath` into TINICL, one row per line (the table
// created when missing). The rows are replaced in one transaction: on any
// failure it is rolled back and the previous copy stays whole.
SettingsCopyResult copySettingsToTable(shell::Db& db, const QString& iniPath);

// The file at `iniPath` written anew from the rows, in the order of their
// numbers, each line ended by CR LF. The file is replaced only when every
// row was decoded and the whole text written; otherwise it stays as it was.
SettingsCopyResult restoreSettingsFromTable(shell::Db& db, const QString& iniPath);

}  // namespace admin
