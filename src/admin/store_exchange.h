// The store exchange's transfer files: purchase ("sp") and sales ("sr") lines of a warehouse and period, written for
// another store.
#pragma once

#include "shell/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace admin {

enum class TransferKind { Purchases, Sales };

// The columns of a line in file order: the 18 of TDDPRICHOD, the 21 of TDDRASCHOD.
const QStringList& transferColumns(TransferKind kind);

// The lines chosen for export, held in memory only: the database is not touched.
struct TransferBuffer {
  TransferKind kind = TransferKind::Purchases;
  std::vector<QVariantList> rows;  // one value per transferColumns(kind)
  int column(const QString& name) const { return static_cast<int>(transferColumns(kind).indexOf(name)); }
  // "Удалить строку": false when there is no such line.
  bool removeRow(int row);
};

// "Выбрать": the lines of every document, whatever its state, whose header
// has a date in [from, to] and the warehouse; in line key order.
TransferBuffer selectTransferLines(shell::Db& db, TransferKind kind, const QDate& from, const QDate& to, int warehouse);

// "<folder>/sp<warehouse>-YYMMDD_YYMMDD_YYMMDD_hh-mm.csv" ("sr" for sales).
QString transferFileName(TransferKind kind, const QString& folder, int warehouse, const QDate& from, const QDate& to,
                         const QDateTime& now);

// One value as the file carries it: trimmed text with ";" written "^" (the
// readers turn it back), integers plain, numbers in their shortest form up to
// 15 significant digits with a decimal comma, never in exponent form.
QString transferValue(const QVariant& value);

// Writes the lines to `path` in Windows-1251, each value followed by ";",
// lines ended by CR LF: first under a temporary name, renamed when whole.
// Empty on success; else the reason (a text Windows-1251 cannot carry names
// its document and line), and no file is left.
QString writeTransferFile(const TransferBuffer& buffer, const QString& path);

// What the readers of these files do with a value: "^" back to ";".
QString transferText(const QString& value);

}  // namespace admin
