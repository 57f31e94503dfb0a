// The look-ups behind a scanned code that the sale and the wholesale document share: client cards, packing labels and
// goods barcodes.
#pragma once

#include "catalog/goods_record.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QString>
#include <optional>

namespace sale {

// The code columns (TNOMENKL, TSHKOD, TFASOVKA, TVIP) hold 180 characters: a
// longer code matches no row, and binding it would only raise the database's
// truncation error.
inline constexpr qsizetype kLongestStoredCode = 180;
inline bool storableCode(const QString& code) { return code.size() <= kLongestStoredCode; }

// The TVIP card whose FSHKOD is the trimmed code; none when there is none.
std::optional<int> findClientCard(shell::Db& db, const QString& code);

// A packing label (TFASOVKA) by its barcode: its goods (0 for a container's
// label) and the packed weight in kilograms.
struct PackingLabel {
  int goods = 0;
  shell::Currency quantity;
};
std::optional<PackingLabel> findPackingLabel(shell::Db& db, const QString& code);

// An extra barcode (TSHKOD) by its code: the FKOD it names, trimmed, and the
// goods key that FKOD reads as (none when it is no key).
struct ExtraBarcode {
  QString code;
  std::optional<int> goods;
};
std::optional<ExtraBarcode> findExtraBarcode(shell::Db& db, const QString& code);

// Goods not deleted whose main barcode is the trimmed code; with
// `excludeBlocked` blocked goods (FDEL 1) are not found either. 0 when none.
int goodsByMainBarcode(shell::Db& db, const QString& code, bool excludeBlocked = false);
// The row of the goods goodsByMainBarcode finds (blocked goods included),
// read whole by the same look-up: a scan reads its goods row once.
std::optional<catalog::GoodsRecord> goodsRowByMainBarcode(shell::Db& db, const QString& code);

}  // namespace sale
