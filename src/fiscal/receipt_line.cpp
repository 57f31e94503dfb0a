/*
 * Stateless conversions of receipt texts into what a register takes: a name within its byte limit,
 * marking bytes, an amount. Ask sendsMarking before markingBytes, which refuses the kNoMarking
 * text and turns "0" into one zero byte.
 */
#include "fiscal/receipt_line.h"

#include "fiscal/device_object.h"
#include "shell/shared_routines.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace fiscal {

QString cutToUtf8Bytes(const QString& text, int maxBytes) {
  if (maxBytes <= 0) return QString();
  if (text.toUtf8().size() <= maxBytes) return text;
  // Whole characters as the reader sees them: a letter with its accents,
  // a pair of surrogates, stay together.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype kept = 0;
  qsizetype bytes = 0;
  for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
    // Counts bytes, not characters: "чай" with a limit of 5 runs 2, 4, 6 and keeps "ча". A first
    // character over the limit leaves an empty name.
    bytes += text.mid(kept, next - kept).toUtf8().size();
    if (bytes > maxBytes) break;
    kept = next;
  }
  return text.left(kept);
}

bool sendsMarking(const QString& marking) {
  const QString code = marking.trimmed();
  return !code.isEmpty() && code != QStringView(kNoMarking) && code != u"0";
}

std::optional<QByteArray> markingBytes(const QString& marking, QString* badPiece) {
  QByteArray bytes;
  // Empty pieces are kept, so an empty text or "1,,2" fails at toInt instead of losing a byte
  // unnoticed.
  for (const QString& piece : marking.trimmed().split(QLatin1Char(','))) {
    bool ok = false;
    const int number = piece.trimmed().toInt(&ok);
    if (!ok || number < 0 || number > 255) {
      if (badPiece) *badPiece = piece;
      return std::nullopt;
    }
    bytes.append(static_cast<char>(number));
  }
  return bytes;
}

shell::Currency amountNumber(const QString& text) {
  bool ok = false;
  const shell::Currency amount = shell::MyStrtocurr(QStringLiteral("."), text.trimmed(), &ok);
  // Quotes the text as given, before trimming.
  if (!ok) throw DeviceError(QStringLiteral("«%1» - неверное значение суммы").arg(text));
  return amount;
}

}  // namespace fiscal
