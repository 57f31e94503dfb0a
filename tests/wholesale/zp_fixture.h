// The supplier request tests' fixture: a supplier, its receipts and the stock of the warehouse beside the wholesale
// fixture's goods.
#pragma once

#include "wholesale_fixture.h"

namespace wholesaletest {

class SupplierRequestFixture : public WholesaleFixture {
 protected:
  SupplierRequestFixture();

  // One receipt of `supplier` (FUD as given) with its lines: goods, name on the line, cost.
  struct ReceiptLine {
    int goods;
    const char* name;
    double cost;
  };
  int addReceipt(const QString& supplier, std::initializer_list<ReceiptLine> lines, int deleted = 0);
  // The balance of goods in the fixture's warehouse, moved in today.
  void stock(int goods, double quantity);

  static constexpr const char* kSupplier = "21";
  static constexpr const char* kOtherSupplier = "22";
  int nextReceipt_ = 100;
  int nextLine_ = 1000;
};

}  // namespace wholesaletest
