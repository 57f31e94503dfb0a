// The store transfer file of receipt lines ("sp*.csv", Windows-1251, 18 fields each ended by ";") read into a receipt.
#pragma once

#include "receipt/receipt_context.h"
#include "receipt/receipt_document.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace receipt {

// One line of the file as the grids take it: fields 3, 4, 6 to 14, 17 and 18, trimmed.
struct TransferLine {
  QString barcode;         // field 3, FSHKOD
  QString goods;           // field 4, FTOVAR
  QString name;            // field 6, FDESCR
  QString quantity;        // field 7, FKOL
  QString unit;            // field 8, FIZM
  QString packSize;        // field 9, FKOLUP
  QString retailPrice;     // field 10, FCENAR
  QString purchasePrice;   // field 11, FCENAZ
  QString purchaseSum;     // field 12, FSUMZS
  QString retailSum;       // field 13, FSUMRS
  QString packages;        // field 14, FUP
  QString wholesaleSum;    // field 17, FSUMOS (read unchecked: the assembly checks it)
  QString wholesalePrice;  // field 18, FCENAO (read unchecked: the assembly checks it)
};

inline constexpr int kTransferFields = 18;

struct TransferRead {
  std::vector<TransferLine> lines;
  QString error;  // the file, line and field named; empty when every line is sound
};

// Reads the file's bytes: each text line must hold 18 fields each followed
// by ";" (text after the 18th is ignored), no control character but the
// tab, a goods key that is a whole number, and figures that are numbers,
// not negative, within shell::Currency::limit(); only the pack size and the
// packages may be empty. The first bad line gives the error and no line.
TransferRead readTransferLines(const QByteArray& bytes, const QString& fileName);

// MenuItem2Click after the questions: only into a new, empty receipt
// (otherwise false and nothing changes). Reads the file and, when every line
// is sound, fills one grid line per text line with its markup (purchase
// price 0: 100) and calls Itogo. A bad file: its error shown, no line loaded.
bool loadTransferFile(const ReceiptContext& context, ReceiptDocument& document, const QString& path);

}  // namespace receipt
