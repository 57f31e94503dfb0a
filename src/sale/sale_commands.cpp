#include "sale/sale_commands.h"

#include "catalog/goods_list_query.h"
#include "catalog/goods_record.h"
#include "fiscal/sale_receipt.h"
#include "sale/sale_posting.h"
#include "shell/db.h"
#include "shell/ini_file.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"

#include <QFile>
#include <QFileInfo>
#include <unordered_map>

namespace sale {

namespace {

QString refusal(const QString& path, int line, const QString& what) {
  return QStringLiteral("Файл %1, строка %2: %3. Ничего не загружено.")
      .arg(QFileInfo(path).fileName())
      .arg(line)
      .arg(what);
}

// A sale is one receipt at one desk. The longest shipment lists the
// wholesale side writes hold a few thousand lines, and a store sales file
// another store's days; 20,000 lines leave room over both. A file beyond
// that (or beyond 16 MiB, where a line of the widest store sales text would
// still fit 20,000 times) is a wrong or damaged file, and reading it whole
// would only hold the desk.
QList<QByteArray> fileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw LoadRefused(QStringLiteral("Файл %1 не открыт: %2").arg(QFileInfo(path).fileName(), file.errorString()));
  const QString tooLarge = QStringLiteral(
                               "Файл %1 слишком велик для одной продажи: в ней не больше %2 строк. "
                               "Ничего не загружено.")
                               .arg(QFileInfo(path).fileName())
                               .arg(kMaxLoadedLines);
  if (file.size() > kMaxLoadedBytes) throw LoadRefused(tooLarge);
  QList<QByteArray> lines = file.readAll().split('\n');
  if (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  if (lines.size() > kMaxLoadedLines) throw LoadRefused(tooLarge);
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  return lines;
}

// The values of a line, each the text before the next ";"; a last piece
// without its ";" is an empty value.
QStringList values(const QString& line, int count) {
  QStringList result;
  qsizetype from = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype end = line.indexOf(u';', from);
    if (end < 0) {
      result << QString();
      from = line.size();
    } else {
      // A ";" inside a value travels as "^".
      result << line.mid(from, end - from).trimmed().replace(u'^', u';');
      from = end + 1;
    }
  }
  return result;
}

// A figure of a loaded line: blank is 0; otherwise the checked reading,
// whose refusal names the file, the line and the value.
Currency figure(const QString& path, int line, const QString& label, const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  QString reason;
  const std::optional<Currency> value = shell::readAmount(text, shell::AmountRule::NotNegative, &reason);
  if (!value) throw LoadRefused(refusal(path, line, label + QStringLiteral(": ") + reason));
  return *value;
}

// Quantity times price within the limit, or the file is refused.
Currency product(const QString& path, int line, Currency quantity, Currency price) {
  const std::optional<Currency> sum = quantity.checkedProduct(price, 2);
  if (!sum)
    throw LoadRefused(refusal(path, line,
                              QStringLiteral("сумма %1 × %2 больше допустимого %3")
                                  .arg(quantity.toString(), price.toString(), Currency::limit().toString())));
  return *sum;
}

// Goods rows read once per load: a list names the same goods many times.
class GoodsOfLoad {
 public:
  explicit GoodsOfLoad(shell::Db& db) : db_(db) {}
  const std::optional<catalog::GoodsRecord>& operator()(int fid) {
    auto found = rows_.find(fid);
    if (found == rows_.end()) found = rows_.emplace(fid, catalog::loadGoods(db_, fid)).first;
    return found->second;
  }

 private:
  shell::Db& db_;
  std::unordered_map<int, std::optional<catalog::GoodsRecord>> rows_;
};

// The sale's retail total with `sums` added; LoadRefused when it leaves the limit.
void totalWithin(const SaleDocument& document, const std::vector<Currency>& sums) {
  std::optional<Currency> total = Currency();
  for (int row = 1; row < document.rowCount() && total; ++row) total = total->checkedSum(document.amount(row, ColSum));
  for (const Currency& sum : sums) {
    if (!total) break;
    total = total->checkedSum(sum);
  }
  if (!total)
    throw LoadRefused(QStringLiteral("Итог продажи с этим файлом больше допустимого %1. Ничего не загружено.")
                          .arg(Currency::limit().toString()));
}

// A sum of another store's line against its quantity times its price. The
// other store may have rounded an exact half the other way, so a kopeck's
// difference of rounding passes; anything more is a damaged line.
void sumAgrees(const QString& path, int line, const QString& label, Currency sum, Currency quantity, Currency price) {
  const Currency expected = product(path, line, quantity, price);
  const Currency exact = quantity.checkedProduct(price).value_or(expected);
  const Currency difference = sum > exact ? sum - exact : exact - sum;
  if (difference >= Currency::fromUnits(100))
    throw LoadRefused(
        refusal(path, line,
                QStringLiteral("%1 %2 не равна количеству %3 × цену %4 = %5")
                    .arg(label, sum.toString(), quantity.toString(), price.toString(), expected.toString(2))));
}

}  // namespace

std::vector<ShipmentLine> readShipmentList(shell::Db& db, const QString& path) {
  std::vector<ShipmentLine> result;
  GoodsOfLoad goodsRow(db);
  int number = 0;
  for (const QByteArray& bytes : fileLines(path)) {
    ++number;
    const QString line = QString::fromUtf8(bytes);
    if (line.contains(QChar::ReplacementCharacter)) throw LoadRefused(refusal(path, number, "текст не в UTF-8"));
    if (line.trimmed().isEmpty()) continue;
    // Key, packs and quantity, each ended by ";" (the quantity may end the
    // line instead); a line cut short or with a field left empty is a
    // damaged file, never a line of 0.
    QStringList parts = line.split(u';');
    if (parts.size() < 3)
      throw LoadRefused(refusal(path, number, QStringLiteral("полей %1 из 3, строка оборвана").arg(parts.size())));
    parts = parts.mid(0, 3);
    for (QString& part : parts) part = part.trimmed();
    static const char* const kFieldNames[] = {"код товара", "упаковки", "количество"};
    for (int field = 0; field < 3; ++field)
      if (parts.at(field).isEmpty())
        throw LoadRefused(
            refusal(path, number,
                    QStringLiteral("поле %1 (%2) пустое").arg(field + 1).arg(QString::fromUtf8(kFieldNames[field]))));
    const std::optional<int> goods = catalog::parseGoodsKey(parts.at(0));
    if (!goods) throw LoadRefused(refusal(path, number, QStringLiteral("код товара \"%1\" не число").arg(parts.at(0))));
    const std::optional<catalog::GoodsRecord>& record = goodsRow(*goods);
    if (!record) throw LoadRefused(refusal(path, number, QStringLiteral("товара с кодом %1 нет").arg(*goods)));
    figure(path, number, QStringLiteral("упаковки"), parts.at(1));
    const Currency quantity = figure(path, number, QStringLiteral("количество"), parts.at(2));
    product(path, number, quantity, record->FCENAR);
    product(path, number, quantity, record->FCENAZ);
    result.push_back({*goods, parts.at(1), parts.at(2), record});
  }
  return result;
}

void appendShipmentLines(SaleDesk& desk, const std::vector<ShipmentLine>& lines) {
  SaleDocument& document = desk.document;
  std::vector<Currency> sums;
  sums.reserve(lines.size());
  for (const ShipmentLine& line : lines)
    sums.push_back(line.record ? roundedProduct(shell::StrtocurrMy(line.quantity), line.record->FCENAR, 2)
                               : Currency());
  totalWithin(document, sums);
  for (const ShipmentLine& line : lines) {
    const int row = document.appendLine();
    document.setCell(row, ColNumber, QString::number(document.rowCount() - 1));
    document.setCell(row, ColGoods, QString::number(line.goods));
    document.setCell(row, ColPacks, line.packs);
    // The list's "3.75" or "3,75" as the sale's own lines show it.
    document.setAmount(row, ColQuantity, shell::StrtocurrMy(line.quantity));
    const std::optional<catalog::GoodsRecord> goods = line.record ? line.record : desk.adder.goodsRow(line.goods);
    if (goods) {
      document.setCell(row, ColName, goods->FDESCR.trimmed());
      document.setCell(row, ColUnit, goods->FIZM.trimmed());
      document.setAmount(row, ColPrice, goods->FCENAR);
      document.setAmount(row, ColCost, goods->FCENAZ);
      document.setCell(row, ColWarehouse, QString::number(goods->FSKLAD));
    }
    document.currentRow = row;
    // Each line alone; the totals once below, not once a line.
    recalculateLineFigures(desk.context, document, row, goods);
  }
  desk.totals();
}

std::vector<StoreSaleLine> readStoreSales(shell::Db& db, const QString& path) {
  std::vector<StoreSaleLine> result;
  GoodsOfLoad goodsRow(db);
  int number = 0;
  for (const QByteArray& bytes : fileLines(path)) {
    ++number;
    const QString line = shell::decodeWindows1251(bytes);
    if (line.trimmed().isEmpty()) continue;
    if (line.count(u';') < 13) throw LoadRefused(refusal(path, number, QStringLiteral("меньше 13 значений")));
    const QStringList parts = values(line, 13).mid(1);
    const std::optional<int> key = catalog::parseGoodsKey(parts.at(0));
    const std::optional<catalog::GoodsRecord>& goods = key ? goodsRow(*key) : std::nullopt;
    if (!goods) throw LoadRefused(refusal(path, number, QStringLiteral("товара с кодом \"%1\" нет").arg(parts.at(0))));
    const auto value = [&](int column) {
      return figure(path, number, SaleDocument::columnTitles().at(column), parts.at(column - 1));
    };
    value(ColPacks);
    value(ColPackSize);
    const Currency quantity = value(ColQuantity);
    sumAgrees(path, number, QStringLiteral("сумма"), value(ColSum), quantity, value(ColPrice));
    sumAgrees(path, number, QStringLiteral("сумма по закупке"), value(ColCostSum), quantity, value(ColCost));
    result.push_back({parts, goods->FSKLAD});
  }
  return result;
}

void appendStoreSales(SaleDesk& desk, const std::vector<StoreSaleLine>& lines) {
  SaleDocument& document = desk.document;
  std::vector<Currency> sums;
  sums.reserve(lines.size());
  for (const StoreSaleLine& line : lines) sums.push_back(shell::StrtocurrMy(line.values.at(ColSum - 1)));
  totalWithin(document, sums);
  for (const StoreSaleLine& line : lines) {
    const int row = document.appendLine();
    document.setCell(row, ColNumber, QString::number(document.rowCount() - 1));
    for (int column = ColGoods; column <= ColPackSize; ++column)
      document.setCell(row, column, line.values.at(column - 1));
    document.setCell(row, ColWarehouse, QString::number(line.goodsWarehouse));
    document.currentRow = row;
  }
  desk.totals();
}

Currency weightForSum(const QString& paid, Currency price) {
  if (price.isZero()) return {};
  const Currency amount = shell::StrtocurrMy(QString(paid).replace(u',', u'.'));
  return amount.divided(price).rounded(3);
}

bool stampNewPackage(SaleDocument& document, int row, bool usn, const QDateTime& now) {
  if (usn || row < 1 || row >= document.rowCount()) return false;
  document.setCell(row, ColCodes, now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
  return true;
}

int deleteSoldBarcodes(shell::Db& db, const QString& codes) {
  // All of the line's codes go, or none: a failed delete undoes the others
  // instead of leaving them for whatever commits next.
  shell::PostingUnit unit(db);
  int deleted = 0;
  for (const QString& code : codes.trimmed().split(u';', Qt::SkipEmptyParts))
    deleted += db.exec(QStringLiteral("delete from TSHKOD where FSHKOD = ?"), {code}).numRowsAffected();
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return deleted;
}

ReceiptRepeat repeatRegisterReceipt(fiscal::FiscalContext& fiscal, const QString& number, bool isReturn) {
  ReceiptRepeat repeat;
  const shell::Settings& s = fiscal.settings();
  shell::Db& db = fiscal.services.db();
  if (s.vbs_save) {
    db.exec(QStringLiteral("update TJRASCHOD set FREG3 = 1 where FNUMDOC = ?"), {number.trimmed()});
    db.commit();
    repeat.queued = true;
  }
  repeat.startPrintService = s.vbs_on && s.checkfr;
  if (!s.checkfr || s.vbs_on) return repeat;
  fiscal::SaleReceipt receipt;
  receipt.kind = isReturn ? QStringLiteral("vozvrat") : QStringLiteral("prodaga");
  receipt.number = number.trimmed();
  receipt.lines = receiptLines(db, receipt.number, s.l_strfr);
  // A card sale is paid by card again, and the register is told its sum.
  QSqlQuery journal =
      db.exec(QStringLiteral("select FBEZNAL, FSUMR from TJRASCHOD where FNUMDOC = ?"), {receipt.number});
  if (shell::Db::next(journal)) {
    receipt.ChBx_beznal = journal.value(0).toInt() == 1;
    receipt.e_sum_r = Currency::fromVariant(journal.value(1)).toString();
  }
  receipt.firmName = s.firm_name;
  receipt.firmInn = s.firm_inn;
  receipt.cashier = fiscal.session().cashierFullName;
  if (s.checkformat)
    repeat.printed = fiscal::PrintFR105(fiscal, receipt) == 1;
  else
    fiscal::PrintFR(fiscal, receipt);
  return repeat;
}

}  // namespace sale
