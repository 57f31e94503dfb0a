// EAN-13 check digits and the internal barcode of a goods code.
#pragma once

// EAN-13 check digit and internal barcodes. Pure functions but
// for the one look-up of the card's command, which is also offered with a
// hook so that it can be tested without a database.

#include <QChar>
#include <QString>
#include <functional>
#include <optional>

namespace shell {
class Db;
}

namespace catalog {

// DopStr(s, fill, len): s with every character below code 33 removed from
// both ends, then `fill` appended (len - trimmed length) times when that is
// 1 or more. Never shortens. DopStr("2123", "7", 12) == "212377777777".
QString DopStr(const QString& s, const QString& fill, int len);

// CalcCheckSum(s): the EAN-13 check digit '0'..'9' of the first 12
// characters of s. nullopt when s holds fewer than 12 characters or one of
// the first 12 is not a decimal digit 0-9 (a conversion
// error); checkSumError() gives the text to show then.
std::optional<QChar> CalcCheckSum(const QString& s);
QString checkSumError(const QString& s);

// The body of the internal barcode of a goods code: the code trimmed of
// blanks, prefixed "4" when its last character is "7", else "2", and filled
// with "7" to 12 characters (DopStr). "123" -> "212377777777".
QString internalBarcodeBody(const QString& goodsCode);
// Body followed by its check digit. "123" -> "2123777777772",
// "  17  " -> "4177777777773". nullopt when the check digit cannot be
// computed (a code holding letters or signs).
std::optional<QString> internalBarcode(const QString& goodsCode);

// The clash rule of the card's command: digit 8 of the body becomes "6" and
// the check digit is computed again. "2123777777772" -> "2123777677775".
// nullopt for a text too short or not of digits.
std::optional<QString> clashBarcode(const QString& barcode);

// The card's command "Создать штрих код Ean13" after the user has answered
// Yes (the question is goodform/12, caption goodform/13; No changes nothing):
// the internal barcode of the goods code; when `mainBarcodeExists` says that
// some TNOMENKL row carries it as FSHKOD, the clash barcode instead (not
// looked up again; TSHKOD not consulted). The card then puts `barcode` into
// the record's FSHKOD and its barcode field; nothing is written here.
struct NewEan13 {
  bool ok = false;
  QString barcode;  // 13 digits when ok
  bool clashed = false;
  QString error;  // when not ok: the text to show; nothing is changed
};
NewEan13 createEan13(const QString& goodsCode, const std::function<bool(const QString& barcode)>& mainBarcodeExists);
// The same with the look-up on TNOMENKL.FSHKOD (deleted goods count). A
// database failure gives ok == false with the database's text.
NewEan13 createEan13(shell::Db& db, const QString& goodsCode);

}  // namespace catalog
