/*
 * Checks a wholesale document and stores it as TDDRASCHOD lines plus one unposted TJOPT row.
 * Save_Raschod_opt sets the order: state checks, documentProblem, Itogo, then one posting unit in
 * which the version stored before is marked deleted and writeWholesaleDocument inserts the new
 * one. The writer relies on figures that have already passed the check and does not commit by
 * itself. The document object carries the outcome: its key and saved flag change only after the
 * commit, while refusals and failures add to post_errors.
 */
#include "wholesale/wholesale_saving.h"

#include "catalog/goods_list_query.h"
#include "shell/db.h"
#include "shell/posting_unit.h"
#include "wholesale/wholesale_totals.h"

#include <stdexcept>

namespace wholesale {

namespace {

// Carries a refusal found inside the open posting unit out past the commit, so nothing of that
// unit is stored. The QString is kept beside what() so that the message reaches the user without
// conversion back from std::string.
class Refused : public std::runtime_error {
 public:
  explicit Refused(const QString& text) : std::runtime_error(text.toStdString()), text(text) {}
  QString text;
};

// Rounding comes before the division by the scale, because the cast alone would cut the fraction:
// 2.7 has to give 3, not 2.
int wholeNumber(Currency value) { return static_cast<int>(value.rounded(0).units() / Currency::kScale); }

// A figure of line `row`: none and the reason when it is no number.
std::optional<Currency> figure(const WholesaleDocument& document, int row, int column) {
  const QString text = document.cell(row, column).trimmed();
  // A blank cell counts as zero, not as a bad number, and the caller decides what zero means: a
  // blank quantity or wholesale price is refused, a blank retail or purchase price passes.
  if (text.isEmpty()) return Currency();
  return Currency::parse(text);
}

QString lineText(int row, const QString& what) { return QStringLiteral("Строка %1: %2").arg(row).arg(what); }

}  // namespace

QString zeroQuantityText(const sale::SaleContext& context, const WholesaleDocument& document, int row) {
  return lineText(row, context.mess(3, 42)) + QStringLiteral(" (товар ") + document.cell(row, ColGoods).trimmed() +
         QStringLiteral(" «") + document.cell(row, ColName).trimmed() + QStringLiteral("»)");
}

// Stops at the first problem found. `line` follows the loop, so each early return inside it
// already names the row being checked. A document without lines yields no problem here;
// Save_Raschod_opt turns it away beforehand.
QString documentProblem(const sale::SaleContext& context, const WholesaleDocument& document, int* line) {
  // The same clamp as in OnCalcDS, so the products are tested with the number of decimals the line
  // sums are rounded to.
  const int k = std::clamp(document.SpinEdit1, 0, 4);
  Currency total;
  for (int row = 1; row < document.rowCount(); ++row) {
    if (line) *line = row;
    const QString goods = document.cell(row, ColGoods).trimmed();
    // The length is tested as well as the form, since the key is also written as text to FKOD,
    // which holds 20 characters.
    if (!catalog::parseGoodsKey(goods) || goods.size() > opt_width::FKOD)
      return lineText(row, QStringLiteral("код товара «%1» не является кодом").arg(goods));
    const QString quantityText = document.cell(row, ColQuantity).trimmed();
    const std::optional<Currency> q = figure(document, row, ColQuantity);
    if (!q) return lineText(row, QStringLiteral("количество «%1» не число").arg(quantityText));
    if (q->isZero()) return zeroQuantityText(context, document, row);
    if (*q < Currency())
      return lineText(row, QStringLiteral("отрицательное количество (возврат задаётся видом документа)"));
    const std::optional<Currency> p = figure(document, row, ColPrice);
    if (!p) return lineText(row, QStringLiteral("цена «%1» не число").arg(document.cell(row, ColPrice).trimmed()));
    if (p->isZero()) return lineText(row, QStringLiteral("нулевая оптовая цена"));
    if (*p < Currency()) return lineText(row, QStringLiteral("отрицательная цена"));
    for (const int column : {ColRetailPrice, ColCost}) {
      const std::optional<Currency> price = figure(document, row, column);
      if (!price || *price < Currency())
        return lineText(row,
                        QStringLiteral("цена «%1» в колонке «%2» не допускается")
                            .arg(document.cell(row, column).trimmed(), WholesaleDocument::columnTitles().at(column)));
      // The retail and purchase sums are stored too, so their products must fit just as the
      // wholesale one does.
      if (!q->checkedProduct(*price, k)) return lineText(row, QStringLiteral("сумма больше допустимой"));
    }
    const std::optional<Currency> sum = q->checkedProduct(*p, k);
    if (!q->withinLimit() || !p->withinLimit() || !sum) return lineText(row, QStringLiteral("сумма больше допустимой"));
    // The total is tested after each line because sums that fit one by one can still exceed the
    // limit together. No single line is at fault then, so `line` goes to 0.
    const std::optional<Currency> next = total.checkedSum(*sum);
    if (!next || !next->withinLimit()) {
      if (line) *line = 0;
      return QStringLiteral("Сумма документа больше допустимой");
    }
    total = *next;
  }
  // After the loop `line` still holds the last row checked, and 0 is what tells the caller that no
  // line was refused.
  if (line) *line = 0;
  return {};
}

// The date is checked before any key is drawn or row inserted. A blank date is no error: the
// journal row then takes the server's current_date.
qint64 writeWholesaleDocument(shell::Db& db, const WholesaleDocument& document, int firmId) {
  QVariant typedDate;
  if (!document.e_date.trimmed().isEmpty()) {
    typedDate = shell::sqlDate(document.e_date);
    if (typedDate.isNull()) throw Refused(QStringLiteral("Неверная дата документа: ") + document.e_date);
  }
  const qint64 key = db.idCounter(QStringLiteral("GEN_TJOPT_ID"));
  const QString number = QString::number(key);
  // Lines are tied to their journal row by the negated number: key 12345 gives FNUMDOC "12345" in
  // TJOPT and "-12345" in TDDRASCHOD. The minus uses one of the 9 characters, so 99999999 still
  // fits and 100000000 is refused.
  const QString lineNumber = u'-' + number;
  if (lineNumber.size() > opt_width::FNUMDOC)
    throw Refused(QStringLiteral("Номер документа ") + number + QStringLiteral(" слишком длинный"));

  // FSHKOD and FSKIDKAD are literals, so the 18 columns take 16 bound values. Their order below
  // must follow the column list, including cost sum before retail sum and pack count before line
  // number.
  const QString lineSql = QStringLiteral(
      "insert into TDDRASCHOD (FID, FNUMDOC, FSHKOD, FTOVAR, FKOD, FDESCR, FKOL, FIZM, FKOLUP, FCENAR, FCENAZ, "
      "FSUMZS, FSUMRS, FUP, FNS, FSKIDKAD, FSUMOS, FCENAO) values (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, "
      "?)");
  Currency total;
  for (int row = 1; row < document.rowCount(); ++row) {
    const QString goods = document.cell(row, ColGoods).trimmed();
    const qint64 lineKey = db.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID"));
    // The goods key goes in twice, as a number in FTOVAR and as typed text in FKOD. Name and unit
    // are cut to their column widths instead of being refused.
    db.execPrepared(
        lineSql,
        {lineKey, lineNumber, catalog::parseGoodsKey(goods).value_or(0), goods,
         document.cell(row, ColName).trimmed().left(opt_width::FDESCR), document.amount(row, ColQuantity).toVariant(),
         document.cell(row, ColUnit).left(opt_width::FIZM), document.amount(row, ColPackSize).toVariant(),
         document.amount(row, ColRetailPrice).toVariant(), document.amount(row, ColCost).toVariant(),
         document.amount(row, ColCostSum).toVariant(), document.amount(row, ColRetailSum).toVariant(),
         wholeNumber(document.amount(row, ColPacks)), wholeNumber(document.amount(row, ColNumber)),
         document.amount(row, ColSum).toVariant(), document.amount(row, ColPrice).toVariant()});
    // Summed from the same cells that were just written to FSUMOS, so FSUMO agrees with the stored
    // lines.
    total += document.amount(row, ColSum);
  }

  // Placeholders are filled by position. A typed date must be appended right after the total,
  // because %1 stands fourth in the statement; with current_date there is no placeholder and no
  // value.
  QVariantList values = {key, number, total.toVariant()};
  QString dateValue = QStringLiteral("current_date");
  if (typedDate.isValid()) {
    dateValue = QStringLiteral("?");
    values << typedDate;
  }
  values << document.clientId.value_or(0) << document.warehouseKey().toInt() << firmId
         << document.e_osn.left(opt_width::FOSN) << document.e_prodav.left(opt_width::FAVTOR)
         << (document.isReturn() ? 1 : 0);
  // The row starts with FREG1 0, which is what the replacement update in Save_Raschod_opt looks
  // for. FREG2 is 1 for a return and 0 otherwise.
  db.exec(QStringLiteral("insert into TJOPT (FID, FNUMDOC, FSUMO, FDATE, FTIME, FREG1, FCODEDOC, FPCN, FUD, FCLIENT, "
                         "FSKLAD, FFIRM, FOSN, FAVTOR, FREG2, FREG3) values (?, ?, ?, %1, current_time, 0, 1, ' ', 0, "
                         "?, ?, ?, ?, ?, ?, 0)")
              .arg(dateValue),
          values);
  return key;
}

SaveStatus Save_Raschod_opt(const sale::SaleContext& context, WholesaleDocument& document) {
  // Each reason is appended as " text;", so post_errors gathers the reasons of successive
  // attempts.
  const auto refuse = [&](const QString& text) {
    context.tell(text);
    document.post_errors += u' ' + text + u';';
    return SaveStatus::Refused;
  };
  if (document.opt_posted) return refuse(context.mess(3, 17));
  if (document.isEmpty()) return refuse(context.mess(3, 35));
  int badLine = 0;
  if (const QString problem = documentProblem(context, document, &badLine); !problem.isEmpty()) {
    // Only a refused line moves the selection; a refused document total reports 0 and leaves the
    // current row where it was.
    if (badLine > 0) document.currentRow = badLine;
    return refuse(problem);
  }
  if (!document.clientId) return refuse(context.mess(3, 16));
  bool warehouseOk = false;
  // Only the flag matters here. The writer converts the key again without looking at failure, and
  // a key that is no number would be stored as 0.
  document.warehouseKey().toInt(&warehouseOk);
  if (!warehouseOk) return refuse(QStringLiteral("Не задан склад документа"));
  // Renumbers the lines before they are written, since the number column goes to FNS.
  Itogo(document);

  shell::Db& db = context.db();
  try {
    // The document knows its firm by code (FOBJECT), while FFIRM takes the FID, so the code is
    // resolved before the unit is opened.
    const QVariant firm =
        db.scalarPrepared(QStringLiteral("select FID from TFIRM where FOBJECT = ?"), {document.firmCode()});
    if (!firm.isValid() || firm.isNull())
      return refuse(QStringLiteral("Своя фирма «") + document.firmCode() + QStringLiteral("» не найдена"));

    shell::PostingUnit unit(db);
    // The document written before (deferred, or its posting failed) gives
    // way to this one in the same unit, while it is still unposted.
    if (const qint64 replaced = document.replacedKey()) {
      // Test and mark are one statement: the row changes only while it is unposted and undeleted.
      // Zero affected rows means the state changed elsewhere, and the throw keeps the new version
      // from being stored beside it.
      const int marked =
          db.exec(QStringLiteral("update TJOPT set FUD = 1 where FID = ? and FREG1 = 0 and FUD = 0"), {replaced})
              .numRowsAffected();
      if (marked == 0)
        throw Refused(QStringLiteral("Документ № %1 уже проведён или удалён на другом рабочем месте; "
                                     "повторно он не сохраняется.")
                          .arg(replaced));
    }
    const qint64 key = writeWholesaleDocument(db, document, firm.toInt());
    // A full commit, as the sale's save: the posting then begins a
    // transaction of its own that sees every desk's work.
    unit.commit();
    // Set only after the commit, so a failed save leaves the document with the key it had.
    document.opt_doc_id = key;
    document.opt_saved = true;
    return SaveStatus::Saved;
  } catch (const Refused& refused) {
    return refuse(refused.text);
  } catch (const shell::DbError&) {
    context.tell(QStringLiteral("error save opt"));
    document.post_errors += u' ' + context.mess(44, 2) + u';';
    return SaveStatus::Failed;
  }
}

SaveStatus deferDocument(const sale::SaleContext& context, WholesaleDocument& document) {
  // The save reaches its own Itogo only after its checks, so this call keeps line numbers and
  // totals current for a refused document too.
  Itogo(document);
  const SaveStatus status = Save_Raschod_opt(context, document);
  if (!document.opt_posted) context.tell(context.mess(3, 14));
  return status;
}

}  // namespace wholesale
