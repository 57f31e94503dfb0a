#include "wholesale/wholesale_office.h"

#include "reports/amount_words.h"
#include "shell/db.h"

namespace wholesale {

using reports::office::Adjust;

OfficeValues officeValues(shell::Db& db, const shell::MessageTable& messages, const WholesaleDocument& document,
                          const QString& supplierName, const QString& title, const QString& total) {
  OfficeValues values;
  values.supplierName = supplierName;
  shell::PreparedQuery firm =
      db.execPrepared(QStringLiteral("select FADDRESS, FINN from TFIRM where FSHORTNAME = ?"), {supplierName});
  if (firm.next()) {
    values.supplierAddress = firm.value(0).toString().trimmed();
    values.supplierInn = firm.value(1).toString().trimmed();
  }
  values.recipientName = document.clientName.trimmed();
  if (document.clientId) {
    shell::PreparedQuery client =
        db.execPrepared(QStringLiteral("select FADDRESS, FINN from TCLIOPT where FID = ?"), {*document.clientId});
    if (client.next()) {
      values.recipientAddress = client.value(0).toString().trimmed();
      values.recipientInn = client.value(1).toString().trimmed();
    }
  }
  values.title = title;
  if (document.isReturn()) values.title += QStringLiteral(" (") + document.kindText() + u')';
  values.numberLine = QStringLiteral(" № ") + document.e_numdoc + QStringLiteral(" от ") + document.e_date;
  for (int row = 1; row < document.rowCount(); ++row)
    values.lines.push_back({document.cell(row, ColNumber), document.cell(row, ColName), document.cell(row, ColUnit),
                            document.cell(row, ColQuantity), document.cell(row, ColPrice), document.cell(row, ColSum)});
  values.total = total;
  // In words from the exact amount: the field shows the system's separator,
  // which the "rubles-kopecks" reading would take for no amount.
  QString amount = total.trimmed();
  amount.replace(u',', u'.');
  const std::optional<shell::Currency> sum = shell::Currency::parse(amount);
  values.words = sum ? reports::amountTexts(*sum, messages).sumProp.trimmed() : QString();
  return values;
}

reports::OfficeDocument officeDocument(const OfficeValues& values) {
  reports::OfficeDocument doc;
  doc.setFormat(12, 150, Adjust::Block);
  doc.insertString(QStringLiteral("Поставщик    ") + values.supplierName);
  doc.paragraphBreak();
  doc.insertString(QStringLiteral("Адрес ") + values.supplierAddress);
  doc.paragraphBreak();
  doc.insertString(QStringLiteral("ИНН ") + values.supplierInn);
  doc.paragraphBreak();

  doc.setFormat(22, 150, Adjust::Center);
  doc.insertString(values.title);
  doc.setCharHeight(16);
  doc.setCharWeight(150);
  doc.insertString(values.numberLine);
  doc.paragraphBreak();

  doc.setFormat(12, 150, Adjust::Block);
  doc.insertString(QStringLiteral("Получатель   ") + values.recipientName);
  doc.paragraphBreak();
  doc.insertString(QStringLiteral("Адрес  ") + values.recipientAddress);
  doc.paragraphBreak();
  doc.insertString(QStringLiteral("ИНН ") + values.recipientInn);
  doc.paragraphBreak();
  doc.lineBreak();
  doc.paragraphBreak();

  doc.setFormat(12, 150, Adjust::Block);
  const int rows = static_cast<int>(values.lines.size()) + 1;
  doc.insertTable(rows, 6, 20, 20);
  doc.setColumnSeparators({750, 4750, 5550, 6350, 7850});
  const char* titles[] = {"№", "Наименование", "Ед.", "Кол-во", "Цена", "Сумма"};
  const char* names[] = {"A1", "B1", "C1", "D1", "E1", "F1"};
  for (int i = 0; i < 6; ++i) doc.setCellByName(QString::fromLatin1(names[i]), QString::fromUtf8(titles[i]));
  doc.centreRange(QStringLiteral("C1:F") + QString::number(rows));
  doc.centreRange(QStringLiteral("A1:A") + QString::number(rows));
  for (int row = 1; row < rows; ++row)
    for (int column = 0; column < 6; ++column)
      doc.setCellByPosition(column, row, values.lines[static_cast<size_t>(row - 1)][static_cast<size_t>(column)]);

  doc.paragraphBreak();
  doc.lineBreak();
  doc.paragraphBreak();
  doc.setFormat(12, 150, Adjust::Block);
  doc.insertString(QStringLiteral("Итого: ") + values.total + QStringLiteral(" руб. /") + values.words +
                   QStringLiteral("/\r\nМенеджер  "));
  return doc;
}

}  // namespace wholesale
