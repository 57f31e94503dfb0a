/*
 * Turns a saved sale into paper output in two separate ways. For the text receipt, the lines are
 * composed from the database and the message table, encoded as bytes and written to the configured
 * port, in that order. For the goods receipt, only statements with their bound values are
 * prepared, and the caller runs them. Failures the code detects itself, such as a bad feed
 * setting, an unknown sale or a port that cannot be written, are thrown as ReceiptError with a
 * text for the user.
 */
#include "sale/paper_receipts.h"

#include "sale/sale_posting.h"
#include "shell/code_pages.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

#include <QFile>
#include <QRegularExpression>

namespace sale {

namespace {

constexpr int kSalesPage = 3;
const QString kCalculatorLine = QStringLiteral("========= Calculator =============");
const QString kNothingPaid = QStringLiteral(":0 ");

QString amountText(shell::Currency value, QChar decimalSeparator) {
  QString text = value.toString();
  if (decimalSeparator != u'.') text.replace(u'.', decimalSeparator);
  return text;
}

// Surrounding spaces are accepted, so " 3 " gives 3, while "3.5" or "abc" throws.
int feedLines(const QString& feed) {
  const QString trimmed = feed.trimmed();
  // Nothing set, nothing to advance beyond the receipt's last line.
  if (trimmed.isEmpty()) return 0;
  bool ok = false;
  const int lines = trimmed.toInt(&ok);
  if (!ok) throw ReceiptError(QStringLiteral("Число строк прогона бумаги «%1» — не целое число").arg(feed));
  return lines;
}

}  // namespace

QStringList textReceiptLines(shell::Db& db, const shell::MessageTable& messages, const TextReceiptRequest& request,
                             const CalculatorTexts& calculator, int l_strfr, QChar decimalSeparator) {
  // Read first, so that a bad feed setting stops the receipt before the database is queried.
  const int feed = feedLines(request.feed);
  QStringList lines;
  lines << QString(8, u' ') + request.firmName.trimmed();
  lines << QStringLiteral("     INN ") + request.firmInn.trimmed();
  // Stays empty for any other kind, and the line then shows the number alone.
  QString kind;
  if (request.kind == u"prodaga") kind = messages.mess(kSalesPage, 3);
  if (request.kind == u"vozvrat") kind = messages.mess(kSalesPage, 4);
  lines << QString(8, u' ') + kind + request.number;
  for (const fiscal::ReceiptLine& line : receiptLines(db, request.number, l_strfr)) {
    lines << line.name.trimmed();
    lines << messages.mess(kSalesPage, 48) + amountText(line.price, decimalSeparator);
    lines << messages.mess(kSalesPage, 49) + amountText(line.quantity, decimalSeparator);
  }
  lines << kCalculatorLine;
  // The blank test uses trimmed text, but a filled field is printed exactly as the calculator
  // shows it.
  lines << messages.mess(kSalesPage, 5) +
               (calculator.received.trimmed().isEmpty() ? kNothingPaid : calculator.received);
  lines << messages.mess(kSalesPage, 6) + (calculator.change.trimmed().isEmpty() ? kNothingPaid : calculator.change);
  // The paper moves on by blank lines only: no printer control codes.
  for (qint64 i = 0; i < qint64(feed) + 1; ++i) lines << QStringLiteral(" ");
  return lines;
}

QByteArray encodeTextReceipt(const QStringList& lines, const QString& codePage) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += codePage == u"pc866" ? shell::encodeCp866(line) : line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

QString printerPortPath(const QString& printport) {
  // The pattern is anchored at both ends and ignores case: "LPT3:" gives /dev/lp2, while "lpt0"
  // and "lpt10" do not match and are treated as paths.
  static const QRegularExpression parallel(QStringLiteral("^lpt([1-9]):?$"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = parallel.match(printport.trimmed());
  if (match.hasMatch()) return QStringLiteral("/dev/lp") + QString::number(match.captured(1).toInt() - 1);
  return shell::resolveProgramPath(printport);
}

void writeToPrinterPort(const QString& printport, const QByteArray& bytes) {
  const QString path = printerPortPath(printport);
  QFile port(path);
  // Unbuffered, so that a failing device shows in the result of write instead of in a later flush.
  if (!port.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    throw ReceiptError(
        QStringLiteral("Порт принтера «%1» (%2) не открывается: %3").arg(printport, path, port.errorString()));
  // A partly written receipt counts as a failure too.
  if (port.write(bytes) != bytes.size())
    throw ReceiptError(
        QStringLiteral("В порт принтера «%1» (%2) не записать: %3").arg(printport, path, port.errorString()));
  port.close();
  // Closing can fail as well, so the error state is looked at once more after it.
  if (port.error() != QFileDevice::NoError)
    throw ReceiptError(
        QStringLiteral("В порт принтера «%1» (%2) не записать: %3").arg(printport, path, port.errorString()));
}

void printTextReceipt(shell::ShellServices& services, const TextReceiptRequest& request,
                      const CalculatorTexts& calculator, QChar decimalSeparator) {
  const QStringList lines = textReceiptLines(services.db(), services.messages, request, calculator,
                                             services.settings.l_strfr, decimalSeparator);
  // The bytes are ready before the port is opened, because opening empties an ordinary file; a
  // failure while composing leaves its old content in place.
  writeToPrinterPort(services.settings.printport, encodeTextReceipt(lines, request.codePage));
}

GoodsReceiptStatements goodsReceiptStatements(shell::Db& db, const QString& number) {
  QVariant buyer;
  QVariant seller;
  {
    // The header is read here only for the two firm keys and to make sure the sale exists. The
    // inner block ends this query before the statements are put together.
    shell::PreparedQuery header =
        db.execPrepared(QStringLiteral("select FFIRM, FPFIRM from TDRASCHOD where FNUMDOC = ?"), {number});
    if (!header.next()) throw ReceiptError(QStringLiteral("Продажа № %1 не найдена").arg(number));
    buyer = header.value(0);
    seller = header.value(1);
  }
  GoodsReceiptStatements statements;
  statements.header = {QStringLiteral("select * from \"TDRASCHOD\" where \"FNUMDOC\" = ?"), {number}};
  statements.lines = {QStringLiteral("select * from \"TDDRASCHOD\" where \"FNUMDOC\" = ? order by \"FNS\" asc"),
                      {number}};
  const QString firm = QStringLiteral("select * from \"TFIRM\" where \"FOBJECT\" = ?");
  // If the header holds no firm, the bound null equals no key and the statement finds no row.
  statements.buyer = {firm, {buyer}};
  statements.seller = {firm, {seller}};
  return statements;
}

}  // namespace sale
