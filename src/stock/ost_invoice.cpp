/*
 * Turns a sale into an invoice in two forms, a reports::OfficeDocument built step by step and an
 * HTML page, both laid out from the same InvoiceValues. The other functions make the pieces those
 * values hold: a party, the number line, the row texts and the closing text. Only invoiceParty
 * reads the database. writerInvoice and wordInvoiceHtml place the texts as they get them and
 * calculate no amounts, so number formats and separators must be settled before either is called.
 */
#include "stock/ost_invoice.h"

#include "reports/amount_words.h"
#include "reports/report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QSqlQuery>

namespace stock {

using reports::office::Adjust;

// The name is set before the query, exactly as passed, so it stays on the invoice even when TFIRM
// has no such firm. Of several matches only the first row is read.
InvoiceParty invoiceParty(shell::Db& db, const QString& shortName) {
  InvoiceParty party;
  party.name = shortName;
  QSqlQuery query = db.exec(QStringLiteral("select FADDRESS, FINN from TFIRM where FSHORTNAME = ?"), {shortName});
  if (shell::Db::next(query)) {
    party.address = query.value(0).toString().trimmed();
    party.inn = query.value(1).toString().trimmed();
  }
  return party;
}

QString invoiceNumberLine(const QString& number, const QString& date) {
  return QStringLiteral(" № ") + number + QStringLiteral(" от ") + date;
}

// A total that does not parse is put into words as zero, while the closing text still shows
// totalText as given.
QString invoiceClosing(const QString& totalText, const shell::MessageTable& messages) {
  // The words come from the value, not from the text's separator.
  const shell::Currency total = shell::Currency::parse(totalText.trimmed()).value_or(shell::Currency());
  // Sum_Propisyu gets the amount with a hyphen in place of the point, rounded to two places:
  // 12.345 goes in as "12-34".
  QString amount = total.toString(2, shell::Rounding::HalfEven).replace(u'.', u'-');
  const QString words = reports::Sum_Propisyu(amount, messages).trimmed();
  return invoiceClosingText(totalText, words);
}

QString invoiceClosingText(const QString& totalText, const QString& words) {
  return QStringLiteral("Итого: ") + totalText + QStringLiteral(" руб. /") + words + QStringLiteral("/\r\nМенеджер  ");
}

std::vector<QStringList> storedInvoiceRows(const reports::DataSource& lines, QChar decimalSeparator) {
  // Fields are found by name, so their order in the source does not matter; an absent one gives
  // -1.
  const auto column = [&lines](const char* name) { return lines.fields.indexOf(QString::fromLatin1(name)); };
  const qsizetype columns[] = {column("FNS"),  column("FDESCR"), column("FIZM"),
                               column("FKOL"), column("FCENAR"), column("FSUMRS")};
  std::vector<QStringList> rows;
  for (const QVector<QVariant>& line : lines.rows) {
    QStringList texts;
    for (int i = 0; i < 6; ++i) {
      // An absent field or a line too short for it gives an empty QVariant instead of a read out
      // of range.
      const QVariant value = columns[i] < 0 ? QVariant() : line.value(columns[i]);
      // The split follows the order of the columns array: 0 to 2 are trimmed texts, 3 to 5
      // amounts. With a comma as separator, 12.5 becomes "12,5".
      if (i >= 3)
        texts << shell::Currency::fromVariant(value).toString().replace(u'.', decimalSeparator);
      else
        texts << value.toString().trimmed();
    }
    rows.push_back(texts);
  }
  return rows;
}

reports::OfficeDocument writerInvoice(const InvoiceValues& values) {
  reports::OfficeDocument document;
  // A party's block: the labels as the paper form spaces them.
  const auto party = [&document](const QString& nameLabel, const QString& addressLabel, const InvoiceParty& of) {
    document.setFormat(12, 150, Adjust::Block);
    document.insertString(nameLabel + of.name);
    document.paragraphBreak();
    document.insertString(addressLabel + of.address);
    document.paragraphBreak();
    document.insertString(QStringLiteral("ИНН ") + of.inn);
    document.paragraphBreak();
  };
  party(QStringLiteral("Поставщик    "), QStringLiteral("Адрес "), values.supplier);
  document.setFormat(22, 150, Adjust::Center);
  document.insertString(values.title);
  // No paragraph break comes before this, so the title and the number line share one centred
  // paragraph in two sizes.
  document.setCharHeight(16);
  document.setCharWeight(150);
  document.insertString(values.numberLine);
  document.paragraphBreak();
  party(QStringLiteral("Получатель   "), QStringLiteral("Адрес  "), values.recipient);
  document.lineBreak();
  document.paragraphBreak();
  document.setFormat(12, 150, Adjust::Block);
  // One row more than the goods, for the headings: three goods give 4 rows and the ranges C1:F4
  // and A1:A4 below. With no goods the table is the heading row alone.
  const int rows = static_cast<int>(values.rows.size()) + 1;
  document.insertTable(rows, 6, 20, 20);
  document.setColumnSeparators({750, 4750, 5550, 6350, 7850});
  const char* headings[] = {"№", "Наименование", "Ед.", "Кол-во", "Цена", "Сумма"};
  const char* cells[] = {"A1", "B1", "C1", "D1", "E1", "F1"};
  for (int i = 0; i < 6; ++i) document.setCellByName(QString::fromLatin1(cells[i]), QString::fromUtf8(headings[i]));
  // Column B, the names, is left out of both centred ranges.
  document.centreRange(QStringLiteral("C1:F") + QString::number(rows));
  document.centreRange(QStringLiteral("A1:A") + QString::number(rows));
  // Cells are addressed column first, and goods start at row 1 under the headings. A row with
  // fewer than six texts leaves its last cells empty.
  for (int row = 0; row + 1 < rows; ++row)
    for (int column = 0; column < 6; ++column)
      document.setCellByPosition(column, row + 1, values.rows[static_cast<size_t>(row)].value(column));
  document.paragraphBreak();
  document.lineBreak();
  document.paragraphBreak();
  document.setFormat(12, 150, Adjust::Block);
  document.insertString(values.closing);
  return document;
}

QString wordInvoiceHtml(const InvoiceValues& values) {
  // Every text taken from values passes through this, so "<" or "&" in a name cannot break the
  // markup.
  const auto text = [](const QString& value) { return value.toHtmlEscaped(); };
  QString html = QStringLiteral(
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
      "<style>body{font-size:12pt} table.lines{border-collapse:collapse} "
      "table.lines td{border:1px solid black;padding:2px}</style></head><body>\r\n");
  const auto block = [&](const InvoiceParty& party, const char* label) {
    html += QStringLiteral("<p>") + QString::fromUtf8(label) + text(party.name) + QStringLiteral("<br>Адрес ") +
            text(party.address) + QStringLiteral("<br>ИНН ") + text(party.inn) + QStringLiteral("</p>\r\n");
  };
  block(values.supplier, "Поставщик ");
  html += QStringLiteral("<p align=\"center\"><b><span style=\"font-size:22pt\">") + text(values.title) +
          QStringLiteral(" </span><span style=\"font-size:16pt\">") + text(values.numberLine) +
          QStringLiteral("</span></b></p>\r\n");
  block(values.recipient, "Получатель ");
  const int widths[] = {20, 200, 40, 60, 80, 80};
  html += QStringLiteral("<table class=\"lines\" border=\"1\" cellspacing=\"0\">\r\n<tr>");
  const char* headings[] = {"№", "Наименование", "Ед.", "Кол-во", "Цена", "Сумма."};
  for (int i = 0; i < 6; ++i)
    html += QStringLiteral("<td width=\"%1\" align=\"center\" style=\"font-size:10pt\"><b>%2</b></td>")
                .arg(widths[i])
                .arg(QString::fromUtf8(headings[i]));
  html += QStringLiteral("</tr>\r\n<tr>");
  for (int i = 1; i <= 6; ++i)
    html += QStringLiteral("<td align=\"center\" style=\"font-size:10pt\"><b>%1</b></td>").arg(i);
  html += QStringLiteral("</tr>\r\n");
  for (const QStringList& row : values.rows) {
    html += QStringLiteral("<tr>");
    // Both texts go into one arg call, which fills the places in a single pass: a "%1" inside a
    // goods name stays as it is.
    for (int i = 0; i < 6; ++i)
      html += QStringLiteral("<td align=\"%1\">%2</td>")
                  .arg(i == 1 ? QStringLiteral("left") : QStringLiteral("center"), text(row.value(i)));
    html += QStringLiteral("</tr>\r\n");
  }
  // Escaping comes before the line break is replaced; the other way round the <br> itself would be
  // escaped and shown as text.
  html += QStringLiteral("</table>\r\n<p>") +
          text(values.closing).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")) +
          QStringLiteral("</p>\r\n</body></html>\r\n");
  return html;
}

}  // namespace stock
