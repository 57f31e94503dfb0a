/*
 * Reads a program log into an index of lines, copies a log to the archive folder and removes it,
 * and turns logged sale and receipt lines back into data. readLogLines builds a LogLines that
 * keeps the bytes and the offset where each line starts, and text is decoded only for the lines
 * asked for. The two parsers take lists of such lines and are all or nothing: one bad line leaves
 * an empty result with an error that names it. A parsed receipt then goes to lookUpReceiptParties,
 * which matches its codes with the firm and warehouse tables.
 */
#include "admin/audit_log.h"

#include "shell/shared_routines.h"
#include "shell/whole_file.h"

#include <QByteArrayMatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace admin {

namespace {

// The distance in bytes between two progress reports, which is also how often a cancel is noticed;
// it is not the size of a read.
constexpr qint64 kReadChunk = 4 * 1024 * 1024;

// The line as a message names it: its number in the list and its text, cut.
QString lineRef(int index, const QString& line) {
  const QString shown = line.size() > 80 ? line.left(80) + QStringLiteral("…") : line;
  return QStringLiteral("Строка %1 «%2»").arg(index + 1).arg(shown);
}

std::optional<Currency> amountOf(const QString& text) {
  return shell::readAmount(text, shell::AmountRule::NotNegative);
}

// Matches "12", "12.50" and "12,5" with spaces around them, but no sign and no ".5". Its inner
// group does not capture, so the patterns built from it can number their own groups without
// counting it.
const QString kAmount = QStringLiteral("\\s*[0-9]+(?:[.,][0-9]+)?\\s*");

}  // namespace

// Gives nullopt both when the file cannot be opened and when the reading is cancelled; an empty
// file gives a list of no lines. The size is taken once, so a mapped log shows nothing appended
// after that.
std::optional<LogLines> readLogLines(const QString& path, const std::function<void(qint64, qint64)>& progress,
                                     const std::atomic_bool* cancel) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const qint64 total = file.size();
  LogLines lines;
  // The log is mapped, not copied: the window holds a log of hundreds of
  // megabytes at the cost of the pages it shows or searches. A log that
  // cannot be mapped is read whole.
  if (total > 0) {
    auto mapped = std::make_shared<QFile>(path);
    const uchar* map = mapped->open(QIODevice::ReadOnly) ? mapped->map(0, total) : nullptr;
    if (map) {
      // fromRawData copies nothing, so the bytes are valid only while the mapping exists. mapped_
      // holds the file that owns it and must live as long as data_.
      lines.data_ = QByteArray::fromRawData(reinterpret_cast<const char*>(map), total);
      lines.mapped_ = std::move(mapped);
    } else {
      lines.data_ = file.readAll();
    }
  }
  const char* begin = lines.data_.constData();
  const char* end = begin + lines.data_.size();
  const char* reported = begin;
  for (const char* at = begin; at < end;) {
    // Only a position before the end starts a line, so a final newline adds no empty one: "a\nb\n"
    // gives the starts 0 and 2.
    lines.starts_.push_back(at - begin);
    const void* newline = std::memchr(at, '\n', static_cast<size_t>(end - at));
    at = newline ? static_cast<const char*>(newline) + 1 : end;
    // The last line always comes through here, so the progress ends at the full size, and a cancel
    // set late still gives nullopt.
    if (at - reported >= kReadChunk || at == end) {
      if (cancel && cancel->load()) return std::nullopt;
      if (progress) progress(at - begin, lines.data_.size());
      reported = at;
    }
  }
  return lines;
}

// Gives the end of the line's text without its line break: for "ab\r\n" at 0 it goes from 4 to 2.
// The comparison with start keeps an empty line from reaching into the line before. The index is
// not checked here, so callers must pass a valid one.
qsizetype LogLines::endOf(int index) const {
  const qsizetype start = starts_[static_cast<size_t>(index)];
  qsizetype end = index + 1 < size() ? starts_[static_cast<size_t>(index) + 1] : data_.size();
  if (end > start && data_.at(end - 1) == '\n') --end;
  if (end > start && data_.at(end - 1) == '\r') --end;
  return end;
}

QString LogLines::line(int index) const {
  if (index < 0 || index >= size()) return {};
  const qsizetype start = starts_[static_cast<size_t>(index)];
  return QString::fromUtf8(data_.constData() + start, endOf(index) - start);
}

QStringList LogLines::all() const {
  QStringList lines;
  lines.reserve(size());
  for (int index = 0; index < size(); ++index) lines.append(line(index));
  return lines;
}

// The search is exact, case included. Blank text finds nothing, but spaces around other text are
// searched for as typed.
QStringList LogLines::filtered(const QString& text) const {
  if (text.trimmed().isEmpty()) return {};
  // UTF-8 keeps a text's bytes a text: the typed text is looked for in the
  // bytes, and only the lines found are decoded.
  const QByteArrayMatcher matcher(text.toUtf8());
  QStringList found;
  qsizetype from = 0;
  while (true) {
    const qsizetype hit = matcher.indexIn(data_, from);
    if (hit < 0) break;
    // The line of a hit is the last one that starts at or before it. With starts 0, 10 and 25, a
    // hit at 12 finds 25 as the next start, so the index is 1.
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), hit);
    const int index = static_cast<int>(next - starts_.begin()) - 1;
    // Drops a match that runs into the line break or beyond. Later matches in the same line would
    // end further still, so going on from the next line loses nothing, and a line with several
    // hits is listed once.
    if (hit + matcher.pattern().size() <= endOf(index)) found.append(line(index));
    from = next == starts_.end() ? data_.size() : *next;
  }
  return found;
}

QString archivedLogName(const QDate& day, bool operationsLog) {
  return day.toString(QStringLiteral("yyyyMMdd")) +
         (operationsLog ? QStringLiteral("_derado7re_p.log") : QStringLiteral("_derado7re.log"));
}

ArchiveOutcome archiveLog(const shell::Logs& logs, bool operationsLog, const QString& archFolderSetting,
                          const QDate& today) {
  ArchiveOutcome outcome;
  const QString log = operationsLog ? logs.operationsLogPath() : logs.eventLogPath();
  if (!QFileInfo(log).isFile()) return outcome;
  const QString failed = QStringLiteral("Uncorrect archive folder-") + archFolderSetting;
  bool standIn = false;
  const QString folder = logs.archiveFolder(archFolderSetting, &standIn);
  if (standIn) QDir().mkpath(folder);
  const QString target = folder + archivedLogName(today, operationsLog);
  if (!QFileInfo(folder).isDir()) {
    outcome.error = failed;
    return outcome;
  }
  // An earlier archive copy is replaced only by a whole one, and the log is
  // removed only when its copy is on the disk.
  QFile source(log);
  if (!source.open(QIODevice::ReadOnly)) {
    outcome.error = failed + u'\n' + source.errorString();
    return outcome;
  }
  if (const QString error = shell::writeWholeFile(target, source.readAll()); !error.isEmpty()) {
    outcome.error = failed + u'\n' + error;
    return outcome;
  }
  // Windows does not delete a file that is still open, so the source is closed before the removal.
  source.close();
  outcome.archived = QFile::remove(log);
  return outcome;
}

LoggedSale readLoggedSale(const QStringList& lines) {
  // Checks the line as a whole first, because the item pattern alone would pick out good items and
  // pass over damaged text between them.
  static const QRegularExpression whole(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d ---"
                                                       "(?:-S\\d code=\\s*\\d+\\s*-qw=%1-price=%1)+$")
                                            .arg(kAmount));
  // The lookahead makes an item end where the next begins or the line ends, without consuming the
  // next one's start.
  static const QRegularExpression item(
      QStringLiteral("-S(\\d) code=\\s*(\\d+)\\s*-qw=(%1)-price=(%1)(?=-S\\d code=|$)").arg(kAmount));
  LoggedSale sale;
  for (int index = 0; index < lines.size(); ++index) {
    const QString& line = lines[index];
    if (line.startsWith(QStringLiteral("vvod-minus"))) continue;
    if (!whole.match(line).hasMatch()) {
      sale.items.clear();
      sale.error =
          lineRef(index, line) + QStringLiteral(" — не строка продажи из журнала операций. Ничего не добавлено.");
      return sale;
    }
    auto matches = item.globalMatch(line);
    while (matches.hasNext()) {
      const QRegularExpressionMatch m = matches.next();
      const std::optional<Currency> quantity = amountOf(m.captured(3));
      const std::optional<Currency> price = amountOf(m.captured(4));
      if (!quantity || !price) {
        sale.items.clear();
        sale.error = lineRef(index, line) + QStringLiteral(" — количество или цена не число. Ничего не добавлено.");
        return sale;
      }
      // Any digit after -S except 0 sets the flag. The code stays text, which keeps its leading
      // zeros, and the price keeps its logged spelling although it was parsed above as a check.
      sale.items.push_back({m.captured(1) != u"0", m.captured(2), *quantity, m.captured(4).trimmed()});
    }
  }
  return sale;
}

LoggedReceipt readLoggedReceipt(const QStringList& lines) {
  // The number and the supplier code stop at the first marker that fits, while the basis is greedy
  // and runs to the last "-sum-": "-OSN-a-sum-b-sum-5" gives the basis "a-sum-b".
  static const QRegularExpression header(
      QStringLiteral("^(\\d\\d\\.\\d\\d\\.\\d{4}) (\\d\\d:\\d\\d:\\d\\d) ---"
                     "-Zsaved=-skl-\\s*(\\d+)\\s*-nd-(.*?)-post-(.*?)-OSN-(.*)"
                     "-sum-[^-]*$"));
  static const QRegularExpression goods(
      QStringLiteral("^code-\\s*(\\d+)\\s*-inprice-(%1)-outprice-(%1)-qw-(%1)$").arg(kAmount));
  LoggedReceipt receipt;
  // Replaces the whole receipt, so header fields and lines already read are not returned with the
  // error.
  auto refuse = [&receipt](int index, const QString& line, const QString& why) {
    receipt = LoggedReceipt();
    receipt.error = lineRef(index, line) + why + QStringLiteral(" Ничего не добавлено.");
    return receipt;
  };
  if (lines.isEmpty()) {
    receipt.error = QStringLiteral("Список пуст: нужна строка заголовка закупки и строки её товаров.");
    return receipt;
  }
  const QRegularExpressionMatch h = header.match(lines.first());
  if (!h.hasMatch()) return refuse(0, lines.first(), QStringLiteral(" — не заголовок закупки из журнала операций."));
  receipt.date = h.captured(1);
  receipt.time = h.captured(2);
  receipt.warehouse = h.captured(3);
  receipt.number = h.captured(4).trimmed();
  receipt.supplierCode = h.captured(5).trimmed();
  receipt.basis = h.captured(6).trimmed();
  for (int index = 1; index < lines.size(); ++index) {
    const QRegularExpressionMatch m = goods.match(lines[index]);
    const std::optional<Currency> purchase = m.hasMatch() ? amountOf(m.captured(2)) : std::nullopt;
    const std::optional<Currency> retail = m.hasMatch() ? amountOf(m.captured(3)) : std::nullopt;
    const std::optional<Currency> quantity = m.hasMatch() ? amountOf(m.captured(4)) : std::nullopt;
    if (!purchase || !retail || !quantity)
      return refuse(index, lines[index], QStringLiteral(" — не строка товара закупки из журнала операций."));
    // The order differs from the log's, where the quantity comes last: captures 1, 4, 2 and 3.
    receipt.lines.push_back({m.captured(1), *quantity, *purchase, *retail});
  }
  return receipt;
}

ReceiptParties lookUpReceiptParties(shell::Db& db, const LoggedReceipt& receipt, const QString& firmSetting) {
  ReceiptParties parties;
  // The condition becomes part of the SQL, so it must be fixed text, with the value bound. When no
  // row is found, code and name stay as they were.
  auto firmRow = [&db](const QString& where, const QVariant& value, QString& code, QString& name) {
    QSqlQuery query = db.exec(QStringLiteral("select FOBJECT, FSHORTNAME from TFIRM where ") + where, {value});
    if (!shell::Db::next(query)) return false;
    code = query.value(0).toString().trimmed();
    name = query.value(1).toString().trimmed();
    return true;
  };
  // The supplier's code is looked up as FOBJECT first, and only if that fails and it is a number,
  // as the key FID. A party that is not found stays blank, with no error.
  if (!receipt.supplierCode.isEmpty() &&
      !firmRow(QStringLiteral("FOBJECT = ?"), receipt.supplierCode, parties.supplierCode, parties.supplierName)) {
    bool number = false;
    const int key = receipt.supplierCode.toInt(&number);
    if (number) firmRow(QStringLiteral("FID = ?"), key, parties.supplierCode, parties.supplierName);
  }
  const QString firm = firmSetting.trimmed().isEmpty() ? QStringLiteral("0") : firmSetting.trimmed();
  QString foundFirm;
  if (firmRow(QStringLiteral("FOBJECT = ?"), firm, foundFirm, parties.firmName)) parties.firmCode = firm;
  bool number = false;
  const int warehouse = receipt.warehouse.toInt(&number);
  if (number) {
    QSqlQuery query = db.exec(QStringLiteral("select FID, FDESCR from TSKLAD where FID = ?"), {warehouse});
    if (shell::Db::next(query)) {
      parties.warehouseKey = query.value(0).toString().trimmed();
      parties.warehouseName = query.value(1).toString().trimmed();
    }
  }
  return parties;
}

}  // namespace admin
