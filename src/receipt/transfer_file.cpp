/*
 * Turns the bytes of a transfer file into checked lines and copies those lines into an empty
 * receipt. The parsing half works on bytes alone and knows no document, and its result holds
 * either lines or an error, since every refusal empties the lines gathered so far. The loading
 * half tests that error before it appends anything, so a bad line deep in the file leaves the
 * receipt as it was. Only after the last line is in are the totals worked out.
 */
#include "receipt/transfer_file.h"

#include "receipt/receipt_lines.h"
#include "shell/code_pages.h"

#include <QFile>
#include <QFileInfo>
#include <limits>

namespace receipt {

namespace {

// Both the line and the field count from 1, as the operator would count them in the file.
QString fieldError(const QString& file, int line, int field, const QString& problem) {
  return QStringLiteral("Файл %1, строка %2, поле %3: %4").arg(file).arg(line).arg(field).arg(problem);
}

}  // namespace

// Empty bytes split into one empty text, which the check for the last line break skips, so an
// empty file gives no lines and no error. A blank line anywhere else is refused as a line of 0
// fields.
TransferRead readTransferLines(const QByteArray& bytes, const QString& fileName) {
  TransferRead read;
  QString text = shell::decodeWindows1251(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList textLines = text.split(u'\n');
  int number = 0;
  for (const QString& textLine : textLines) {
    ++number;
    // The last line break ends the file, not an empty line.
    if (number == textLines.size() && textLine.isEmpty()) break;
    // Eighteen fields each closed by ";" split into 19 pieces, the last being whatever follows the
    // final ";". A line with 17 semicolons gives 18 pieces, is refused here, and is reported as 17
    // fields with field 18 at fault.
    QStringList fields = textLine.split(u';');
    if (fields.size() <= kTransferFields) {
      read.error = fieldError(fileName, number, static_cast<int>(fields.size()),
                              QStringLiteral("в строке %1 полей вместо %2, каждое с \";\" в конце")
                                  .arg(fields.size() - 1)
                                  .arg(kTransferFields));
      read.lines.clear();
      return read;
    }
    // A control character (a NUL cuts the name where it is stored) is a
    // damaged line; the tab is a blank like any other.
    for (int position = 1; position <= kTransferFields; ++position)
      for (QChar c : fields.at(position - 1))
        if (c.category() == QChar::Other_Control && c != u'\t') {
          read.error = fieldError(fileName, number, position,
                                  QStringLiteral("управляющий знак (код %1) в тексте").arg(c.unicode()));
          read.lines.clear();
          return read;
        }
    // A ";" inside a value travels as "^".
    for (QString& field : fields) field = field.trimmed().replace(u'^', u';');
    // Takes the field numbers of the file format, which start at 1, so the calls below can be
    // compared with the comments of TransferLine.
    const auto field = [&fields](int position) { return fields.at(position - 1); };

    bool ok = false;
    // Read as 64 bits first, so that a key such as 3000000000 parses and is then refused for
    // exceeding int. The line keeps the text of the key, not this number.
    const qint64 goods = field(4).toLongLong(&ok);
    if (!ok || goods <= 0 || goods > std::numeric_limits<int>::max()) {
      read.error = fieldError(fileName, number, 4, QStringLiteral("код товара «%1» — не целое число").arg(field(4)));
      read.lines.clear();
      return read;
    }
    for (int position : {7, 9, 10, 11, 12, 13, 14}) {
      const QString value = field(position);
      // The quantity, the prices and the sums always stand in a receipt
      // line; only the pack size and the packages may be left unset.
      const bool mayBeEmpty = position == 9 || position == 14;
      // A blank counts as zero here, so an unset optional can only mean text that did not parse.
      // The tests below rely on their order: the unset case must be ruled out before the amount is
      // dereferenced.
      const std::optional<Currency> amount = value.isEmpty() ? Currency() : Currency::parse(value);
      QString problem;
      if (value.isEmpty() && !mayBeEmpty)
        problem = QStringLiteral("пустое поле, а нужно число");
      else if (!amount)
        problem = QStringLiteral("«%1» — не число").arg(value);
      else if (!amount->withinLimit())
        problem = QStringLiteral("%1 больше допустимого %2").arg(value, Currency::limit().toString());
      else if (*amount < Currency())
        problem = QStringLiteral("%1 — отрицательное число").arg(value);
      if (!problem.isEmpty()) {
        read.error = fieldError(fileName, number, position, problem);
        read.lines.clear();
        return read;
      }
    }
    // Filled by position in the order TransferLine declares its members. All of them are QString,
    // so reordering the struct would still compile and put texts into the wrong columns.
    read.lines.push_back({field(3), field(4), field(6), field(7), field(8), field(9), field(10), field(11), field(12),
                          field(13), field(14), field(17), field(18)});
  }
  return read;
}

bool loadTransferFile(const ReceiptContext& context, ReceiptDocument& document, const QString& path) {
  // Refuses without a message.
  if (!document.isEmpty() || document.doc_saved) return false;
  QFile file(path);
  const QString name = QFileInfo(path).fileName();
  if (!file.open(QIODevice::ReadOnly)) {
    context.tell(QStringLiteral("Не удалось открыть файл ") + name + QStringLiteral(": ") + file.errorString());
    return false;
  }
  // The whole file is parsed before the first appendLine, which is what makes the load all or
  // nothing.
  const TransferRead read = readTransferLines(file.readAll(), name);
  if (!read.error.isEmpty()) {
    context.tell(read.error);
    return false;
  }
  for (const TransferLine& line : read.lines) {
    const int row = document.appendLine();
    document.setCell(row, ColNumber, QString::number(row));
    document.setCell(row, ColBarcode, line.barcode);
    document.setCell(row, ColGoods, line.goods);
    document.setCell(row, ColName, line.name);
    document.setCell(row, ColQuantity, line.quantity);
    document.setCell(row, ColUnit, line.unit);
    document.setCell(row, ColPackSize, line.packSize);
    document.setCell(row, ColRetailPrice, line.retailPrice);
    document.setCell(row, ColPurchasePrice, line.purchasePrice);
    document.setCell(row, ColPurchaseSum, line.purchaseSum);
    document.setCell(row, ColRetailSum, line.retailSum);
    document.setCell(row, ColPackages, line.packages);
    // The markup is worked out from the cells just written, so both price cells have to be set
    // before this step.
    document.setCell(
        row, ColMarkup,
        QString::number(markupPercent(document.amount(row, ColPurchasePrice), document.amount(row, ColRetailPrice))));
  }
  Itogo(context, document);
  return true;
}

}  // namespace receipt
