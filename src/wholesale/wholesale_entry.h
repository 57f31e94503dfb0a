// Goods entry of the wholesale document by code: SHKOD_V, vibor2, vibor and the rules they follow.
#pragma once

#include "catalog/goods_record.h"
#include "sale/line_adding.h"
#include "sale/sale_context.h"
#include "wholesale/wholesale_document.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace wholesale {

using sale::AddOutcome;
using sale::AddResult;
using sale::QuantityColour;

// What vibor hands the quantity dialog Tf_vvod_opt.
struct QuantityRequest {
  int row = 0;
  QString goods;
  QString name;
  QuantityColour colour = QuantityColour::Tooltip;
  bool addToLine = false;  // add_to_line: the quantity typed is added to the line
};

// The window's parts the routines need. Tests answer them.
struct EntryHooks {
  // A Yes/No box; true is Yes. Unset: the context's question.
  std::function<bool(const QString& caption, const QString& text)> ask;
  std::function<void(const QString& file)> sound;
  // Tf_vvod_opt. Unset: a new line takes quantity 1, an existing one grows by 1.
  std::function<void(const QuantityRequest& request)> quantityDialog;
  std::function<QDateTime()> now;
};

// The flags the quantity dialog reads.
struct EntryState {
  bool repeat_line = false;
  bool add_to_line = false;
  int sale_row = 0;
  QStringList ListDoRaschod;
  QString Edit3;  // the change calculator, emptied by the routines
  QString Edit4;
};

class WholesaleEntry {
 public:
  WholesaleEntry(const sale::SaleContext& context, WholesaleDocument& document, EntryHooks hooks = {});

  // One code from the entry line: a packing or weight label ("99", "98",
  // "01"), a client card ("999"), else a barcode.
  AddResult SHKOD_V(const QString& code);
  // `qty` of goods `id`, or added to its line (per unit: the quantity for
  // weighed and measured goods, one for pieces). A shipment of goods out of
  // stock in the document's warehouse is asked about; the line is added.
  AddResult vibor2(Currency qty, const QString& id);
  // Goods `id` from the picker or a typed key, its quantity from the dialog.
  AddResult vibor(Currency qty, const QString& id);

  // Whether goods of `goodsWarehouse` are locked at this hour; shows the message.
  bool timeLocked(int goodsWarehouse);
  void recalculate(int row);

  const sale::SaleContext& context;
  WholesaleDocument& document;
  EntryHooks hooks;
  EntryState state;

 private:
  bool ask(const QString& caption, const QString& text);
  void warn();
  void errorSound();
  void notFoundQuestion(const QString& text, std::optional<int> deletedId);
  std::optional<catalog::GoodsRecord> liveGoods(int fid);
  int matchingLine(const QString& id) const;
  int newLine(const catalog::GoodsRecord& goods);
  void stockCheck(const catalog::GoodsRecord& goods);
  AddResult labelCode(const QString& code);
  AddResult ordinaryCode(const QString& code);
  void applyCard(int card);
  void askQuantity(const QuantityRequest& request);
};

}  // namespace wholesale
