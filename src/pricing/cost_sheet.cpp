/*
 * Turns the materials and work grids into cost lines, prices them and stores them in TCALC.
 * Filling runs from TDDPRICHOD into the grid through openCostSheet(); writing runs from the grids
 * through linesOf(), which both the price and the insert rely on, so they use the same rows.
 * Deleting only sets FUD to 1, and the reading queries here skip such rows. The database functions
 * let shell::DbError through, except writeCostSheet(), which reports it to the user.
 */
#include "pricing/cost_sheet.h"

#include "shell/db_error.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"

namespace stock {

namespace {

const QString kNoProduct = QStringLiteral("Не выбран товар для калькуляции. Калькуляция не записана.");

// One filled grid row after parsing; quantity stays zero for work.
struct CostLine {
  QString kind;  // "material" or "rabota"
  QString name;
  shell::Currency amount;
  shell::Currency quantity;
};

// Accepts a decimal comma, so "12,50" is read as 12.50. On failure the refusal names the row, as
// one message has to point into two grids.
std::optional<shell::Currency> amountOf(const QString& text, const QString& name, QString* refusal) {
  QString reason;
  QString typed = text.trimmed();
  typed.replace(u',', u'.');
  const std::optional<shell::Currency> value = shell::readAmount(typed, shell::AmountRule::NotNegative, &reason);
  if (!value && refusal) *refusal = QStringLiteral("«") + name + QStringLiteral("»: ") + reason;
  return value;
}

// Stops at the first bad row and returns nothing, so callers get either every filled row or none.
// A row with a blank name or second column is skipped before parsing, and a wrong amount in it
// goes unreported.
std::optional<std::vector<CostLine>> linesOf(const CostSheetGrids& grids, QString* refusal) {
  std::vector<CostLine> lines;
  for (const auto& row : grids.materials) {
    if (row[0].trimmed().isEmpty() || row[1].trimmed().isEmpty()) continue;
    const std::optional<shell::Currency> amount = amountOf(row[2], row[0].trimmed(), refusal);
    QString quantityText = row[1].trimmed();
    quantityText.replace(u',', u'.');
    const std::optional<shell::Currency> quantity = shell::Currency::parse(quantityText);
    // The amount is checked first: amountOf() has already set its refusal, and the quantity
    // message would overwrite it.
    if (!amount) return std::nullopt;
    if (!quantity) {
      if (refusal) *refusal = QStringLiteral("«") + row[0].trimmed() + QStringLiteral("»: количество не число");
      return std::nullopt;
    }
    lines.push_back({QStringLiteral("material"), row[0].trimmed(), *amount, *quantity});
  }
  for (const auto& row : grids.work) {
    if (row[0].trimmed().isEmpty() || row[1].trimmed().isEmpty()) continue;
    const std::optional<shell::Currency> amount = amountOf(row[1], row[0].trimmed(), refusal);
    if (!amount) return std::nullopt;
    lines.push_back({QStringLiteral("rabota"), row[0].trimmed(), *amount, shell::Currency()});
  }
  return lines;
}

}  // namespace

std::optional<CostSheetProduct> costSheetProduct(shell::Db& db, int fid) {
  QSqlQuery query = db.exec(QStringLiteral("select FID, FDATAV from TNOMENKL where FID = ?"), {fid});
  if (!shell::Db::next(query)) return std::nullopt;
  return CostSheetProduct{query.value(0).toInt(), query.value(1).toString().trimmed()};
}

std::vector<StoredCostLine> storedCostLines(shell::Db& db, int product) {
  QSqlQuery query =
      db.exec(QStringLiteral("select FZATR, FSUMZATR, FDESCR from TCALC where FUD <> 1 and FTOVAR = ? order by FID"),
              {product});
  std::vector<StoredCostLine> lines;
  while (shell::Db::next(query)) {
    const QString kind = query.value(2).toString().trimmed();
    lines.push_back({query.value(0).toString().trimmed(), shell::Currency::fromVariant(query.value(1)).toString(),
                     kind == QLatin1String("material") ? QStringLiteral("M")
                     : kind == QLatin1String("rabota") ? QStringLiteral("R")
                                                       : QStringLiteral("O")});
  }
  return lines;
}

int openCostSheet(shell::Db& db, const CostSheetProduct& product, const CostSheetOptions& options,
                  CostSheetGrids& grids) {
  // Emptied before the query runs, so after a DbError the grid is blank and does not show the
  // previous product's lines.
  grids.clearMaterials();
  // A column name cannot be bound as a parameter, so it is put into the text from these three
  // literals. Wholesale wins when both options are set.
  const char* sum = options.wholesale ? "FSUMOS" : options.retail ? "FSUMRS" : "FSUMZS";
  QSqlQuery query = db.exec(
      QStringLiteral("select FDESCR, FKOL, %1 from TDDPRICHOD where FNUMDOC = ? order by FID").arg(QLatin1String(sum)),
      {product.assembly.trimmed()});
  int row = 0;
  int over = 0;
  while (shell::Db::next(query)) {
    // Reading goes on past the last grid row just to count: 55 lines fill 52 rows and return 3.
    if (row >= kMaterialRows) {
      ++over;
      continue;
    }
    grids.materials[static_cast<std::size_t>(row)] = {query.value(0).toString().trimmed(),
                                                      shell::Currency::fromVariant(query.value(1)).toString(),
                                                      shell::Currency::fromVariant(query.value(2)).toString()};
    ++row;
  }
  return over;
}

std::optional<shell::Currency> costSheetPrice(const CostSheetGrids& grids, const CostSheetOptions& options,
                                              QString* refusal) {
  const std::optional<std::vector<CostLine>> lines = linesOf(grids, refusal);
  if (!lines) return std::nullopt;
  shell::Currency total;
  // Amounts are added as they stand and not multiplied by quantity, because each is already the
  // sum for its row.
  for (const CostLine& line : *lines) total += line.amount;
  // With markup 30 a total of 250 gains 250 * 30 / 100 = 75 and becomes 325.
  if (!options.retail)
    total = total + total.multiplied(shell::Currency::fromInt(options.markup)).divided(shell::Currency::fromInt(100));
  // Halves go to the even number: a total of 5 with markup 30 is 6.5 and gives 6, while 15 gives
  // 19.5 and then 20.
  const shell::Currency price = total.rounded(0, shell::Rounding::HalfEven);
  if (!price.withinLimit()) {
    if (refusal) *refusal = QStringLiteral("Цена больше допустимой");
    return std::nullopt;
  }
  return price;
}

int deleteCostSheet(shell::Db& db, int product) {
  // Counted before the update, since afterwards no row of the product would match FUD <> 1.
  const int lines =
      db.scalar(QStringLiteral("select count(*) from TCALC where FUD <> 1 and FTOVAR = ?"), {product}).toInt();
  db.exec(QStringLiteral("update TCALC set FUD = 1 where FTOVAR = ?"), {product});
  return lines;
}

CostSheetResult writeCostSheet(const sale::SaleContext& context, const std::optional<CostSheetProduct>& product,
                               const CostSheetGrids& grids, const CostSheetOptions& options) {
  CostSheetResult result;
  if (!product || product->id <= 0) {
    context.tell(kNoProduct);
    return result;
  }
  QString refusal;
  const std::optional<std::vector<CostLine>> lines = linesOf(grids, &refusal);
  // When linesOf() has failed, the price is not tried and refusal keeps its reason. Both steps
  // finish before the question, so bad input never reaches the database.
  const std::optional<shell::Currency> price = lines ? costSheetPrice(grids, options, &refusal) : std::nullopt;
  if (!price) {
    context.tell(refusal + QStringLiteral(". Калькуляция не записана."));
    return result;
  }
  // Asked before the unit is opened, so the unit is not held while the user decides.
  const bool replace = context.question({QStringLiteral("Удаление калькуляции "), QStringLiteral("Вы уверены?"), true});
  shell::Db& db = context.db();
  try {
    shell::PostingUnit unit(db);
    if (replace) result.oldLines = deleteCostSheet(db, product->id);
    const QDate today = QDate::currentDate();
    for (const CostLine& line : *lines) {
      // FUD is written as 0 explicitly: in SQL a null fails FUD <> 1, and the line would be
      // missing from every sheet. Names are cut to 420 characters.
      db.execPrepared(
          QStringLiteral("insert into TCALC (FID, FTOVAR, FDESCR, FZATR, FSUMZATR, FDATE, FKOLVO, FUD) "
                         "values (gen_id(GEN_TCALC_ID, 1), ?, ?, ?, ?, ?, ?, 0)"),
          {product->id, line.kind, line.name.left(420), line.amount.toVariant(), today, line.quantity.toVariant()});
    }
    // Belongs to the same unit as the lines, so the product's price and its sheet change together.
    db.exec(QStringLiteral("update TNOMENKL set FCENAR = ? where FID = ?"), {price->toVariant(), product->id});
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  } catch (const shell::DbError& error) {
    result.status = CostSheetStatus::Failed;
    // deleteCostSheet() may have set the count before a later statement failed; that deletion is
    // not kept, so none is reported.
    result.oldLines = 0;
    context.tell(QStringLiteral("Калькуляция не записана: ") + error.text());
    return result;
  }
  result.status = CostSheetStatus::Written;
  result.price = *price;
  context.tell(QStringLiteral("Ok"));
  return result;
}

}  // namespace stock
