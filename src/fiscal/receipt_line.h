// ReceiptLine: one line of a register receipt's line buffer, the cutting of goods names and the marking code texts.
#pragma once

#include "shell/currency.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace fiscal {

// What the line buffer holds in the marking column when the goods carry no
// marking code.
inline constexpr char16_t kNoMarking[] = u"is not set";

// One row of the receipt line buffer, filled by the posting from the
// document's lines.
struct ReceiptLine {
  QString name;  // cut by the filler with cutToUtf8Bytes(name, l_strfr)
  shell::Currency price;
  shell::Currency quantity;
  QString goodsKey;
  shell::Currency discount;  // the line's discount amount
  // kNoMarking when the goods carry none; "0" when a marked goods was
  // entered without its code; else the code as byte numbers ("1,2,3").
  QString marking = QString::fromUtf16(kNoMarking);
  QString group;
};

// The text cut to at most `maxBytes` bytes of UTF-8, at a whole character:
// the registers reject a name whose last character was cut in two.
QString cutToUtf8Bytes(const QString& text, int maxBytes);

// Whether a line's marking text is a code to send: neither kNoMarking, nor
// empty, nor "0" (a marked goods entered without its code).
bool sendsMarking(const QString& marking);

// The marking bytes of a marking text: its pieces between "," as numbers
// from 0 to 255, in order, as many as there are. A piece that is no such
// number gives no bytes and is put into `badPiece`.
std::optional<QByteArray> markingBytes(const QString& marking, QString* badPiece);

// The amount of a window's amount text (a point or a comma as the
// separator); a text that is no amount raises the conversion error the
// operation reports, before anything reaches the register.
shell::Currency amountNumber(const QString& text);

}  // namespace fiscal
