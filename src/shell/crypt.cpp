#include "shell/crypt.h"

#include <QByteArray>

namespace shell {

namespace {

const QString kPrefix = QStringLiteral("Crypted");
// The masks stay below 0x20 so that printable ASCII stays printable: the files
// keep one value per line, and no scrambled byte may become a line end.
constexpr unsigned char kOddMask = 0x1B;
constexpr unsigned char kEvenMask = 0x0E;

QByteArray scramble(QByteArray bytes) {
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // Positions count from 1: index 0 is an odd position.
    const unsigned char mask = (i % 2 == 0) ? kOddMask : kEvenMask;
    bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ mask);
  }
  return bytes;
}

}  // namespace

QString CryptString(const QString& s) {
  // Each scrambled byte is kept as one character (Latin-1), so a password of
  // any alphabet survives the trip through a UTF-8 file.
  return kPrefix + QString::fromLatin1(scramble(s.toUtf8()));
}

QString UnCryptString(const QString& s) {
  if (!s.startsWith(kPrefix)) return s;
  const QString body = s.mid(kPrefix.size());
  for (const QChar c : body) {
    if (c.unicode() > 0xFF) return s;  // not something CryptString wrote
  }
  return QString::fromUtf8(scramble(body.toLatin1()));
}

}  // namespace shell
