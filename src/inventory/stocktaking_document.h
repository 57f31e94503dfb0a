// StocktakingDocument: one stocktaking as the window holds it (TINV header, TINVS lines), its marks and its totals.
#pragma once

#include "shell/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <vector>

namespace stock {

using shell::Currency;

// A count at or above this is a typing slip, not a count: the line keeps
// its old difference, stays out of the totals and stops saving and posting.
inline constexpr qint64 kCountLimit = 100000;

// Name given to a balance row whose goods is no longer in the catalogue.
inline const QString kMissingGoodsName = QStringLiteral("в номенклатуре товаров  отсутствует");

// Line marks, the first character of the name: "_" confirmed by a scan or
// a typed code, "." added one by one.
inline constexpr QChar kConfirmedMark = u'_';
inline constexpr QChar kAddedMark = u'.';

// One TINVS row.
struct StocktakingLine {
  qint64 id = 0;              // FID, taken from GEN_TINVS_ID when the line is made
  int ns = 0;                 // FNS
  int goods = 0;              // FTOVAR; 0 for a balance row whose goods is gone
  QString name;               // FDESCR, with its mark
  Currency book;              // FKOLPC
  Currency counted;           // FKOLF
  Currency difference;        // FKOLD
  Currency retailPrice;       // FCENAR
  Currency retailSum;         // FSUMRS
  Currency retailDifference;  // FSUMRD
  Currency purchasePrice;     // FCENAZ
  Currency purchaseSum;       // FSUMZS, as taken over; never recomputed

  bool countTooLarge() const { return counted >= Currency::fromInt(kCountLimit); }
};

// The TINV row.
struct StocktakingHeader {
  qint64 id = 0;  // FID, the number shown; 0 before the first save
  QDate date;
  QTime time;
  int firm = 0;       // TFIRM.FID
  QString firmCode;   // TFIRM.FOBJECT, trimmed: the ledger's FPFIRM
  QString firmName;   // FSHORTNAME, shown
  int warehouse = 0;  // TSKLAD.FID
  QString warehouseName;
  QString basis;           // FOSN
  QString author;          // FAVTOR
  Currency sumDifference;  // FSUMD
  Currency sumRetail;      // FSUMR, to 2 places
  Currency sumPurchase;    // FSUMZ
};

// The document in the window: nothing reaches the database before the
// first save.
class StocktakingDocument {
 public:
  StocktakingHeader header;
  std::vector<StocktakingLine> lines;
  bool forAll = false;  // "Для всех (инвентаризация при срезе БД)": lines without difference are posted too
  // The ledger's last key when "Получить остатки" read the books (0: not
  // filled here): rows after it are what moved the goods since.
  qint64 ledgerMark = 0;

  // Itogo: every line's difference and sums from its count, and the header
  // totals. A line counted kCountLimit or more (or whose sums leave the
  // money limit) keeps its old values and stays out of the totals; the
  // texts "Error-<count>" of those lines are returned.
  QStringList Itogo();
  // The first line that stops saving and posting, or -1.
  int firstLineOverLimit() const;

  int findGoods(int goods) const;  // index of the first line of `goods`, or -1
  void clear() { lines.clear(); }
};

// Half to even at two places: the document's sums.
Currency roundedToCents(Currency value);

// "_" before the trimmed name unless it begins with "_" already.
QString withConfirmedMark(const QString& name);
// The name without one leading "_", trimmed; unchanged without it.
QString withoutConfirmedMark(const QString& name);
// What the first save stores: one leading mark ("_" or ".") off, trimmed.
QString withoutFirstMark(const QString& name);

}  // namespace stock
