// The sale's paper receipts without the windows: the text receipt for the printer port, the goods receipt's statements.
#pragma once

#include "shell/db.h"
#include "shell/message_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <stdexcept>

namespace shell {
class ShellServices;
}

namespace sale {

// A receipt that did not reach the paper; text() says why, in plain words.
class ReceiptError : public std::runtime_error {
 public:
  explicit ReceiptError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// What the sale window's calculator shows when the receipt prints.
struct CalculatorTexts {
  QString received;  // Edit3
  QString change;    // Edit4
};

// PrintCheckEscape's six arguments, as the posting passes them.
struct TextReceiptRequest {
  QString codePage;  // kodprint: "pc866" converts, any other writes the text as it is
  QString kind;      // "prodaga" or "vozvrat"
  QString number;    // the saved document's FNUMDOC
  QString firmName;
  QString firmInn;
  QString feed;  // k_promotka: blank lines after the receipt, less one
};

// The text receipt's lines, without line ends: the firm, its tax number,
// the kind and number, three lines for each saved line (name, price,
// quantity), the calculator's lines and the feed. Prices and quantities
// are written with `decimalSeparator`. Throws ReceiptError for a feed that
// is no whole number (a blank one counts as 0), DbError.
QStringList textReceiptLines(shell::Db& db, const shell::MessageTable& messages, const TextReceiptRequest& request,
                             const CalculatorTexts& calculator, int l_strfr, QChar decimalSeparator = u'.');

// The lines as the port receives them: each ended by CR LF, in code page
// 866 for "pc866", otherwise in UTF-8 as the program holds its text.
QByteArray encodeTextReceipt(const QStringList& lines, const QString& codePage);

// The file behind a printport setting: "lpt1" to "lpt9" are the parallel
// printers /dev/lp0 to /dev/lp8; any other text is a path (a device file or
// an ordinary file), relative ones under the program folder.
QString printerPortPath(const QString& printport);

// Writes the bytes to the port, replacing what an ordinary file held.
// Throws ReceiptError naming the port when it cannot be opened or written.
void writeToPrinterPort(const QString& printport, const QByteArray& bytes);

// PrintCheckEscape: the receipt of the saved sale to the port named by
// printport. Throws ReceiptError or DbError; nothing is written to the
// port before the lines are complete.
void printTextReceipt(shell::ShellServices& services, const TextReceiptRequest& request,
                      const CalculatorTexts& calculator, QChar decimalSeparator = u'.');

// A statement of the print window's queries with its values.
struct PrintStatement {
  QString sql;
  QVariantList values;
};

// What the print window's queries open for the goods receipt of a saved
// sale: its header, its lines by line number, the buyer (the header's
// FFIRM) and the selling firm (FPFIRM).
struct GoodsReceiptStatements {
  PrintStatement header;
  PrintStatement lines;
  PrintStatement buyer;
  PrintStatement seller;
};

// Throws ReceiptError when no sale has that number, DbError.
GoodsReceiptStatements goodsReceiptStatements(shell::Db& db, const QString& number);

}  // namespace sale
