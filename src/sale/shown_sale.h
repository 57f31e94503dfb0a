// The lines of a stored sale shown read-only in the sale window, with their calculated sums and packs.
#pragma once

#include "shell/currency.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace sale {

using shell::Currency;

// One stored line; FSUMZS, FSUMRS and FUP are calculated from the line, not
// read: quantity × price to kopecks and whole packs, halves to even.
struct ShownSaleLine {
  int FID = 0;
  int FNS = 0;
  int FTOVAR = 0;
  QString FDESCR;
  QString FIZM;
  QString FSHKOD;
  Currency FKOL;
  Currency FCENAR;
  Currency FCENAZ;
  Currency FKOLUP;
  Currency FSUMRS;
  Currency FSUMZS;
  qint64 FUP = 0;
};

// The columns of the shown-sale grid DBGrid1 and the fields they show.
const QStringList& shownSaleTitles();
const QStringList& shownSaleFields();

// The lines of document `number`, in the order of `orderField` (one of
// shownSaleFields(); anything else keeps the stored order).
std::vector<ShownSaleLine> readShownSaleLines(shell::Db& db, const QString& number, const QString& orderField = {});

// The text of a line's column as the grid shows it.
QString shownSaleCell(const ShownSaleLine& line, int column);

// Said after "Список товаров пуст!" when the posting keys meet a stored sale
// shown read-only: its lines are on the screen but not the desk's to post.
QString shownSaleNotPostedText(const QString& number);

class SaleDocument;

// The header of a stored sale as the sale window shows it when the journal
// reopens it: the header row, its journal row and the names of its firm,
// buyer and warehouse.
struct StoredSaleHeader {
  QString number;  // FNUMDOC, trimmed
  QString date;    // "dd.MM.yyyy"
  QString time;    // "hh:mm:ss"
  QString basis;   // FOSN
  QString author;  // FAVTOR
  Currency FSUMR;
  Currency FSUMZ;
  qint64 cashOrder = 0;   // FPORDER
  bool isReturn = false;  // the journal row's FREG2
  bool card = false;      // FBEZNAL
  int journalKey = 0;     // TJRASCHOD.FID
  QString firmCode, firmName, buyerCode, buyerName, warehouseKey, warehouseName;
};

// The stored sale's header; none when no sale has that number. Throws shell::DbError.
std::optional<StoredSaleHeader> readStoredSaleHeader(shell::Db& db, const QString& number);

// Puts an unposted stored sale into the document for editing: its lines in
// the grid's columns, the VLE rows of its firm, warehouse and buyer, the
// basis, kind and card payment; the document counts as saved, so that the
// next save writes it anew and marks the old journal row. Throws shell::DbError.
void loadSaleForEditing(shell::Db& db, const StoredSaleHeader& header, SaleDocument& document);

}  // namespace sale
