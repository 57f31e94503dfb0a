// The supplier request collected from the stock balances list: its lines in memory and their writing into TZP.
#pragma once

#include "shell/currency.h"
#include "stock/ost_balances.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace shell {
class Db;
}

namespace stock {

struct BalanceRequestLine {
  qint64 id = 0;  // FID, drawn when the line is added
  int goods = 0;
  QString name;
  QString unit;       // the card's FIZM
  Currency quantity;  // FKOL
  Currency cost;      // FCENAZ of the row's last movement
  QDateTime added;
};

// One request: its number and the lines not yet written.
class BalanceRequest {
 public:
  // Draws the number from GEN_TZP_ID; lines of an earlier request are dropped.
  static BalanceRequest open(shell::Db& db, const QString& firm);
  BalanceRequest() = default;

  qint64 number() const { return number_; }
  bool isOpen() const { return number_ > 0; }
  const std::vector<BalanceRequestLine>& lines() const { return lines_; }

  // The row's goods with the quantity typed. A text that is no number, or a
  // quantity of zero or less, adds nothing and gives the reason (Russian).
  QString add(shell::Db& db, const BalanceRow& row, const QString& quantityText, const QDateTime& now);
  void removeLine(int index);

  // Writes the lines in one unit and commits: all or none. On failure the
  // lines are kept and DbError is thrown; written lines leave the buffer.
  int write(shell::Db& db);

 private:
  qint64 number_ = 0;
  QString firm_;
  std::vector<BalanceRequestLine> lines_;
};

}  // namespace stock
