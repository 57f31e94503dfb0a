/*
 * Turns purchase rows into ";"-separated text and back, and moves them between receipts and the
 * goods table TNOMENKL. The readers and exporters produce one shape, twelve text cells addressed
 * by PurchaseField, which the writer, the barcode rewrite and the import all take. Parsing keeps
 * cells as text; amounts become numbers when importPurchase checks them. The import keeps a fixed
 * order: check the rows, find or create their goods in one database unit, then refill the receipt,
 * whose lines stay untouched until that unit has committed.
 */
#include "receipt/purchase_csv.h"

#include "catalog/import_file.h"
#include "receipt/receipt_lines.h"
#include "shell/drill_points.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <array>

namespace receipt {

namespace {

// QStringList::value gives an empty string past the end of the list, so a row that was not padded
// can be read here too.
QString trimmedCell(const QStringList& row, int field) { return row.value(field).trimmed(); }

// Cells are added, never removed: a row already at or over the field count comes back unchanged,
// and an empty list becomes twelve blank cells.
QStringList padded(QStringList row) {
  while (row.size() < PurchaseFieldCount) row << QString();
  return row;
}

// Shortest decimal text with the given separator.
QString amountWith(shell::Currency value, QChar separator) {
  QString text = value.toString();
  // Relies on toString writing a point: with "," as the separator, 12.5 becomes "12,5".
  if (separator != u'.') text.replace(u'.', separator);
  return text;
}

QString goodsText(const QVariant& value) { return value.toString().trimmed(); }

// A row's figures, read and checked before anything is written.
struct RowFigures {
  shell::Currency purchase, retail, quantity, packSize, makerPrice;
  // The flags tell a blank cell from a written 0: a maker's price of 0 is stored on an existing
  // item, while a blank one leaves that item's price alone.
  bool purchaseGiven = false, retailGiven = false, makerPriceGiven = false, packSizeGiven = false;
  shell::Currency purchaseSum, retailSum;
};

// The goods a row ends up with: found or made by the goods pass.
struct RowGoods {
  // importPurchase keeps one of these per row, at the row's own index, so the line pass needs no
  // further query.
  qint64 key = 0;
  QString name, unit, series;
  shell::Currency packSize;
};

// findGoods reads these columns by position (0 key, 1 name, 2 unit, 3 pack size, 4 series), so a
// change of order must be made in both places. The trailing blank separates the list from the
// "where" that goodsLookup appends.
const QString kGoodsColumns = QStringLiteral("select FID, FDESCR, FIZM, FKOLUP, FSROK from TNOMENKL ");

// The statement that finds a row's goods in the chosen mode, and its values.
// Empty cells look for what a new item gets in their place, so that the same
// file imported again finds the goods it made the first time.
std::pair<QString, QVariantList> goodsLookup(const QStringList& row, const PurchaseImportOptions& options) {
  const QString name = trimmedCell(row, PfName);
  // The "123" here and the "_" below must stay equal to the defaults in importPurchase's insert,
  // or importing the same file again would add its goods a second time.
  const QString barcode = trimmedCell(row, PfBarcode).isEmpty() ? QStringLiteral("123") : trimmedCell(row, PfBarcode);
  // The farm setting is tested first, so options.match has no effect while it is on.
  if (options.farm)
    return {
        kGoodsColumns +
            QStringLiteral("where UPPER(FDESCR) = UPPER(?) and FSHKOD = ? and UPPER(FSROK) = UPPER(?) order by FID"),
        {name, barcode, trimmedCell(row, PfSeries)}};
  // Compares the name as written, without the UPPER of the other two modes, and passes over items
  // whose FUD is 1.
  if (options.match == GoodsMatch::Name)
    return {kGoodsColumns + QStringLiteral("where FDESCR = ? and FSHKOD = ? and FUD <> 1 order by FID"),
            {name, barcode}};
  // Name and barcode take no part in this mode: article and maker alone decide, so the item found
  // may bear another name than the row.
  const QString article = trimmedCell(row, PfArticle).isEmpty() ? QStringLiteral("_") : trimmedCell(row, PfArticle);
  return {kGoodsColumns + QStringLiteral("where UPPER(FSHKOD2) = UPPER(?) and UPPER(FIZGOT) = UPPER(?) order by FID"),
          {article, trimmedCell(row, PfMaker)}};
}

std::optional<RowGoods> findGoods(shell::Db& db, const QStringList& row, const PurchaseImportOptions& options) {
  const auto [sql, values] = goodsLookup(row, options);
  shell::PreparedQuery q = db.execPrepared(sql, values);
  // When several goods match, the one with the lowest FID is taken, since all three statements
  // sort by it.
  if (!q.next()) return std::nullopt;
  return RowGoods{q.value(0).toLongLong(), goodsText(q.value(1)), goodsText(q.value(2)), goodsText(q.value(4)),
                  shell::Currency::fromVariant(q.value(3))};
}

// The text of a cell a new goods item stores: `fallback` for a blank cell.
QString orDefault(const QString& text, const QString& fallback) { return text.trimmed().isEmpty() ? fallback : text; }

}  // namespace

// The order must follow PurchaseField: importPurchase picks a title by field number to name the
// faulty cell in its messages.
const QStringList& purchaseCsvTitles() {
  static const QStringList titles = {"Наименование", "Штрихкод", "Доп.св-во", "Цена з.",   "Цена р.",     "Кол-во",
                                     "Кол в уп.",    "Изготов.", "Страна",    "Дата/Срок", "Цена произв", "Арт./Серт."};
  return titles;
}

namespace {

// One line as its cells padded to twelve, or an empty list and the reason.
QStringList parsePurchaseLine(const QByteArray& line, QString* why) {
  const QString text = QString::fromUtf8(line);
  // fromUtf8 puts the replacement character where bytes do not decode, so finding one marks a
  // wrong encoding. A line that really contains that character is refused as well.
  if (text.contains(QChar::ReplacementCharacter)) {
    *why = QStringLiteral("текст не в UTF-8");
    return {};
  }
  QStringList fields = text.split(u';');
  if (fields.size() > PurchaseFieldCount) {
    *why = QStringLiteral("%1 полей, а их не больше %2").arg(fields.size()).arg(PurchaseFieldCount);
    return {};
  }
  if (const QString bad = catalog::nameRefusal(fields[PfName]); !bad.isEmpty()) {
    *why = bad;
    return {};
  }
  // Done after the split, so a restored ";" stays inside its cell: "a^b;5" gives the cells "a;b"
  // and "5".
  for (QString& field : fields) field.replace(u'^', u';');
  // The padded row is never empty, which lets readPurchaseCsv take an empty list as a refusal.
  return padded(fields);
}

QString readRefusal(const QString& mess6, const QString& fileName, qint64 line, const QString& why) {
  return QStringLiteral("%1\nФайл %2, строка %3: %4").arg(mess6, fileName).arg(line).arg(why);
}

}  // namespace

PurchaseCsvRead readPurchaseCsv(const QByteArray& bytes, const QString& fileName, const QString& mess6) {
  PurchaseCsvRead read;
  if (bytes.trimmed().isEmpty()) {
    read.error = QStringLiteral("%1\nФайл %2 пуст.").arg(mess6, fileName);
    return read;
  }
  // Text that ends in a line break yields an empty last piece. Just that one piece is dropped, so
  // a second break at the end still counts as a line.
  QList<QByteArray> lines = bytes.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the last line's break
  int number = 0;
  for (QByteArray line : lines) {
    ++number;
    // With CR LF line ends the split leaves the CR behind, where it would become part of the last
    // field.
    if (line.endsWith('\r')) line.chop(1);
    QString why;
    QStringList row = parsePurchaseLine(line, &why);
    if (row.isEmpty()) {
      read.error = readRefusal(mess6, fileName, number, why);
      return read;
    }
    read.rows.push_back(std::move(row));
  }
  return read;
}

PurchaseCsvRead readPurchaseFile(const QString& path, const QString& mess6, qint64 maxLines) {
  PurchaseCsvRead read;
  const QString fileName = QFileInfo(path).fileName();
  qint64 lines = 0;
  // This call also fills `lines`, which the next check compares with the limit.
  if (const QString refusal = catalog::importFileRefusal(path, fileName, &lines); !refusal.isEmpty()) {
    read.error = refusal;
    return read;
  }
  // The limit itself is still accepted: with 50,000 allowed, 50,001 lines is the first count
  // refused.
  if (lines > maxLines) {
    read.error = QStringLiteral(
                     "Файл %1 слишком велик для загрузки в закупку: %2 строк, одна закупка принимает не "
                     "больше %3. Ничего не загружено.")
                     .arg(fileName)
                     .arg(lines)
                     .arg(maxLines);
    return read;
  }
  // Uses the same line parser as readPurchaseCsv, so both readers apply the same rules to a line;
  // the callback moves accepted rows straight into the result.
  const catalog::ParsedImportLines parsed = catalog::parseImportLines(
      path, fileName, parsePurchaseLine, [&read](QStringList&& row) { read.rows.push_back(std::move(row)); });
  if (!parsed.error.isEmpty()) {
    read.error = parsed.error;
    return read;
  }
  if (parsed.refusedLine > 0) {
    read.error = readRefusal(mess6, fileName, parsed.refusedLine, parsed.why);
    return read;
  }
  if (parsed.blank) {
    // Blank lines may already have been handed over as rows of empty cells. readPurchaseCsv needs
    // no such clearing because it tests for a blank text before parsing.
    read.rows.clear();
    read.error = QStringLiteral("%1\nФайл %2 пуст.").arg(mess6, fileName);
  }
  return read;
}

QByteArray writePurchaseCsv(const PurchaseRows& rows) {
  QByteArray out;
  for (const QStringList& row : rows) {
    QStringList cells;
    for (int field = 0; field < PurchaseFieldCount; ++field) {
      // A ";" inside a cell would split it on reading: it travels as "^";
      // a line break (or another control character) would split the
      // record, so each run of them is one blank.
      QString cell;
      for (QChar c : trimmedCell(row, field)) {
        // For "a", CR, LF, "b" the CR adds a blank and the LF finds it already there, giving "a
        // b". A control character after an ordinary blank adds nothing either.
        if (c.category() == QChar::Other_Control && c != u'\t') {
          if (!cell.endsWith(u' ')) cell += u' ';
        } else {
          cell += c == u';' ? u'^' : c;
        }
      }
      cells << cell;
    }
    out += cells.join(u';').toUtf8();
    out += '\n';
  }
  return out;
}

namespace {

// Fields 2, 3 and 7 to 12 of a line from its goods item.
void fillGoodsFields(QStringList& row, const QSqlQuery& q, QChar separator) {
  // The value positions follow the column order of kExportGoods, which both exporters use; change
  // the two together.
  row[PfBarcode] = goodsText(q.value(0));
  row[PfSeries] = goodsText(q.value(1));
  row[PfPackSize] = amountWith(shell::Currency::fromVariant(q.value(2)), separator);
  row[PfMaker] = goodsText(q.value(3));
  row[PfCountry] = goodsText(q.value(4));
  row[PfDate] = goodsText(q.value(5));
  row[PfMakerPrice] = amountWith(shell::Currency::fromVariant(q.value(6)), separator);
  row[PfArticle] = goodsText(q.value(7));
}

const QString kExportGoods = QStringLiteral(
    "select FSHKOD, FSROK, FKOLUP, FIZGOT, FSTRANA, FDATAV, FCENAO, FSHKOD2 from TNOMENKL where FID = ?");

}  // namespace

PurchaseRows exportReceiptLines(shell::Db& db, const ReceiptDocument& document) {
  PurchaseRows rows;
  // Row 0 is skipped: receipt lines count from 1, as importPurchase also numbers them.
  for (int line = 1; line < document.rowCount(); ++line) {
    QStringList row = padded({});
    row[PfName] = document.cell(line, ColName);
    row[PfPurchasePrice] = document.cell(line, ColPurchasePrice);
    row[PfRetailPrice] = document.cell(line, ColRetailPrice);
    row[PfQuantity] = document.cell(line, ColQuantity);
    bool ok = false;
    const qint64 key = document.cell(line, ColGoods).trimmed().toLongLong(&ok);
    // A key cell that is blank or not a number, or a key without a goods item, leaves the eight
    // goods fields empty; the line is still exported.
    if (ok) {
      shell::PreparedQuery q = db.execPrepared(kExportGoods, {key});
      if (q.next()) fillGoodsFields(row, q.query(), document.decimalSeparator);
    }
    // This puts the "^" into the row itself, not just into the written file. writePurchaseCsv
    // makes the same swap, and finds nothing left to change in this cell.
    row[PfSeries].replace(u';', u'^');
    rows.push_back(row);
  }
  return rows;
}

PurchaseRows exportSavedLines(shell::Db& db, const QString& number, QChar separator) {
  PurchaseRows rows;
  QSqlQuery lines = db.exec(
      QStringLiteral("select FTOVAR, FDESCR, FCENAZ, FCENAR, FKOL from TDDPRICHOD where FNUMDOC = ? order by FNS, FID"),
      {number});
  while (shell::Db::next(lines)) {
    QStringList row = padded({});
    row[PfName] = goodsText(lines.value(1));
    row[PfPurchasePrice] = amountWith(shell::Currency::fromVariant(lines.value(2)), separator);
    row[PfRetailPrice] = amountWith(shell::Currency::fromVariant(lines.value(3)), separator);
    row[PfQuantity] = amountWith(shell::Currency::fromVariant(lines.value(4)), separator);
    // The saved line's own goods key: a name may begin many goods' names.
    if (!lines.value(0).isNull()) {
      // These fields show the goods item as it is now, while the name, prices and quantity above
      // are those saved with the line.
      shell::PreparedQuery q = db.execPrepared(kExportGoods, {lines.value(0).toLongLong()});
      if (q.next()) fillGoodsFields(row, q.query(), separator);
    }
    rows.push_back(row);
  }
  return rows;
}

int rewriteBarcodes(shell::Db& db, const PurchaseRows& rows) {
  shell::PostingUnit unit(db);
  int applied = 0;
  for (const QStringList& row : rows) {
    const QString name = trimmedCell(row, PfName);
    if (name.isEmpty()) continue;
    // A name without goods is passed over, so the count covers rows that had something to update.
    // It counts rows, not goods: one row may change several items.
    if (!db.scalarPrepared(QStringLiteral("select first 1 FID from TNOMENKL where FDESCR = ?"), {name}).isValid())
      continue;
    // When two rows carry the same name both are counted, and the later row's barcode is the one
    // that stays.
    db.execPrepared(QStringLiteral("update TNOMENKL set FSHKOD = ? where FDESCR = ?"),
                    {trimmedCell(row, PfBarcode), name});
    ++applied;
  }
  unit.commit();
  return applied;
}

// Three passes run over the same row indexes: the first fills `figures`, the second `goods`, the
// third writes receipt lines from both. The vectors must therefore keep one entry per row, in row
// order.
PurchaseImport importPurchase(shell::Db& db, PurchaseRows& rows, const PurchaseImportOptions& options,
                              ReceiptDocument& document) {
  PurchaseImport result;
  // The message starts with the row's number, counted from 1, followed directly by mess1; the
  // reason goes on a second line.
  const auto stop = [&](int line, const QString& why) {
    result.message = QStringLiteral("%1%2\n%3").arg(line).arg(options.mess1, why);
    return result;
  };
  // Changes the caller's rows even if the import is then refused. The direct row[...] access
  // further down depends on it.
  for (QStringList& row : rows) row = padded(row);

  // Every row read and checked first: a fault found halfway would leave
  // goods made for a receipt that never gets its lines.
  std::vector<RowFigures> figures;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const QStringList& row = rows[index];
    const int line = static_cast<int>(index) + 1;
    RowFigures f;
    struct Amount {
      int field;
      shell::Currency* value;
      bool* given;
    };
    bool quantityGiven = false;
    // The table pairs a field with the places its value and flag go to, so the five amounts share
    // one check and one error message.
    for (const Amount& a :
         {Amount{PfPurchasePrice, &f.purchase, &f.purchaseGiven}, Amount{PfRetailPrice, &f.retail, &f.retailGiven},
          Amount{PfQuantity, &f.quantity, &quantityGiven}, Amount{PfPackSize, &f.packSize, &f.packSizeGiven},
          Amount{PfMakerPrice, &f.makerPrice, &f.makerPriceGiven}}) {
      if (trimmedCell(row, a.field).isEmpty()) continue;
      QString reason;
      const std::optional<shell::Currency> value =
          shell::readAmount(row[a.field], shell::AmountRule::NotNegative, &reason);
      if (!value) return stop(line, QStringLiteral(" %1: %2").arg(purchaseCsvTitles().at(a.field), reason));
      *a.value = *value;
      *a.given = true;
    }
    // A pack size written as 0 is not replaced here; the line pass copes with it when it counts
    // packages.
    if (!f.packSizeGiven) f.packSize = shell::Currency::fromInt(1);
    // The purchase price defaults to the retail price.
    if (!f.purchaseGiven) f.purchase = f.retail;
    // Both prices may be acceptable while their product with the quantity is not; an empty result
    // means the sum went over the limit.
    const std::optional<shell::Currency> purchaseSum = f.quantity.checkedProduct(f.purchase, 2);
    const std::optional<shell::Currency> retailSum = f.quantity.checkedProduct(f.retail, 2);
    if (!purchaseSum || !retailSum)
      return stop(line, QStringLiteral(" Сумма строки больше допустимого ") + shell::Currency::limit().toString());
    f.purchaseSum = *purchaseSum;
    f.retailSum = *retailSum;
    if (trimmedCell(row, PfName).isEmpty()) return stop(line, QStringLiteral(" Не задано наименование."));
    // The grid may hold what no file reading checked.
    if (const QString bad = catalog::nameRefusal(row[PfName]); !bad.isEmpty()) return stop(line, u' ' + bad + u'.');
    struct Width {
      int field, width;
    };
    // The untrimmed length is measured, because maker, country and date are stored with their
    // outer blanks.
    for (const Width& w : {Width{PfName, 420}, Width{PfBarcode, 180}, Width{PfSeries, 180}, Width{PfMaker, 66},
                           Width{PfCountry, 50}, Width{PfDate, 10}, Width{PfArticle, 180}})
      if (row[w.field].size() > w.width)
        return stop(line,
                    QStringLiteral(" Поле «%1» длиннее %2 знаков.").arg(purchaseCsvTitles().at(w.field)).arg(w.width));
    figures.push_back(f);
  }

  const int warehouse = document.warehouse;  // the receipt's warehouse box

  // The goods pass: the rows' goods found or made, each row keeping its item.
  std::vector<RowGoods> goods;
  try {
    shell::PostingUnit unit(db);
    const QString insert = QStringLiteral(
        "insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSHKOD, FSROK, FIZM, FCENAZ, FCENAR, FKOLUP, FIZGOT, "
        "FSTRANA, FDATAV, FCENAO, FSHKOD2, FSKLAD, FUD) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    for (std::size_t index = 0; index < rows.size(); ++index) {
      // With 2,500 rows the callback is asked at 0, 1000 and 2000 rows done; there is no closing
      // call at 2,500.
      if (options.progress && index % 1000 == 0 && !options.progress(qint64(index), qint64(rows.size()))) {
        unit.rollback();
        result.goodsCreated = 0;
        result.cancelled = true;
        result.message = QStringLiteral("Загрузка в закупку прервана: ничего не записано, закупка не изменилась.");
        return result;
      }
      const QStringList& row = rows[index];
      const RowFigures& f = figures[index];
      // The search runs inside the unit, row by row, so a row repeating an earlier one finds the
      // item just inserted instead of adding another.
      std::optional<RowGoods> found = findGoods(db, row, options);
      if (!found) {
        // The group is demanded when the first missing item turns up, so a file whose goods all
        // exist imports without one. needsGroup lets the caller tell this case from an error.
        if (!options.group) {
          unit.rollback();
          result.needsGroup = true;
          result.message = QStringLiteral("Выберите группу для новых товаров.");
          return result;
        }
        const qint64 key = db.idCounter(QStringLiteral("GEN_TNOMENKL_ID"));
        const QString unitName = QStringLiteral("шт.");
        // The card stores a blank series as one space, but RowGoods gets it trimmed, the same form
        // findGoods returns for an existing item.
        const QString series = orDefault(trimmedCell(row, PfSeries), QStringLiteral(" "));
        // The key doubles as the item's code in FKOD. The values must follow the column list in
        // `insert`, whose last column, FUD, is a fixed 0 there.
        db.execPrepared(
            insert, {key, QString::number(key), *options.group, trimmedCell(row, PfName),
                     orDefault(trimmedCell(row, PfBarcode), QStringLiteral("123")), series, unitName,
                     (f.purchaseGiven ? f.purchase : shell::Currency()).toVariant(), f.retail.toVariant(),
                     f.packSize.toVariant(), orDefault(row[PfMaker], QStringLiteral(" ")),
                     orDefault(row[PfCountry], QStringLiteral(" ")), orDefault(row[PfDate], QStringLiteral(" ")),
                     f.makerPrice.toVariant(), orDefault(trimmedCell(row, PfArticle), QStringLiteral("_")), warehouse});
        found = RowGoods{key, trimmedCell(row, PfName), unitName, series.trimmed(), f.packSize};
        ++result.goodsCreated;
      } else if (f.makerPriceGiven) {
        // The maker's price goes to the item the row names, not to every item of its name; a price it already has
        // is not written again, which would leave a back version of the row for nothing.
        db.execPrepared(QStringLiteral("update TNOMENKL set FCENAO = ? where FID = ? and FCENAO is distinct from ?"),
                        {f.makerPrice.toVariant(), found->key, f.makerPrice.toVariant()});
      }
      goods.push_back(*found);
    }
    shell::drillPoint("purchase-goods-before-commit");
    unit.commit();
  } catch (const shell::DbError& error) {
    // Goods inserted before the error do not outlast the uncommitted unit, so the count must not
    // report them.
    result.goodsCreated = 0;
    result.message = error.text();
    return result;
  }

  // The line pass: the receipt's lines replaced from the goods kept above.
  const QChar sep = options.delimiter;
  // Both marks are replaced, so "12,5" and "12.5" end up alike. The result goes into the caller's
  // rows; the receipt's cells are formatted from the checked figures.
  const auto normalised = [sep](QString text) {
    text.replace(u'.', sep);
    text.replace(u',', sep);
    return text;
  };
  // First change to the receipt. The returns for failure all lie above, which is why the old lines
  // can be dropped here.
  document.clearLines();
  for (std::size_t index = 0; index < rows.size(); ++index) {
    QStringList& row = rows[index];
    const RowFigures& f = figures[index];
    const RowGoods& g = goods[index];
    row[PfPurchasePrice] = normalised(row[PfPurchasePrice]);
    row[PfRetailPrice] = normalised(row[PfRetailPrice]);
    if (row[PfPurchasePrice].trimmed().isEmpty()) row[PfPurchasePrice] = row[PfRetailPrice];
    const int line = document.appendLine();
    document.setCell(line, ColNumber, QString::number(line));
    document.setCell(line, ColGoods, QString::number(g.key));
    document.setCell(line, ColName, g.name);
    document.setCell(line, ColUnit, g.unit);
    // The pack size is the goods item's own, which for an existing item may differ from the
    // file's. A quantity of 12 in packs of 4 gives 3 packages. A pack size below 1 would spoil the
    // division, so that case, like a zero quantity, gets "1".
    const bool wholePacks = g.packSize >= shell::Currency::fromInt(1) && f.quantity > shell::Currency();
    document.setCell(line, ColPackages,
                     wholePacks ? f.quantity.divided(g.packSize).rounded(0).toString() : QStringLiteral("1"));
    document.setCell(line, ColQuantity, amountWith(f.quantity, sep));
    // The prices as the receipt's own amounts, not as the file spelled them.
    // A price left blank in the file stays blank, as before.
    document.setCell(line, ColPurchasePrice,
                     f.purchaseGiven || f.retailGiven ? amountWith(f.purchase, sep) : QString());
    // A markup is relative to the purchase price, so with a zero price the cell is left unset.
    if (!f.purchase.isZero()) document.setCell(line, ColMarkup, QString::number(markupPercent(f.purchase, f.retail)));
    document.setCell(line, ColRetailPrice, f.retailGiven ? amountWith(f.retail, sep) : QString());
    document.setCell(line, ColPurchaseSum, amountWith(f.purchaseSum, sep));
    document.setCell(line, ColRetailSum, amountWith(f.retailSum, sep));
    // The barcode comes from the file's row, while name, unit, series and pack size come from the
    // goods item.
    document.setCell(line, ColBarcode, row[PfBarcode]);
    document.setCell(line, ColPackSize, amountWith(g.packSize, sep));
    document.setCell(line, ColSeries, g.series);
    ++result.linesWritten;
  }
  result.ok = true;
  return result;
}

// Day, month and year take two digits each, but the store number is not padded: store 7 ends the
// name with "_7_zak.csv".
QString todaysPurchaseFileName(const QDate& today, int store) {
  return today.toString(u"dd_MM_yy") + u'_' + QString::number(store) + QStringLiteral("_zak.csv");
}

}  // namespace receipt
