// The goods card's rules that need no window: number keys, mark-up and retail
// price, barcode look-ups and the list files of its boxes.
#pragma once

#include "shell/currency.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace shell {
class Db;
}

namespace catalog {

// What a key typed into a number field becomes: nullopt lets it pass as it
// is (digits, space); otherwise the character to enter instead: the
// `separator` for ",", "-", "." and "=", "0" for every other character.
std::optional<QChar> numberKey(QChar typed, QChar separator);

// Retail price from the purchase price text and a mark-up in whole percent.
// Plain: P + m·P/100 to the cent, halves to the even cent. Rounded to the
// rouble: m·P/100 to four places, added to P, to a whole number, halves away
// from zero. nullopt when the mark-up is not a whole number.
std::optional<shell::Currency> retailFromMarkup(const QString& purchase, const QString& markup, bool toRouble,
                                                QChar separator);
// Mark-up in whole percent, (R − P)/P·100, halves to even; nullopt for a
// purchase price of 0.
std::optional<int> markupFromRetail(const QString& retail, const QString& purchase, QChar separator);

// The code of the first other goods item (by key; deleted ones too) whose
// main barcode begins with `prefix`, case-sensitively; empty for none. The
// item `ownFid` itself is no duplicate of its own barcode.
QString goodsCodeWithBarcodePrefix(shell::Db& db, const QString& prefix, int ownFid);
// The trimmed code of the goods item that carries `barcode` among the extra
// barcodes; empty for none.
QString extraBarcodeOwner(shell::Db& db, const QString& barcode);

// A list file of the program folder ("units_all.txt", "country_all.txt"),
// one entry a line, blank lines left out. Read as a hostile file: one that
// cannot be opened, is over 64 KiB, is not text in its encoding, holds an
// entry longer than `maxEntryLength` (the column it feeds) or no entry at
// all is refused whole, with `error` naming it; the box keeps its list.
enum class ListEncoding { Windows1251, Utf8 };
struct ListFile {
  bool present = false;  // the file exists
  QStringList entries;
  QString error;  // refused: the text to show
  bool ok() const { return present && error.isEmpty(); }
};
ListFile readListFile(const QString& path, ListEncoding encoding, int maxEntryLength);

}  // namespace catalog
