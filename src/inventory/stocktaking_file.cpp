#include "inventory/stocktaking_file.h"

#include "shell/whole_file.h"

#include <QFile>
#include <algorithm>

namespace stock {

namespace {

constexpr int kFields = 11;
constexpr int kLongestName = 420;  // TINVS.FDESCR

const char* const kFieldNames[kFields] = {
    "номер строки",   "код товара",      "наименование",      "остаток",      "факт",         "разница",
    "цена розничная", "сумма розничная", "разница в рознице", "цена закупки", "сумма закупки"};

// Fields 4..11 in file order.
Currency StocktakingLine::*const kNumberFields[] = {&StocktakingLine::book,          &StocktakingLine::counted,
                                                    &StocktakingLine::difference,    &StocktakingLine::retailPrice,
                                                    &StocktakingLine::retailSum,     &StocktakingLine::retailDifference,
                                                    &StocktakingLine::purchasePrice, &StocktakingLine::purchaseSum};

// The count and the two prices cannot be negative; a book balance (and the
// sums and differences made from it) can, where more was sold than booked.
bool mayBeNegative(int index) { return index != 4 && index != 6 && index != 9; }

bool isControl(QChar c) { return c.category() == QChar::Other_Control && c != u'\t'; }

}  // namespace

QString exchangeName(const QString& name) {
  QString text;
  text.reserve(name.size());
  // A run of line breaks or other control characters is one blank.
  for (QChar c : name) {
    if (isControl(c)) {
      if (!text.endsWith(u' ')) text += u' ';
    } else {
      text += c == u';' ? u'_' : c;
    }
  }
  return text.trimmed();
}

QByteArray exchangeFileLine(const StocktakingLine& line, QChar decimalSeparator) {
  QString text = QString::number(line.ns) + u';' + QString::number(line.goods) + u';' + exchangeName(line.name) + u';';
  for (Currency StocktakingLine::*field : kNumberFields)
    text += (line.*field).toString().replace(u'.', decimalSeparator) + u';';
  return text.toUtf8() + "\r\n";
}

QByteArray exchangeFileText(const std::vector<StocktakingLine>& lines, QChar decimalSeparator) {
  QByteArray text;
  for (const StocktakingLine& line : lines) text += exchangeFileLine(line, decimalSeparator);
  return text;
}

QString writeExchangeFile(const QString& path, const std::vector<StocktakingLine>& lines, QChar decimalSeparator) {
  // An older exchange file stays whole unless the new one is on the disk.
  if (const QString error = shell::writeWholeFile(path, exchangeFileText(lines, decimalSeparator)); !error.isEmpty())
    return kBadParametersText + u'\n' + error;
  return {};
}

ExchangeFileRead parseExchangeFile(const QByteArray& text, const QString& name) {
  ExchangeFileRead result;
  const QList<QByteArray> rawLines = text.split('\n');
  int lineNumber = 0;
  for (QByteArray raw : rawLines) {
    ++lineNumber;
    if (raw.endsWith('\r')) raw.chop(1);
    QString rest = QString::fromUtf8(raw);
    if (lineNumber == 1 && rest.startsWith(QChar(0xFEFF))) rest.remove(0, 1);
    if (rest.trimmed().isEmpty()) continue;
    const auto refuse = [&](int field, const QString& why) {
      result.lines.clear();
      result.error = QStringLiteral("%1\nФайл %2, строка %3, поле %4 (%5): %6")
                         .arg(kBadParametersText, name)
                         .arg(lineNumber)
                         .arg(field + 1)
                         .arg(QString::fromUtf8(kFieldNames[field]), why);
    };
    // Each field ends with ";"; the last one may end with the line instead.
    // A line cut short would read its missing counts as 0 and the posting
    // would write the goods off, so it refuses the file.
    QString fields[kFields];
    int found = 0;
    qsizetype from = 0;
    for (; found < kFields; ++found) {
      const qsizetype end = rest.indexOf(u';', from);
      if (end < 0) {
        if (found == kFields - 1 && from < rest.size()) fields[found++] = rest.mid(from);
        break;
      }
      fields[found] = rest.mid(from, end - from);
      from = end + 1;
    }
    if (found < kFields) {
      // Text left without its ";" is a field too, the line ends after it.
      const int present = std::min(kFields - 1, found + (from < rest.size() ? 1 : 0));
      refuse(present, QStringLiteral("поля нет, строка оборвана (полей %1 из %2)").arg(present).arg(kFields));
      return result;
    }
    StocktakingLine line;
    bool ok = false;
    line.ns = fields[0].trimmed().toInt(&ok);
    if (!ok) {
      refuse(0, QStringLiteral("«%1» не целое число").arg(fields[0]));
      return result;
    }
    line.goods = fields[1].trimmed().toInt(&ok);
    if (!ok || line.goods < 0) {
      refuse(1, QStringLiteral("«%1» не код товара").arg(fields[1]));
      return result;
    }
    for (QChar c : fields[2])
      if (isControl(c)) {
        refuse(2, QStringLiteral("управляющий знак (код %1) в наименовании").arg(c.unicode()));
        return result;
      }
    line.name = fields[2].trimmed();
    if (line.name.size() > kLongestName) {
      refuse(2, QStringLiteral("длиннее %1 знаков").arg(kLongestName));
      return result;
    }
    for (int i = 0; i < kFields - 3; ++i) {
      const int field = i + 3;
      const QString value = fields[field].trimmed();
      if (value.isEmpty()) {
        refuse(field, QStringLiteral("пустое поле, а нужно число"));
        return result;
      }
      const std::optional<Currency> number = Currency::parse(value);
      if (!number || !number->withinLimit()) {
        refuse(field, QStringLiteral("«%1» не число").arg(value));
        return result;
      }
      if (*number < Currency() && !mayBeNegative(field)) {
        refuse(field, QStringLiteral("«%1» меньше нуля").arg(value));
        return result;
      }
      line.*kNumberFields[i] = *number;
    }
    result.lines.push_back(line);
  }
  return result;
}

ExchangeFileRead readExchangeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ExchangeFileRead result;
    result.error = kBadParametersText + QStringLiteral("\nФайл %1 не открыт: %2").arg(path, file.errorString());
    return result;
  }
  return parseExchangeFile(file.readAll(), path);
}

}  // namespace stock
