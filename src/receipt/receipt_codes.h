// What a code typed or scanned into the receipt's entry line stands for: an article, a group, a goods key or a barcode.
#pragma once

#include "catalog/goods_record.h"
#include "receipt/receipt_context.h"
#include "sale/line_adding.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace receipt {

// code_buffer's rule: the scanner prefix "!" and a capital Latin "M" are
// not collected; every other character is.
bool collectsCodeCharacter(QChar character);

// Longest code the entry line looks up; a longer text is no code of this
// catalogue and adds nothing.
inline constexpr int kLongestCode = 64;

// extraBarcodeGoods: the live goods an extra barcode's TSHKOD.FKOD names.
// The column holds the goods key in some stores and the goods code in
// others, so it is read as the key first, else as the code. Throws shell::DbError.
QStringList extraBarcodeGoods(shell::Db& db, const QString& fkod);

enum class CodeRoute {
  Empty,    // Enter on nothing: the quantity editor takes the focus
  Group,    // "/N": the goods picker on group N
  Goods,    // one goods key to add
  Choose,   // several goods share the barcode: the chooser lists them
  Refused,  // told to the operator; nothing added
};

struct CodeLookup {
  CodeRoute route = CodeRoute::Refused;
  QStringList goods;  // FID texts: one for Goods, several for Choose
  int group = 0;      // for Group
  // Goods found by their main barcode come with their row, read in the same
  // statement: the line needs no second trip to the database.
  std::optional<catalog::GoodsRecord> row;
};

// The code dispatch of the entry line: with `article` the code is a
// manufacturer's article (FSHKOD2); under 6 characters "/N" is a group and
// anything else a goods key; 6 or more a barcode (SHTRICH_V: the extra
// barcodes first, 13/49 when one is there twice; else the main barcode of
// goods not deleted). Unknown codes, an unknown article and a short key that
// is no number give 13/45, a barcode of no goods 13/37; every look-up binds
// the code. Throws shell::DbError.
CodeLookup lookupCode(const ReceiptContext& context, const QString& code, bool article);

// The rows the same-barcode chooser lists for goods `keys`, with their stock
// in `warehouse`. Throws shell::DbError.
std::vector<sale::StockCandidate> choiceRows(shell::Db& db, const QStringList& keys, int warehouse);

}  // namespace receipt
