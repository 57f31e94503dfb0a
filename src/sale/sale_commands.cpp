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

namespace sale {

namespace {

QString refusal(const QString& path, int line, const QString& what) {
  return QStringLiteral("Файл %1, строка %2: %3. Ничего не загружено.")
      .arg(QFileInfo(path).fileName())
      .arg(line)
      .arg(what);
}

QList<QByteArray> fileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw LoadRefused(QStringLiteral("Файл %1 не открыт: %2").arg(QFileInfo(path).fileName(), file.errorString()));
  QList<QByteArray> lines = file.readAll().split('\n');
  if (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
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
      result << line.mid(from, end - from).trimmed();
      from = end + 1;
    }
  }
  return result;
}

bool isNumberOrEmpty(const QString& text) {
  if (text.trimmed().isEmpty()) return true;
  bool ok = false;
  shell::MyStrtocurr(QStringLiteral("."), QString(text).replace(u',', u'.'), &ok);
  return ok;
}

std::optional<catalog::GoodsRecord> goodsOf(shell::Db& db, const QString& key) {
  const std::optional<int> fid = catalog::parseGoodsKey(key);
  return fid ? catalog::loadGoods(db, *fid) : std::nullopt;
}

}  // namespace

std::vector<ShipmentLine> readShipmentList(shell::Db& db, const QString& path) {
  std::vector<ShipmentLine> result;
  int number = 0;
  for (const QByteArray& bytes : fileLines(path)) {
    ++number;
    const QString line = QString::fromUtf8(bytes);
    if (line.contains(QChar::ReplacementCharacter)) throw LoadRefused(refusal(path, number, "текст не в UTF-8"));
    if (line.trimmed().isEmpty()) continue;
    const QStringList parts = values(line, 3);
    const std::optional<int> goods = catalog::parseGoodsKey(parts.at(0));
    if (!goods) throw LoadRefused(refusal(path, number, QStringLiteral("код товара \"%1\" не число").arg(parts.at(0))));
    if (!catalog::loadGoods(db, *goods))
      throw LoadRefused(refusal(path, number, QStringLiteral("товара с кодом %1 нет").arg(*goods)));
    if (!isNumberOrEmpty(parts.at(1)) || !isNumberOrEmpty(parts.at(2)))
      throw LoadRefused(refusal(path, number, QStringLiteral("упаковки или количество не число")));
    result.push_back({*goods, parts.at(1), parts.at(2)});
  }
  return result;
}

void appendShipmentLines(SaleDesk& desk, const std::vector<ShipmentLine>& lines) {
  SaleDocument& document = desk.document;
  for (const ShipmentLine& line : lines) {
    const int row = document.appendLine();
    document.setCell(row, ColNumber, QString::number(document.rowCount() - 1));
    document.setCell(row, ColGoods, QString::number(line.goods));
    document.setCell(row, ColPacks, line.packs);
    document.setCell(row, ColQuantity, line.quantity);
    if (const std::optional<catalog::GoodsRecord> goods = desk.adder.goodsRow(line.goods)) {
      document.setCell(row, ColName, goods->FDESCR.trimmed());
      document.setCell(row, ColUnit, goods->FIZM.trimmed());
      document.setAmount(row, ColPrice, goods->FCENAR);
      document.setAmount(row, ColCost, goods->FCENAZ);
      document.setCell(row, ColWarehouse, QString::number(goods->FSKLAD));
    }
    document.currentRow = row;
    desk.recalculate(row);
  }
  desk.totals();
}

std::vector<StoreSaleLine> readStoreSales(shell::Db& db, const QString& path) {
  std::vector<StoreSaleLine> result;
  int number = 0;
  for (const QByteArray& bytes : fileLines(path)) {
    ++number;
    const QString line = shell::decodeWindows1251(bytes);
    if (line.trimmed().isEmpty()) continue;
    if (line.count(u';') < 13) throw LoadRefused(refusal(path, number, QStringLiteral("меньше 13 значений")));
    const QStringList parts = values(line, 13).mid(1);
    if (!goodsOf(db, parts.at(0)))
      throw LoadRefused(refusal(path, number, QStringLiteral("товара с кодом \"%1\" нет").arg(parts.at(0))));
    for (int column : {ColQuantity, ColPrice, ColSum, ColCost, ColCostSum})
      if (!isNumberOrEmpty(parts.at(column - 1)))
        throw LoadRefused(refusal(path, number, QStringLiteral("\"%1\" не число").arg(parts.at(column - 1))));
    result.push_back({parts});
  }
  return result;
}

void appendStoreSales(SaleDesk& desk, const std::vector<StoreSaleLine>& lines) {
  SaleDocument& document = desk.document;
  for (const StoreSaleLine& line : lines) {
    const int row = document.appendLine();
    document.setCell(row, ColNumber, QString::number(document.rowCount() - 1));
    for (int column = ColGoods; column <= ColPackSize; ++column)
      document.setCell(row, column, line.values.at(column - 1));
    const std::optional<catalog::GoodsRecord> goods = goodsOf(desk.context.db(), line.values.at(0));
    document.setCell(row, ColWarehouse, goods ? QString::number(goods->FSKLAD) : QString());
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
