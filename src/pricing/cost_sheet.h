// The assembly's cost sheet (TCALC): materials from the product's assembly lines, work lines, and the retail price.
#pragma once

#include "sale/sale_context.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace stock {

inline constexpr int kMaterialRows = 52;  // sg3
inline constexpr int kWorkRows = 22;      // sg4

// The two grids of the tab: materials (name, quantity, amount) and work
// (name, cost), texts as shown.
struct CostSheetGrids {
  std::vector<std::array<QString, 3>> materials = std::vector<std::array<QString, 3>>(kMaterialRows);
  std::vector<std::array<QString, 2>> work = std::vector<std::array<QString, 2>>(kWorkRows);

  void clearMaterials() { materials.assign(kMaterialRows, {}); }
};

// How the materials are costed.
struct CostSheetOptions {
  bool retail = false;     // CheckBox3 "в рознице": retail sums, no markup
  bool wholesale = false;  // ChBx_opt "опт": wholesale sums (before "в рознице")
  int markup = 30;         // SpinEdit2, percent
};

// A product of the list: its key and the assembly document number kept in FDATAV.
struct CostSheetProduct {
  int id = 0;
  QString assembly;
};

// The product of the list's row `fid`; none when the row is gone. Throws shell::DbError.
std::optional<CostSheetProduct> costSheetProduct(shell::Db& db, int fid);

// A current line of a product's stored sheet as its grid shows it: the
// kind drawn as "M" (material), "R" (work) or "O".
struct StoredCostLine {
  QString name;
  QString amount;
  QString kind;
};
// The product's current lines in the order they were written. Throws shell::DbError.
std::vector<StoredCostLine> storedCostLines(shell::Db& db, int product);

// "Открыть калькуляцию": the materials grid emptied and filled from the
// product's assembly lines, 52 at most; returns how many lines did not fit
// (each one "До 52 позиций"). Throws shell::DbError.
int openCostSheet(shell::Db& db, const CostSheetProduct& product, const CostSheetOptions& options,
                  CostSheetGrids& grids);

// The retail price the grids give: materials and work whose name and second
// column are filled, the markup added unless "в рознице", rounded to a whole
// number with halves to the even one. None, with `refusal`, for an amount
// that is no number.
std::optional<shell::Currency> costSheetPrice(const CostSheetGrids& grids, const CostSheetOptions& options,
                                              QString* refusal = nullptr);

enum class CostSheetStatus { Written, Refused, Failed };

struct CostSheetResult {
  CostSheetStatus status = CostSheetStatus::Refused;
  shell::Currency price;
  int oldLines = 0;  // current lines marked deleted
};

// "Записать калькуляцию в БД": asks "Вы уверены?" (declined: the old lines
// stay current and the new ones join them), then in one unit marks the old
// sheet deleted, writes the lines and sets FCENAR; committed retaining and
// "Ok". Without a product, or with an amount that is no number, it says so
// and writes nothing; a refused statement takes the unit back.
CostSheetResult writeCostSheet(const sale::SaleContext& context, const std::optional<CostSheetProduct>& product,
                               const CostSheetGrids& grids, const CostSheetOptions& options);

// "Удалить калькуляцию товара" after its question: the product's current
// lines marked deleted; their count. Throws shell::DbError.
int deleteCostSheet(shell::Db& db, int product);

}  // namespace stock
