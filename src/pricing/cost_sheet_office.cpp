/*
 * Builds a printable document from a product's stored cost lines, either as an internal cost sheet
 * or as an order invoice. costSheetDocument() reads the firm and both kinds of line first, then
 * writes text and tables from top to bottom, so the order of calls is the order on the page.
 * costTable() is used for materials and for work and adds to one running total. That total is the
 * plain sum of the lines, whereas the price to pay comes from the input and is not derived from
 * them.
 */
#include "pricing/cost_sheet_office.h"

#include "reports/amount_words.h"

namespace stock {

namespace {

using reports::office::Adjust;

// A stored line ready to print: quantity is already text, while amount stays a number because
// costTable() adds it up.
struct CostRow {
  QString name;
  QString quantity;
  shell::Currency amount;
};

// The kind has to match FDESCR exactly, "material" or "rabota" as writeCostSheet() stores it.
// Lines marked deleted are left out, and a product without lines gives an empty list.
std::vector<CostRow> costRows(shell::Db& db, int product, const QString& kind) {
  std::vector<CostRow> rows;
  QSqlQuery query =
      db.exec(QStringLiteral("select FZATR, FKOLVO, FSUMZATR from TCALC where FDESCR = ? and FUD <> 1 and FTOVAR = ?"),
              {kind, product});
  while (shell::Db::next(query))
    rows.push_back({query.value(0).toString().trimmed(), shell::Currency::fromVariant(query.value(1)).toString(),
                    shell::Currency::fromVariant(query.value(2))});
  return rows;
}

// A table of the lines with its titles; their amounts go into `total`.
void costTable(reports::OfficeDocument& document, const std::vector<CostRow>& rows, const QStringList& titles,
               shell::Currency& total) {
  // The number of titles decides the layout: three give name, quantity and amount, two leave the
  // quantity out. Other counts are not provided for.
  const int columns = static_cast<int>(titles.size());
  // One row more than the lines, for the titles in row 0. An empty list still gives a table with
  // its title row.
  const int last = static_cast<int>(rows.size()) + 1;
  document.insertTable(last, columns, 20, 20);
  // One separator fewer than there are columns, so the second is added just for the three-column
  // table.
  std::vector<int> separators{8000};
  if (columns == 3) separators.push_back(8900);
  document.setColumnSeparators(separators);
  for (int column = 0; column < columns; ++column) document.setCellByPosition(column, 0, titles.at(column));
  // Cell names count from 1, unlike the positions used below. Two lines in a three-column table
  // make last 3 and the range "B1:C3", which leaves the name column out.
  document.centreRange((columns == 3 ? QStringLiteral("B1:C") : QStringLiteral("B1:B")) + QString::number(last));
  int row = 1;
  for (const CostRow& line : rows) {
    int column = 0;
    // The column counter moves on only past cells that are written, so the amount lands in column
    // 2 with a quantity and in column 1 without.
    document.setCellByPosition(column++, row, line.name);
    if (columns == 3) document.setCellByPosition(column++, row, line.quantity);
    document.setCellByPosition(column, row, line.amount.toString());
    // Added to what the caller passed in and never reset here: materials of 300 followed by work
    // of 200 leave 500.
    total += line.amount;
    ++row;
  }
}

}  // namespace

reports::OfficeDocument costSheetDocument(shell::Db& db, const shell::MessageTable& messages, CostSheetForm form,
                                          const CostSheetOfficeInput& input, shell::Currency* totalOut) {
  QString fullName, address, inn;
  {
    // The block ends the firm query before the next ones start. If no firm has this short name,
    // the three texts stay empty and the heading is still printed, with "ИНН " and nothing after
    // it.
    QSqlQuery firm = db.exec(QStringLiteral("select FFULLNAME, FADDRESS, FINN from TFIRM where FSHORTNAME = ?"),
                             {input.firmShortName});
    if (shell::Db::next(firm)) {
      fullName = firm.value(0).toString().trimmed();
      address = firm.value(1).toString().trimmed();
      inn = firm.value(2).toString().trimmed();
    }
  }
  const std::vector<CostRow> materials = costRows(db, input.product, QStringLiteral("material"));
  const std::vector<CostRow> work = costRows(db, input.product, QStringLiteral("rabota"));
  // Sum_Propisyu() gets a variable of its own, and the figure printed later is taken afresh from
  // input.price, so it does not depend on what the call does with its argument.
  QString priceText = input.price.toString();
  const QString words = reports::Sum_Propisyu(priceText, messages).trimmed();
  const QString price = input.price.toString();

  reports::OfficeDocument document;
  document.setFormat(12, 150, Adjust::Block);
  document.insertString(input.firmShortName + QStringLiteral(", ") + fullName);
  document.paragraphBreak();
  document.insertString(address);
  document.paragraphBreak();
  document.insertString(QStringLiteral("ИНН ") + inn);
  document.paragraphBreak();

  // Shared by both costTable() calls and printed after them, so it has to start at zero here and
  // the closing text must stay below the tables.
  shell::Currency total;
  const bool invoice = form == CostSheetForm::OrderInvoice;
  // The two forms differ in heading, table titles and closing text; the tables come from the same
  // rows in both.
  if (!invoice) {
    document.setFormat(22, 150, Adjust::Center);
    document.insertString(QStringLiteral("Калькуляция на изделие : "));
    document.paragraphBreak();
    document.setCharHeight(16);
    document.insertString(input.productName.trimmed());
    document.paragraphBreak();
    document.paragraphBreak();
  } else {
    document.setCharHeight(16);
    document.insertString(QStringLiteral("Заказчик :_____________________________________________ "));
    document.paragraphBreak();
    document.setFormat(20, 150, Adjust::Center);
    document.insertString(QStringLiteral("СЧЕТ - ЗАКАЗ "));
    document.paragraphBreak();
    document.setCharHeight(14);
    document.insertString(input.documentNumber + QStringLiteral(" от ") + input.documentDate +
                          QStringLiteral(" на изделие : "));
    document.paragraphBreak();
    document.setCharHeight(16);
    document.insertString(input.productName.trimmed());
    document.lineBreak();
  }
  document.insertString(QStringLiteral("Комплектация (изделия и материалы)"));
  document.paragraphBreak();
  if (invoice) document.setFormat(12, 150, Adjust::Block);
  const QString name = invoice ? QStringLiteral("Наименование") : QStringLiteral("Наименование затрат");
  // Three titles select the layout with a quantity; the work table below passes two, as work lines
  // are stored with a zero quantity.
  costTable(document, materials, {name, QStringLiteral("Кол-во"), QStringLiteral("Сумма")}, total);
  document.paragraphBreak();
  document.setFormat(16, 150, Adjust::Center);
  document.insertString(invoice ? QStringLiteral("Операции по изготовлению")
                                : QStringLiteral("Прочие затраты (зарплата и т.п.)"));
  document.paragraphBreak();
  document.setFormat(12, 150, Adjust::Block);
  costTable(document, work, {name, QStringLiteral("Сумма")}, total);

  if (!invoice) {
    document.paragraphBreak();
    document.lineBreak();
    document.paragraphBreak();
    document.setFormat(12, 150, Adjust::Block);
    // The sum of the lines comes first and the given price second. The two may differ, for example
    // lines of 250 beside a price of 325 after a markup of 30 percent.
    document.insertString(QStringLiteral("Итого затрат : ") + total.toString() + QStringLiteral(" руб.\r\n"));
    document.insertString(QStringLiteral("С учетом накладных расходов: ") + price + QStringLiteral(" руб. /") + words +
                          QStringLiteral("/\r\nМенеджер  "));
  } else {
    document.setFormat(12, 150, Adjust::Right);
    // The customer's form likewise shows the sum of the lines above the amount to pay, and only
    // the latter is repeated in words.
    document.insertString(QStringLiteral("Итого : ") + total.toString() + QStringLiteral(" руб."));
    document.paragraphBreak();
    document.setFormat(14, 150, Adjust::Block);
    document.insertString(QStringLiteral("Всего к оплате: ") + price + QStringLiteral(" руб. /") + words +
                          QStringLiteral("/"));
    document.lineBreak();
    document.insertString(QStringLiteral("Менеджер_________________"));
    document.lineBreak();
    document.insertString(QStringLiteral("Модель, размеры, выбор ткани подтверждаю _______"));
    document.paragraphBreak();
    document.insertString(QStringLiteral("Аванс_________. Остаток_________. Срок выполнения _________"));
    document.paragraphBreak();
    document.insertString(QStringLiteral("ВНИМАНИЕ!  Заказ индивидуален, обмену и возврату не подлежит."));
  }
  // Optional for the caller, who gets the sum of the printed lines and not the price.
  if (totalOut) *totalOut = total;
  return document;
}

}  // namespace stock
