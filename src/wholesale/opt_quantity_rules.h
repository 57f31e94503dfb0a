// OptQuantityRules: the wholesale quantity dialog's rules without a screen: the typed quantity checked against the
// stock of the document's warehouse, the shortage permission, the scales, and a just-added line taken back.
#pragma once

#include "wholesale/wholesale_entry.h"

#include <QString>
#include <functional>
#include <optional>

namespace wholesale {

class OptQuantityRules {
 public:
  // `keepRow`: the dialog edits a line that was in the grid before it
  // opened; leaving it never removes a row.
  OptQuantityRules(WholesaleEntry& entry, QuantityRequest request, bool keepRow);

  struct Step {
    bool close = false;
    bool lineRemoved = false;
  };
  // Enter: the quantity written (added to the line's with addToLine), the
  // line and totals recomputed, when it is a number above 0 that the stock
  // covers, or the document is a return, or the shortage is allowed and the
  // operator goes on. Otherwise the dialog stays and the line is unchanged.
  Step enter(const QString& text);
  // Esc: a line added for this entry is taken back; the dialog closes.
  Step escape();
  // The close box: as Esc when Enter or Esc has not finished the entry.
  Step closing();
  // The keypad minus: the scales' weight as the new text for goods sold by
  // the kilogram; none (the text unchanged, the failure told) otherwise.
  std::optional<QString> weigh(const std::function<QString()>& scales);

  // The stock of the line's goods in the document's warehouse, from the kept balances.
  Currency stock() const;
  Currency last_qty() const { return last_qty_; }
  const QuantityRequest& request() const { return request_; }

 private:
  void write(Currency quantity);
  Step withdraw();

  WholesaleEntry& entry_;
  QuantityRequest request_;
  bool keepRow_ = false;
  bool finished_ = false;
  Currency last_qty_;
};

}  // namespace wholesale
