// Goods entry of the repricing list by goods key or barcode, limited to the window's warehouse.
#pragma once

#include "pricing/repricing_document.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QString>
#include <optional>

namespace stock {

struct EntryGoods {
  int id = 0;
  QString name;
  shell::Currency retail;
  shell::Currency purchase;
};

// The goods a code names in `warehouse`: a code of at most five characters
// without "!" is a goods key (live goods with a name); any other is a
// barcode (a leading "!" dropped first), looked up in the catalogue and then
// among the extra barcodes. Throws shell::DbError.
std::optional<EntryGoods> findEntryGoods(shell::Db& db, const QString& code, int warehouse);

// Enter in the code field: the goods found appended as a line with their
// present prices; false when the code names nothing. Throws shell::DbError.
bool enterCode(shell::Db& db, RepricingDocument& document, const QString& fieldText, int warehouse);

}  // namespace stock

namespace stock {

// The window's firm and warehouse as their queries show them.
struct RepricingPlace {
  QString firmCode;  // FOBJECT
  QString firmName;  // FSHORTNAME
  int warehouse = 0;
  QString warehouseName;  // FDESCR
};

// The firm with the code `firmCode` and the warehouse with the key
// `warehouse`; a name stays empty when its row is missing. Throws shell::DbError.
RepricingPlace readRepricingPlace(shell::Db& db, const QString& firmCode, int warehouse);

}  // namespace stock
