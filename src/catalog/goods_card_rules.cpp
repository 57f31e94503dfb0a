/*
 * Works out what the goods card needs apart from its window: number keys, retail price and
 * mark-up, barcode owners and the entries of list files. Prices are calculated on integer currency
 * units of a ten-thousandth, and roundDiv does the rounding wherever halves go to the even side.
 * The barcode look-ups query the database and change nothing. A list file is taken whole or
 * refused whole.
 */
#include "catalog/goods_card_rules.h"

#include "shell/db.h"
#include "shell/ini_file.h"
#include "shell/shared_routines.h"

#include <QFile>
#include <QStringDecoder>

namespace catalog {

namespace {

// Exact m·P/100 in millionths, so that the one rounding is the last one.
std::int64_t roundDiv(std::int64_t value, std::int64_t divisor, bool halfEven) {
  // Division truncates toward zero, so the size of the rest decides whether to step one further
  // away from it. The divisor must be positive. With halfEven, 25/10 stays 2, 35/10 becomes 4 and
  // -35/10 becomes -4.
  std::int64_t quotient = value / divisor;
  std::int64_t rest = value % divisor;
  if (rest < 0) rest = -rest;
  const std::int64_t twice = rest * 2;
  const int sign = value < 0 ? -1 : 1;
  if (twice > divisor || (twice == divisor && (!halfEven || quotient % 2 != 0))) quotient += sign;
  return quotient;
}

}  // namespace

std::optional<QChar> numberKey(QChar typed, QChar separator) {
  // Only ASCII digits pass; a digit of another script is replaced by "0" below.
  if (typed.isDigit() && typed.unicode() < 128) return std::nullopt;
  if (typed == u' ') return std::nullopt;
  if (typed == u',' || typed == u'-' || typed == u'.' || typed == u'=') return separator;
  return QChar(u'0');
}

std::optional<shell::Currency> retailFromMarkup(const QString& purchase, const QString& markup, bool toRouble,
                                                QChar separator) {
  bool ok = false;
  const int m = markup.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  const shell::Currency p = shell::StrtocurrMy(purchase, separator);
  if (toRouble) {
    const shell::Currency addition = (p * shell::Currency::fromInt(m)).divided(shell::Currency::fromInt(100));
    // 10.00 with 25 percent adds 2.5, and the sum 12.5 becomes 13.
    return (p + addition).rounded(0, shell::Rounding::HalfAwayFromZero);
  }
  // 0.50 with 25 percent: 5000 units give 625000 millionths, 62.5 cents, so the even 62 is taken
  // and returned as 6200 units.
  const std::int64_t millionths = p.units() * 100 + p.units() * m;  // (P + m·P/100) · 10^6
  return shell::Currency::fromUnits(roundDiv(millionths, 10000, true) * 100);
}

std::optional<int> markupFromRetail(const QString& retail, const QString& purchase, QChar separator) {
  const shell::Currency p = shell::StrtocurrMy(purchase, separator);
  // Keeps the division below from a zero divisor.
  if (p.isZero()) return std::nullopt;
  const shell::Currency r = shell::StrtocurrMy(retail, separator);
  // 10.25 over 10.00 is 2.5 percent and gives 2. A retail price below the purchase price gives a
  // negative mark-up.
  return static_cast<int>(roundDiv((r.units() - p.units()) * 100, p.units(), true));
}

// The barcode is bound as a wide text: one longer than the column then
// matches nothing instead of failing, and the barcode index still serves it.
QString goodsCodeWithBarcodePrefix(shell::Db& db, const QString& prefix, int ownFid) {
  const QString from =
      QStringLiteral(" FKOD from TNOMENKL where FSHKOD starting with cast(? as varchar(1000)) and FID <> ?");
  // Only the second statement is ordered, so it is the one that fixes the pick on the lowest key
  // among several matches.
  const QVariant code =
      db.firstOfFew(QStringLiteral("select first 2") + from,
                    QStringLiteral("select first 1") + from + QStringLiteral(" order by FID"), {prefix, ownFid});
  return code.isValid() ? code.toString().trimmed() : QString();
}

// Compares the whole barcode, not a prefix, and leaves no item out, so the item being edited can
// be the answer.
QString extraBarcodeOwner(shell::Db& db, const QString& barcode) {
  const QString from = QStringLiteral(" FKOD from TSHKOD where FSHKOD = cast(? as varchar(1000))");
  const QVariant code =
      db.firstOfFew(QStringLiteral("select first 2") + from,
                    QStringLiteral("select first 1") + from + QStringLiteral(" order by FID"), {barcode});
  return code.isValid() ? code.toString().trimmed() : QString();
}

ListFile readListFile(const QString& path, ListEncoding encoding, int maxEntryLength) {
  // Anything larger is no hand-kept list; refusing it keeps junk out of the boxes.
  constexpr qint64 kMaxBytes = 64 * 1024;
  ListFile result;
  QFile file(path);
  // A missing file is no refusal: present stays false and error stays empty.
  if (!file.exists()) return result;
  result.present = true;
  auto refuse = [&](const QString& reason) {
    result.entries.clear();
    result.error = QStringLiteral("Файл %1 не прочитан: %2. Оставлен прежний список.").arg(path, reason);
    return result;
  };
  if (!file.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("файл не открывается"));
  if (file.size() > kMaxBytes) return refuse(QStringLiteral("файл больше 64 КБ"));
  // One byte over the limit is requested, so a file that grew after the size check is still
  // noticed.
  const QByteArray bytes = file.read(kMaxBytes + 1);
  if (bytes.size() > kMaxBytes) return refuse(QStringLiteral("файл больше 64 КБ"));

  QString text;
  if (encoding == ListEncoding::Windows1251) {
    text = shell::decodeWindows1251(bytes);
  } else {
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes);
    if (utf8.hasError()) return refuse(QStringLiteral("это не текст в кодировке UTF-8"));
  }
  const QStringList lines = text.split(u'\n');
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString line = lines.at(n);
    if (line.endsWith(u'\r')) line.chop(1);
    // Tabs pass. This check serves both encodings and is the only one here on the content of
    // Windows-1251 text.
    for (const QChar c : line)
      if (c != u'\t' && c.category() == QChar::Other_Control)
        return refuse(QStringLiteral("строка %1 — не текст").arg(n + 1));
    if (line.trimmed().isEmpty()) continue;
    if (line.trimmed().size() > maxEntryLength)
      return refuse(QStringLiteral("строка %1 длиннее %2 знаков").arg(n + 1).arg(maxEntryLength));
    result.entries << line;
  }
  if (result.entries.isEmpty()) return refuse(QStringLiteral("в файле нет ни одной строки"));
  return result;
}

}  // namespace catalog
