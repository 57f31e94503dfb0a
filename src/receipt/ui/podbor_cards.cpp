// The goods pickers' goods card commands: a new item, a copy of the current one, the current one, its barcode.
#include "receipt/ui/podbor.h"

#include "catalog/goods_commands.h"
#include "catalog/ui/e_nomenkl.h"
#include "shell/shell_services.h"

namespace receipt {

// The card's warehouse: the shop's own without several warehouses, else the document's.
int GoodsPicker::cardWarehouse() const {
  // The setting is text: " 7 " gives 7, and text that is no number gives 0, as a missing hook does
  // below.
  if (!services_.settings.msklad) return services_.settings.sklad.trimmed().toInt();
  return hooks.documentWarehouse ? hooks.documentWarehouse() : 0;
}

namespace {

// The new item's group is the current row's, not the group list's.
catalog::GoodsListState stateOf(catalog::GoodsListModel& list, int row, int warehouse) {
  // A negative row, as in an empty list, gives 0 for both item and group. m_addClick relies on
  // this, because it does not ask for a current row; the other three commands do.
  catalog::GoodsListState state;
  state.list = list.query();
  state.currentFid = row >= 0 ? list.fid(row) : 0;
  state.currentGroup = row >= 0 ? list.group(row) : 0;
  state.skladFid = warehouse;
  return state;
}

}  // namespace

namespace {

// The common end of the four card commands. A failed preparation is reported even when there is no
// card to show; a missing card after a good preparation ends the command without a message.
void openCard(catalog::Tf_e_nom* card, const catalog::GoodsCardPreparation& preparation, catalog::Tf_e_nom::Focus focus,
              QPoint topLeft, const std::function<void(const QString&)>& say) {
  if (!preparation.ok) {
    say(preparation.error);
    return;
  }
  if (!card) return;
  // The card gets the list's query and current item before showPrepared opens it. goodsEditFid is
  // set for an existing item and left untouched for a new one.
  if (preparation.handOff) {
    const catalog::GoodsHandOff& handOff = *preparation.handOff;
    card->goodsListSql = handOff.goodsListSql.sql();
    card->goodsCurFid = handOff.goodsCurFid;
    if (!preparation.isNew) card->goodsEditFid = handOff.goodsEditFid;
  }
  card->showPrepared(preparation, focus, topLeft);
}

}  // namespace

void GoodsPicker::m_addClick() {
  // The card commands pair the grid's current row with catalogue_. In the stock view that row
  // number belongs to stock_ and could name different goods in the catalogue, so all four stop
  // there.
  if (stockView_) return;
  catalog::Tf_e_nom* card = hooks.card ? hooks.card() : nullptr;
  const QWidget* document = hooks.document ? hooks.document() : nullptr;
  const catalog::GoodsCardPreparation p =
      catalog::prepareAdd(services_.db(), services_.messages, stateOf(*catalogue_, currentGoodsRow(), cardWarehouse()),
                          services_.settings.proc_nak);
  // The card opens at the document's left edge, or at the picker's without a document, and keeps
  // its own vertical position.
  openCard(card, p, catalog::Tf_e_nom::Focus::Name, QPoint(document ? document->x() : x(), card ? card->y() : 0),
           [this](const QString& text) { say(text); });
}

void GoodsPicker::MenuItem1Click() {
  if (stockView_) {
    say(QStringLiteral("Откройте список без указания остатков"));
    return;
  }
  // A copy needs a source row, unlike a new item, which can start from an empty list.
  if (currentGoodsRow() < 0) return;
  catalog::Tf_e_nom* card = hooks.card ? hooks.card() : nullptr;
  const QWidget* document = hooks.document ? hooks.document() : nullptr;
  const catalog::GoodsCardPreparation p =
      catalog::prepareCopy(services_.db(), services_.messages, stateOf(*catalogue_, currentGoodsRow(), cardWarehouse()),
                           services_.settings.proc_nak);
  openCard(card, p, catalog::Tf_e_nom::Focus::NameField, QPoint(document ? document->x() : x(), card ? card->y() : 0),
           [this](const QString& text) { say(text); });
  // Once the copy is prepared, the picker drops its group or filter for the full catalogue.
  // currentGoodsKey() is evaluated before showList starts, so it is still read from the list shown
  // before.
  if (p.ok) showList(*catalogue_, allGoods(false, {}), QStringLiteral("FKOD"), currentGoodsKey());
}

void GoodsPicker::m_editClick() {
  // Without a current row stateOf would give item 0, and there would be nothing to change.
  if (stockView_ || currentGoodsRow() < 0) return;
  catalog::Tf_e_nom* card = hooks.card ? hooks.card() : nullptr;
  const QWidget* document = hooks.document ? hooks.document() : nullptr;
  const catalog::GoodsCardPreparation p =
      catalog::prepareChange(services_.db(), services_.messages,
                             stateOf(*catalogue_, currentGoodsRow(), cardWarehouse()), services_.settings.proc_nak);
  openCard(card, p, catalog::Tf_e_nom::Focus::NameField, QPoint(document ? document->x() : x(), card ? card->y() : 0),
           [this](const QString& text) { say(text); });
}

// An item without a warehouse keeps the card's warehouse empty: no guess by
// a partial match of its name.
void GoodsPicker::MenuItem2Click() {
  if (stockView_ || currentGoodsRow() < 0) return;
  catalog::Tf_e_nom* card = hooks.card ? hooks.card() : nullptr;
  // The same preparation as in m_editClick, but with warehouse 0 instead of cardWarehouse(). The
  // card then opens on its barcode, at the picker's left edge and not the document's.
  const catalog::GoodsCardPreparation p = catalog::prepareChange(
      services_.db(), services_.messages, stateOf(*catalogue_, currentGoodsRow(), 0), services_.settings.proc_nak);
  openCard(card, p, catalog::Tf_e_nom::Focus::Barcode, QPoint(x(), card ? card->y() : 0),
           [this](const QString& text) { say(text); });
}

}  // namespace receipt
