// The lines of a stored sale shown read-only in the sale window, with their calculated sums and packs.
#pragma once

#include "shell/currency.h"

#include <QString>
#include <QStringList>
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

}  // namespace sale
