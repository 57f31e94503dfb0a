/*
 * Checks and repairs posted documents, and loads prices and barcodes from text files. The
 * operations that write follow one path: the whole input is checked first and a bad line leaves
 * through refused() before anything is changed, then a PostingUnit is opened, the statements run
 * inside it, and commitUnit() closes the work. The two loads also share readPairs(), which turns a
 * file into name and value pairs and remembers where each stood. The checks only select and hand
 * back lists of numbers or lines.
 */
#include "admin/repair_tools.h"

#include "catalog/barcode_store.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"
#include "shell/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace admin {

namespace {

QString journalTable(CheckedJournal journal) {
  return journal == CheckedJournal::Sales ? QStringLiteral("TJRASCHOD") : QStringLiteral("TJPRICHOD");
}

QDate typedDate(const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy")); }

// Blanks around the number are accepted, anything else beside it is not: " 12 " gives 12, while
// "12a", "1.5", an empty text or a number beyond 64 bits gives none.
std::optional<qint64> wholeNumber(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return value;
}

QString lineOf(const QString& file, int index, const QString& line) {
  return QStringLiteral("Файл %1, строка %2 «%3»").arg(QFileInfo(file).fileName()).arg(index + 1).arg(line);
}

ServiceOutcome refused(const QString& why) { return {false, why}; }

// A name;value file in the Windows code page; blank lines are skipped.
struct PairLine {
  // Position in the file with blank lines counted, so a message points to the line an editor
  // shows.
  int index = 0;
  QString text;
  QString name;
  QString value;
};

// One line without a ";" fails the whole file: `error` is set and no pairs come back. An empty
// file is no error and gives an empty list. The first ";" splits the line, so "Bolt;12,50" becomes
// the name "Bolt" and the value "12.50". The name keeps its blanks, because it is later compared
// with FDESCR as it stands.
std::optional<std::vector<PairLine>> readPairs(const QString& path, QString& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("Файл %1 не читается.").arg(path);
    return std::nullopt;
  }
  QStringDecoder decoder("Windows-1251");
  const QStringList lines = QString(decoder(file.readAll())).split(u'\n');
  std::vector<PairLine> pairs;
  for (int index = 0; index < lines.size(); ++index) {
    QString line = lines[index];
    // Splitting at the line feed leaves the carriage return of a Windows line end on the line;
    // kept, it would become part of the value.
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.trimmed().isEmpty()) continue;
    const qsizetype split = line.indexOf(u';');
    if (split < 0) {
      error =
          lineOf(path, index, line) + QStringLiteral(": нет «;» между наименованием и значением. Ничего не загружено.");
      return std::nullopt;
    }
    // Only the value has its commas turned into points; `text` stays as written, for the messages.
    pairs.push_back({index, line, line.left(split), line.mid(split + 1).replace(u',', u'.')});
  }
  return pairs;
}

// The hook runs after the last statement and while the unit is still open, so an exception thrown
// from it skips the commit.
void commitUnit(shell::PostingUnit& unit, const std::function<void()>& beforeCommit) {
  if (beforeCommit) beforeCommit();
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
}

}  // namespace

std::optional<Period> readPeriod(const QString& fromText, const QString& toText) {
  const Period period{typedDate(fromText), typedDate(toText)};
  if (!period.from.isValid() || !period.to.isValid()) return std::nullopt;
  return period;
}

// The period is bound twice, once for the journal and once for the ledger. A ledger row with the
// right number but a date outside the period therefore does not count: for March, document 12 of 5
// March is listed if its only ledger row is dated 2 April.
QStringList postingsWithoutLedger(shell::Db& db, CheckedJournal journal, const Period& period) {
  // CHAR numbers compare padded: "12" meets "12" and never "123".
  QSqlQuery query = db.exec(QStringLiteral("select j.FNUMDOC from %1 j where j.FUD = 0 and j.FREG1 = 1 and "
                                           "j.FDATE between ? and ? and not exists (select 1 from TOSTATOK o "
                                           "where o.FNUMDOC = j.FNUMDOC and o.FDATE between ? and ?) order by j.FID")
                                .arg(journalTable(journal)),
                            {period.from, period.to, period.from, period.to});
  QStringList numbers;
  while (shell::Db::next(query)) numbers.append(query.value(0).toString().trimmed());
  return numbers;
}

ServiceOutcome markUnposted(shell::Db& db, CheckedJournal journal, const QStringList& lines, const QString& reportPath,
                            const std::function<void()>& beforeCommit) {
  // All lines are checked before the unit is opened, so a bad last line still leaves the journal
  // untouched. The trimmed text is kept, not the parsed number, and it serves both the update and
  // the report.
  QStringList numbers;
  for (int index = 0; index < lines.size(); ++index) {
    const QString line = lines[index].trimmed();
    if (line.isEmpty()) continue;
    if (!wholeNumber(line))
      return refused(QStringLiteral("Строка %1 списка «%2» — не номер документа. Ничего не изменено.")
                         .arg(index + 1)
                         .arg(lines[index]));
    numbers.append(line);
  }
  {
    // The enclosing block ends the unit before the report is written, so the file lists only
    // documents whose change is already committed.
    shell::PostingUnit unit(db);
    // Only a posted entry is set back: a deferred sale stays deferred.
    const QString update =
        QStringLiteral("update %1 set FREG1 = 0 where FNUMDOC = ? and FREG1 = 1").arg(journalTable(journal));
    for (const QString& number : numbers) db.execPrepared(update, {number});
    commitUnit(unit, beforeCommit);
  }
  // Every number ends with a line break, the last one too: 5 and 7 give "5\r\n7\r\n". An empty
  // list is handled apart, so that the file is empty and does not hold a lone line break.
  const QByteArray text = numbers.isEmpty() ? QByteArray() : (numbers.join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
  // The outcome stays ok here: the marks are committed by now and a failed report does not undo
  // them. The message tells the user about the file.
  if (const QString error = shell::writeWholeFile(reportPath, text); !error.isEmpty())
    return {true, QStringLiteral("Отметки сделаны, но список документов не сохранён. ") + error};
  const QString what =
      journal == CheckedJournal::Sales ? QStringLiteral("Сбойные продажи") : QStringLiteral("Сбойные закупки");
  const QFileInfo info(reportPath);
  return {true, what + QStringLiteral(" отмечены как не проведенные. Файл  ") + info.absolutePath() + u'/' +
                    info.fileName() + QStringLiteral(" создан")};
}

NumberRange dayNumberRange(shell::Db& db, bool byCash, const QDate& day) {
  const QString sql = byCash ? QStringLiteral("select min(FDOCSCLAD), max(FDOCSCLAD) from TKASSAR where FDATE = ?")
                             : QStringLiteral("select min(FID), max(FID) from TDRASCHOD where FDATE = ?");
  QSqlQuery query = db.exec(sql, {day});
  NumberRange range;
  // min and max return one row even for a day without documents, with nulls in it. The null checks
  // are what leave both texts empty then.
  if (shell::Db::next(query)) {
    if (!query.value(0).isNull()) range.first = query.value(0).toString();
    if (!query.value(1).isNull()) range.last = query.value(1).toString();
  }
  return range;
}

// The steps depend on their order. The headers of the range are redated first, and the select that
// follows then finds them together with those that had the date before. With a range of 100 to 102
// and header 90 already on `day`, the journal and ledger are updated for 90, 100, 101 and 102, but
// the cash tables for 100 to 102 only.
ServiceOutcome moveSalesDate(shell::Db& db, const QDate& day, const QString& firstText, const QString& lastText,
                             const std::function<void()>& beforeCommit) {
  const std::optional<qint64> first = wholeNumber(firstText);
  const std::optional<qint64> last = wholeNumber(lastText);
  // A range of one document, with first equal to last, is accepted; only a first number above the
  // last is refused.
  if (!first || !last || *first > *last)
    return refused(QStringLiteral("Диапазон номеров «%1»–«%2» должен состоять из двух целых чисел, первое не больше "
                                  "второго. Ничего не изменено.")
                       .arg(firstText, lastText));
  shell::PostingUnit unit(db);
  db.exec(QStringLiteral("update TDRASCHOD set FDATE = ? where FID between ? and ?"), {day, *first, *last});
  // Every header dated `day` now, moved or not, takes its journal entry and
  // sale rows of the ledger along (returns stay where they are).
  QStringList keys;
  // The keys are read to the end before the updates begin, so no cursor is open over the headers
  // while the loop writes.
  QSqlQuery headers = db.exec(QStringLiteral("select FID from TDRASCHOD where FDATE = ?"), {day});
  while (shell::Db::next(headers)) keys.append(headers.value(0).toString());
  for (const QString& key : keys) {
    db.execPrepared(QStringLiteral("update TJRASCHOD set FDATE = ? where FNUMDOC = ?"), {day, key});
    // Other ledger rows can carry the same document number; the two codes limit the change to sale
    // rows.
    db.execPrepared(QStringLiteral("update TOSTATOK set FDATE = ? where FNUMDOC = ? and FCODEDOC = 2 and FKODOB = 2"),
                    {day, key});
  }
  db.exec(QStringLiteral("update TKASSAP set FDATE = ? where FDOCSCLAD between ? and ?"), {day, *first, *last});
  // TKASSA is also filtered by FOBOROT, so rows of another kind in the same number range keep
  // their date.
  db.exec(QStringLiteral("update TKASSA set FDATE = ? where FOBOROT = ? and FDOCSCLAD between ? and ?"),
          {day, QStringLiteral("Расход"), *first, *last});
  commitUnit(unit, beforeCommit);
  return {true, QStringLiteral("Выполнено для ") + day.toString(QStringLiteral("dd.MM.yyyy"))};
}

// The inner select yields 1 or null, and null sends the number to `missing`. The count then
// restores one entry per line: a document 12 with three lines and no ledger row puts "12" into
// `missing` three times. The ledger's date plays no part in this check.
NumberCheck checkDocumentNumbers(shell::Db& db, bool purchases) {
  // Grouped by number: the ledger is asked once per document, not per line.
  QSqlQuery query = db.exec(QStringLiteral("select d.FNUMDOC, count(*), (select first 1 1 from TOSTATOK o where "
                                           "o.FNUMDOC = d.FNUMDOC) from %1 d group by d.FNUMDOC")
                                .arg(purchases ? QStringLiteral("TDDPRICHOD") : QStringLiteral("TDDRASCHOD")));
  NumberCheck check;
  while (shell::Db::next(query)) {
    const QString number = query.value(0).toString().trimmed();
    QStringList& list = query.value(2).isNull() ? check.missing : check.present;
    for (int line = 0; line < query.value(1).toInt(); ++line) list.append(number);
  }
  return check;
}

QStringList periodErrors(shell::Db& db) {
  // Goods and number must meet in the same TDDS row; a row for these goods under another number
  // does not clear the ledger row.
  QSqlQuery query = db.exec(
      QStringLiteral("select o.FTOVAR, o.FDATE, o.FNUMDOC from TOSTATOK o where o.FDATE >= ? and o.FKODOB = 2 and "
                     "not exists (select 1 from TDDS d where d.FTOVAR = o.FTOVAR and d.FNUMDOC = o.FNUMDOC) "
                     "order by o.FID"),
      {QDate(2015, 7, 20)});
  QStringList lines;
  while (shell::Db::next(query))
    lines.append(query.value(0).toString() + u' ' + query.value(1).toDate().toString(QStringLiteral("dd.MM.yyyy")) +
                 u' ' + query.value(2).toString().trimmed());
  return lines;
}

ServiceOutcome loadPurchasePrices(shell::Db& db, const QString& path, const std::function<void()>& beforeCommit) {
  QString error;
  const std::optional<std::vector<PairLine>> pairs = readPairs(path, error);
  if (!pairs) return refused(error);
  // Every price is parsed before the unit opens, so a bad line means that no update has run. Zero
  // passes and a negative price is refused.
  std::vector<std::pair<QString, shell::Currency>> prices;
  for (const PairLine& pair : *pairs) {
    QString reason;
    const std::optional<shell::Currency> price = shell::readAmount(pair.value, shell::AmountRule::NotNegative, &reason);
    if (!price)
      return refused(lineOf(path, pair.index, pair.text) + QStringLiteral(": цена ") + reason +
                     QStringLiteral(". Ничего не загружено."));
    prices.emplace_back(pair.name, *price);
  }
  int changed = 0;
  shell::PostingUnit unit(db);
  for (const auto& [name, price] : prices) {
    shell::PreparedQuery update =
        db.execPrepared(QStringLiteral("update TNOMENKL set FCENAZ = ? where FDESCR = ?"), {price.toVariant(), name});
    // Names need not be unique, so this counts goods, not lines: two lines, one matching two goods
    // and the other one, report 2 lines and 3 goods. A name that matches nothing adds 0. Of two
    // lines with the same name the later price stays, as the updates follow the file's order.
    changed += update.query().numRowsAffected();
  }
  commitUnit(unit, beforeCommit);
  return {true, QStringLiteral("Загружено строк: %1, изменено товаров: %2.").arg(prices.size()).arg(changed)};
}

// The first loop only reads and decides, and collects the rows to add; the inserts come after the
// whole file has passed. The final message counts added rows: of five lines with one unknown name
// and one barcode already held, it reports 3.
ServiceOutcome loadBarcodes(shell::Db& db, const QString& path, const std::function<void()>& beforeCommit) {
  QString error;
  const std::optional<std::vector<PairLine>> pairs = readPairs(path, error);
  if (!pairs) return refused(error);
  catalog::BarcodeStore store(db);
  struct NewBarcode {
    QString code;
    QString barcode;
  };
  std::vector<NewBarcode> rows;
  QSet<QString> inFile;
  for (const PairLine& pair : *pairs) {
    const QString barcode = catalog::trimmedCode(pair.value);
    shell::PreparedQuery goods = db.execPrepared(
        QStringLiteral("select first 1 FID, FKOD from TNOMENKL where FDESCR = ? order by FID"), {pair.name});
    // Unknown goods are skipped before the barcode is looked at, so an empty barcode on such a
    // line does not refuse the file.
    if (!goods.next()) continue;
    const QString fid = goods.value(0).toString();
    const QString code = goods.value(1).toString().trimmed();
    if (barcode.isEmpty() || !catalog::barcodeTextProblem(code, barcode).isEmpty())
      return refused(lineOf(path, pair.index, pair.text) + QStringLiteral(": штрих-код пуст или с управляющим "
                                                                          "символом. Ничего не загружено."));
    const catalog::BarcodeDuplicates held = store.duplicatesOf(barcode);
    // The two places name their owner differently: extra barcodes by the goods' code, the main one
    // by the goods' FID. The database knows nothing yet of earlier lines, so `inFile` is what
    // catches a barcode repeated in the file.
    if ((held.inExtra && held.extraOwner != code) || (held.inMain && held.mainOwner != fid) || inFile.contains(barcode))
      return refused(lineOf(path, pair.index, pair.text) +
                     QStringLiteral(": штрих-код уже есть у другого товара. Ничего не загружено."));
    // Recorded before the skip below, so a second line with this barcode is refused even when the
    // goods hold it already.
    inFile.insert(barcode);
    if (held.any()) continue;  // the goods carry it already
    rows.push_back({code, barcode});
  }
  shell::PostingUnit unit(db);
  for (const NewBarcode& row : rows)
    db.execPrepared(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (gen_id(GEN_TSHKOD, 1), ?, ?)"),
                    {row.code, row.barcode});
  commitUnit(unit, beforeCommit);
  return {true, QStringLiteral("Добавлено штрих-кодов: %1.").arg(rows.size())};
}

}  // namespace admin
