#include "stock/ost_exports.h"

#include "inventory/stocktaking_file.h"
#include "reports/report.h"
#include "shell/db.h"
#include "shell/whole_file.h"

#include <sys/statvfs.h>
#include <xlsxwriter.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <array>
#include <cerrno>
#include <optional>

namespace stock {

namespace {

const CatalogueFacts kNoFacts;

// Price × balance to the kopeck, halves to the even one, from the exact product.
Currency value2(Currency price, Currency balance) {
  return price.checkedProduct(balance, 2, shell::Rounding::HalfEven).value_or(Currency());
}

// The sheet's columns that hold numbers (the price, the tax rate, the
// balance), each with the format it is shown in: a spreadsheet sums and
// sorts them. Barcodes, articles, names, flags and the goods code stay
// text, so no leading zero or long code turns into a number.
struct NumberColumn {
  int column;
  const char* format;  // none: the sheet's general format
};
constexpr NumberColumn kNumberColumns[] = {{3, "0.00#"}, {7, "0"}, {10, nullptr}};

// A number column's text as the sheet's number; none when it is not one.
std::optional<double> sheetNumber(const QString& text) {
  const std::optional<Currency> value = Currency::parse(text);
  return value ? std::optional<double>(value->toDouble()) : std::nullopt;
}

}  // namespace

Catalogue readCatalogue(shell::Db& db, const BalanceList& list) {
  QSet<int> listed;
  for (int i = 0; i < list.size(); ++i) listed.insert(list.at(i).goods);
  Catalogue catalogue;
  if (listed.isEmpty()) return catalogue;
  QHash<int, QString> groups;
  QSqlQuery groupQuery = db.exec(QStringLiteral("select FID, FDESCR from TPGROUP"));
  while (shell::Db::next(groupQuery))
    groups.insert(groupQuery.value(0).toInt(), groupQuery.value(1).toString().trimmed());
  QSqlQuery cards =
      db.exec(QStringLiteral("select FID, FSHKOD, FSHKOD2, FDESCR, FIZM, FKOLUP, FSTRANA, FGROUP from TNOMENKL"));
  while (shell::Db::next(cards)) {
    const int goods = cards.value(0).toInt();
    if (!listed.contains(goods)) continue;
    CatalogueFacts facts;
    facts.barcode = cards.value(1).toString().trimmed();
    facts.article = cards.value(2).toString().trimmed();
    facts.name = cards.value(3).toString().trimmed();
    facts.unit = cards.value(4).toString().trimmed();
    facts.packSize = Currency::fromVariant(cards.value(5));
    facts.country = cards.value(6).toString().trimmed();
    facts.groupName = groups.value(cards.value(7).toInt());
    catalogue.insert(goods, facts);
  }
  // Extra codes in key order, each code once per goods item.
  QSqlQuery codes = db.exec(QStringLiteral("select FKOD, FSHKOD from TSHKOD order by FID"));
  while (shell::Db::next(codes)) {
    bool ok = false;
    const int goods = codes.value(0).toString().trimmed().toInt(&ok);
    if (!ok) continue;
    const auto found = catalogue.find(goods);
    if (found == catalogue.end()) continue;
    const QString code = codes.value(1).toString().trimmed();
    if (!found->extraCodes.contains(code)) found->extraCodes << code;
  }
  return catalogue;
}

QByteArray exchangeFileText(const BalanceList& list, const Catalogue& catalogue, QChar decimalSeparator) {
  QByteArray text;
  QByteArray previous;
  for (int i = 0; i < list.size(); ++i) {
    const BalanceRow& row = list.at(i);
    const auto found = catalogue.constFind(row.goods);
    const CatalogueFacts& facts = found == catalogue.constEnd() ? kNoFacts : *found;
    const Currency purchase = row.cost.isZero() ? row.price : row.cost;
    const QStringList fields{exchangeName(row.name),
                             exchangeName(facts.barcode),
                             QStringLiteral(" "),
                             numberText(purchase, decimalSeparator),
                             numberText(row.price, decimalSeparator),
                             numberText(row.balance, decimalSeparator),
                             numberText(facts.packSize, decimalSeparator),
                             QStringLiteral(" "),
                             exchangeName(facts.country)};
    const QByteArray line = (fields.join(u';') + u';').toUtf8() + "\r\n";
    if (line == previous) continue;
    text += line;
    previous = line;
  }
  return text;
}

QByteArray stocktakingFileText(const BalanceList& list, QChar decimalSeparator) {
  QByteArray text;
  for (int i = 0; i < list.size(); ++i) {
    const BalanceRow& row = list.at(i);
    // A count cannot be below zero: a negative book balance is counted as
    // nothing, and the difference says so.
    const Currency counted = row.balance < Currency() ? Currency() : row.balance;
    const QStringList fields{QString::number(i + 1),
                             QString::number(row.goods),
                             exchangeName(row.name),
                             numberText(row.balance, decimalSeparator),
                             numberText(counted, decimalSeparator),
                             numberText(counted - row.balance, decimalSeparator),
                             numberText(row.price, decimalSeparator),
                             amountText(value2(row.price, row.balance), decimalSeparator),
                             QStringLiteral("0"),
                             numberText(row.cost, decimalSeparator),
                             amountText(value2(row.cost, row.balance), decimalSeparator)};
    text += fields.join(u';').toUtf8() + "\r\n";
  }
  return text;
}

QString writeStocktakingFile(const QString& path, const BalanceList& list, QChar decimalSeparator) {
  return writeWholeFile(path, stocktakingFileText(list, decimalSeparator));
}

std::vector<QStringList> spreadsheetTable(const BalanceList& list, const Catalogue& catalogue, QChar decimalSeparator) {
  std::vector<QStringList> table;
  table.reserve(static_cast<size_t>(list.size()) + 1);
  table.push_back({QStringLiteral("Штрихкод"), QStringLiteral("Артикул"), QStringLiteral("Наименование товара"),
                   QStringLiteral("Цена"), QStringLiteral("Весовой"), QStringLiteral("Мерность"),
                   QStringLiteral("Отдел"), QStringLiteral("Налоговая ставка"), QStringLiteral("Код товара"),
                   QStringLiteral("Удалять"), QString()});
  for (int i = 0; i < list.size(); ++i) {
    const BalanceRow& row = list.at(i);
    const auto found = catalogue.constFind(row.goods);
    const CatalogueFacts& facts = found == catalogue.constEnd() ? kNoFacts : *found;
    QStringList codes;
    if (!facts.barcode.isEmpty()) codes << facts.barcode;
    codes << facts.extraCodes;
    const bool positive = row.balance > Currency();
    table.push_back({codes.join(u','), facts.article, facts.name, numberText(row.price, decimalSeparator),
                     facts.unit == QStringLiteral("кг") ? QStringLiteral("1") : QString(), QString(), facts.groupName,
                     QStringLiteral("0"), QString::number(row.goods), positive ? QString() : QStringLiteral("1"),
                     positive ? numberText(row.balance, decimalSeparator) : QString()});
  }
  return table;
}

QString writeSpreadsheet(const QString& path, const std::vector<QStringList>& table) {
  // The library writes the sheet by name: beside the target first, then
  // synced and renamed over it, so an older sheet stays whole on a failure.
  const QString written = shell::temporaryNameBeside(path);
  const QByteArray writtenName = QFile::encodeName(written);
  // Rows go straight to the sheet's file with their texts inline: a table of
  // shared strings for every cell of a big list cost more than the rest.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  errno = 0;
  lxw_workbook* workbook = workbook_new_opt(writtenName.constData(), &options);
  bool done = workbook != nullptr;
  lxw_worksheet* sheet = done ? workbook_add_worksheet(workbook, "Export") : nullptr;
  done = done && sheet != nullptr;
  std::array<std::optional<lxw_format*>, 16> numberFormats{};
  for (const NumberColumn& number : kNumberColumns) {
    lxw_format* format = nullptr;
    if (done && number.format) {
      format = workbook_add_format(workbook);
      done = format != nullptr;
      if (done) format_set_num_format(format, number.format);
    }
    numberFormats.at(static_cast<size_t>(number.column)) = format;
  }
  for (size_t r = 0; done && r < table.size(); ++r)
    for (int c = 0; done && c < table[r].size(); ++c) {
      const QString& text = table[r][c];
      if (text.isEmpty()) continue;
      const auto row = static_cast<lxw_row_t>(r);
      const auto column = static_cast<lxw_col_t>(c);
      // The title row is text in every column.
      const std::optional<lxw_format*> format = r > 0 && static_cast<size_t>(c) < numberFormats.size()
                                                    ? numberFormats.at(static_cast<size_t>(c))
                                                    : std::nullopt;
      const std::optional<double> number = format ? sheetNumber(text) : std::nullopt;
      done = (number ? worksheet_write_number(sheet, row, column, *number, *format)
                     : worksheet_write_string(sheet, row, column, text.toUtf8().constData(), nullptr)) == LXW_NO_ERROR;
    }
  if (workbook) done = workbook_close(workbook) == LXW_NO_ERROR && done;
  if (!done) {
    // The library keeps no reason of its own; the system's last one says it,
    // and a folder with no room left is a full disk whatever it said.
    int code = errno;
    struct statvfs room {};
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &room) == 0 && room.f_bavail == 0)
      code = ENOSPC;
    QFile::remove(written);
    const QString text = QStringLiteral("Файл %1 не записан: %2.")
                             .arg(QDir::toNativeSeparators(path), shell::fileErrorReason(code ? code : EIO, path));
    // As the one writer says it: the older file is named only where there was one.
    return kExportFailedText + u'\n' + text +
           (QFileInfo::exists(path) ? QStringLiteral(" Прежний файл не изменён.") : QString());
  }
  // The sheet is an ordinary file, readable by the other users of the folder.
  QFile::setPermissions(
      written, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  if (const QString error = shell::replaceWithWritten(written, path); !error.isEmpty())
    return kExportFailedText + u'\n' + error;
  return {};
}

QString writeWholeFile(const QString& path, const QByteArray& bytes) {
  if (const QString error = shell::writeWholeFile(path, bytes); !error.isEmpty())
    return kExportFailedText + u'\n' + error;
  return {};
}

bool prepareBalanceReport(const QString& templatePath, const BalanceList& list, const QString& dateText,
                          reports::PreparedReport* prepared, QString* error, const QString& templateText) {
  reports::DataSource source;
  source.name = QStringLiteral("SQLot_ost");
  source.fields = {QStringLiteral("FTOVAR"),  QStringLiteral("FKOD"),   QStringLiteral("FDESCR"),
                   QStringLiteral("FUP"),     QStringLiteral("FCENAZ"), QStringLiteral("FCENAR"),
                   QStringLiteral("FITOGO"),  QStringLiteral("FSUMZS"), QStringLiteral("FSUMRS"),
                   QStringLiteral("FDATE"),   QStringLiteral("FGROUP"), QStringLiteral("F_GROUP_DESCR"),
                   QStringLiteral("FSHKOD2"), QStringLiteral("FSCLAD")};
  source.rows.reserve(list.size());
  for (int i = 0; i < list.size(); ++i) {
    const BalanceRow& row = list.at(i);
    source.rows.push_back({row.goods, row.code, row.name, row.packs, row.cost.toDouble(), row.price.toDouble(),
                           row.balance.toDouble(), row.costSum.toDouble(), row.priceSum.toDouble(), row.date, row.group,
                           row.groupName, row.article, row.warehouse});
  }
  reports::Report report;
  reports::ReportError failure;
  const bool loaded = templateText.isEmpty() ? report.loadFromFile(templatePath, &failure)
                                             : report.loadFromText(templateText, templatePath, &failure);
  if (!loaded) {
    if (error) *error = failure.text();
    return false;
  }
  report.setDataSource(source);
  report.setMasterSource(source.name);
  report.setVariableHandler([dateText](const QString& name, QVariant* value) {
    if (name.compare(QStringLiteral("DateVibor"), Qt::CaseInsensitive) != 0) return false;
    *value = dateText;
    return true;
  });
  if (!report.prepare(prepared, &failure)) {
    if (error) *error = failure.text();
    return false;
  }
  return true;
}

}  // namespace stock
