// Packing labels: the rows of TFASOVKA that the desks read back as packed portions, written and deleted.
#pragma once

#include "shell/currency.h"

#include <QString>
#include <optional>

namespace shell {
class Db;
}

namespace stock {

// The goods item a label is made for (a row of TNOMENKL).
struct PackingGoods {
  int fid = 0;
  QString code;     // FKOD, trimmed
  QString name;     // FDESCR, trimmed
  QString unit;     // FIZM, trimmed
  QString barcode;  // FSHKOD, trimmed
  shell::Currency price;
};
std::optional<PackingGoods> readPackingGoods(shell::Db& db, int fid);

// What was written: the new key and barcode, or the refusal (nothing written).
struct LabelOutcome {
  qint64 fid = 0;
  QString barcode;
  shell::Currency sum;
  QString refusal;
  bool ok() const { return refusal.isEmpty(); }
};

struct WeightLabelRequest {
  QString prefix = QStringLiteral("98");  // fas2
  QString gramsText;                      // the weight field as typed
  int decimals = 2;                       // of the sum
  bool container = false;                 // a container label: weight only, no goods
};

// A weight label (or a container label) in one committed unit.
LabelOutcome writeWeightLabel(shell::Db& db, const PackingGoods& goods, const WeightLabelRequest& request);
// A piece label: the goods item's own barcode for reprinting, one unit.
LabelOutcome writePieceLabel(shell::Db& db, const PackingGoods& goods);

// Each a committed unit of its own.
void deletePackedLabel(shell::Db& db, qint64 fid);
void deleteAllPackedLabels(shell::Db& db);

// The name a label shows: "_" stand for blanks in goods names.
QString labelName(const QString& goodsName);

}  // namespace stock
