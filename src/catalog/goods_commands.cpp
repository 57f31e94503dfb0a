/*
 * Prepares the goods card for a new, changed, copied or container item, and marks items deleted or
 * restored. Each prepare function returns either a filled GoodsCardPreparation with ok set or one
 * that carries only an error text, and turns a DbError into such a text. The record is completed
 * first and the card's fields are derived from it, with a few fields overridden afterwards.
 * Preparing a card does not store the item, but it can use up or raise the key generator. Deleting
 * and restoring write FUD by code and commit at once.
 */
#include "catalog/goods_commands.h"

#include "catalog/ean13.h"
#include "shell/db.h"
#include "shell/message_table.h"

namespace catalog {

namespace {

// prepareContainer spells the same generator name inside its SQL, so a rename has to reach both
// places.
const QString kGenerator = QStringLiteral("GEN_TNOMENKL_ID");

QString goods(const shell::MessageTable& m, int number) { return m.mess(kGoodsPage, number); }

// Leaves ok at its default and fills nothing but the error, so callers must look at ok before
// using the record.
GoodsCardPreparation refused(const QString& error) {
  GoodsCardPreparation p;
  p.error = error;
  return p;
}

// The save writes the key into FID and its decimal text into FKOD.
std::optional<QString> keyTooLong(qint64 key) {
  // nullopt means the key fits; a value is the text of the refusal. The key is tested as 64 bits,
  // and callers must do so before they cast it to int.
  if (key >= 1 && key <= kHighestCodeKey) return std::nullopt;
  return QStringLiteral("Код товара %1 больше наибольшего ключа товара %2").arg(key).arg(kHighestCodeKey);
}

// Blanks in the fields the card fills with " " and "_" for a new item.
void newItemTexts(GoodsRecord& g) {
  // Has to run before GoodsCardFields::fromRecord, or the card would not show these values.
  // prepareCopy does without it because it takes the four texts from its source.
  g.FIZGOT = QStringLiteral(" ");
  g.FSTRANA = QStringLiteral(" ");
  g.FDATAV = QStringLiteral(" ");
  g.FSROK = QStringLiteral("_");
  g.FUD = 0;
}

// The item's own warehouse counts from 1 up: FSKLAD 0 with list warehouse 3 gives 3.
int itemWarehouse(const GoodsRecord& g, int listSklad) { return g.FSKLAD >= 1 ? g.FSKLAD : listSklad; }

// Matches by the beginning of the description, so a longer name can match too; the lowest key
// wins. 0 means that none was found.
int warehouseNamed(shell::Db& db, const QString& name) {
  const QVariant fid = db.scalar(
      QStringLiteral("select first 1 FID from TSKLAD where FDESCR starting with cast(? as varchar(200)) order by FID"),
      {name});
  return fid.isValid() ? fid.toInt() : 0;
}

// The common part for add, change and copy; the first two then set one more member. The quick
// change and the container card leave the hand-off unset.
GoodsHandOff handOff(const GoodsListState& state) {
  GoodsHandOff h;
  h.goodsListSql = state.list;
  h.goodsCurFid = state.currentFid;
  return h;
}

// Finds the row by its code, not its key, and commits itself, so any other work pending in the
// same transaction is committed with it.
void setFud(shell::Db& db, const QString& code, int fud) {
  db.exec(QStringLiteral("update TNOMENKL set FUD=? where FKOD=cast(? as varchar(200))"), {fud, code.trimmed()});
  db.commitRetaining();
}

}  // namespace

QString containerBarcode(const QString& code) {
  const QString c = code.trimmed();
  // Puts leading characters of the fixed string before the code to reach 13: "300123" gives
  // "1234567300123". qMax stops the count at 0, so a code of 13 characters or more is returned
  // unchanged.
  return QStringLiteral("1234567890123").left(qMax(0, 13 - static_cast<int>(c.size()))) + c;
}

int containerKey(std::optional<int> highestFid) {
  // An empty table and a highest key below the container range both lead to kContainerFirstKey;
  // above it, numbering goes on by one.
  const int next = highestFid ? *highestFid + 1 : kContainerFirstKey;
  return qMax(next, kContainerFirstKey);
}

GoodsCardPreparation prepareAdd(shell::Db& db, const shell::MessageTable& messages, const GoodsListState& state,
                                int procNak) {
  try {
    // The key is drawn before the card opens because the code and barcode shown there depend on
    // it. A card that is given up leaves a gap in the numbering.
    const qint64 key = db.idCounter(kGenerator);
    if (const auto error = keyTooLong(key)) return refused(*error);
    GoodsCardPreparation p;
    p.isNew = true;
    p.caption = messages.mess(kSelect1Page, select1_msg::kNewGoods);
    p.record = newGoodsRecord(static_cast<int>(key), state.currentGroup);
    p.record.FDESCR = goods(messages, goods_msg::kEnterName);
    p.record.FIZM = QStringLiteral("шт.");
    newItemTexts(p.record);
    p.fields = GoodsCardFields::fromRecord(p.record);
    // Only the field is emptied; the record keeps the prompt text as its name.
    p.fields.FDESCR.clear();  // the name field is emptied and focused
    // These overrides and the barcode must come after fromRecord, which would replace them.
    p.fields.FCENAZ = p.fields.FCENAR = p.fields.FCENAO = QStringLiteral("0");
    p.fields.FSHKOD = p.record.FSHKOD.trimmed();
    p.markup = QString::number(procNak);
    p.skladFid = state.skladFid;
    p.groupFid = state.currentGroup;
    p.handOff = handOff(state);
    p.handOff->newGoodsBarcode = p.record.FSHKOD;
    p.ok = true;
    return p;
  } catch (const shell::DbError&) {
    return refused(goods(messages, goods_msg::kReconfigure));
  }
}

GoodsCardPreparation prepareChange(shell::Db& db, const shell::MessageTable& messages, const GoodsListState& state,
                                   int procNak) {
  try {
    // Key 0 means no current row and is not looked up. The item is read afresh from the database,
    // and one that has since vanished gets the same message as a database error.
    const std::optional<GoodsRecord> stored = state.currentFid ? loadGoods(db, state.currentFid) : std::nullopt;
    if (!stored) return refused(goods(messages, goods_msg::kReconfigure));
    GoodsCardPreparation p;
    p.caption = messages.mess(kSelect1Page, select1_msg::kChangeGoods);
    p.record = *stored;
    p.fields = GoodsCardFields::fromRecord(p.record);
    p.markup = QString::number(procNak);
    p.pricesEditable = false;
    p.extraBarcodes = true;
    // The warehouse stored with the item goes before the one selected in the list.
    p.skladFid = itemWarehouse(p.record, state.skladFid);
    p.groupFid = state.currentGroup;
    p.handOff = handOff(state);
    p.handOff->goodsEditFid = state.currentFid;
    p.ok = true;
    return p;
  } catch (const shell::DbError&) {
    return refused(goods(messages, goods_msg::kReconfigure));
  }
}

GoodsCardPreparation prepareQuickChange(shell::Db& db, const GoodsListState& state) {
  try {
    const std::optional<GoodsRecord> stored = state.currentFid ? loadGoods(db, state.currentFid) : std::nullopt;
    if (!stored) return refused(QStringLiteral("Нет товара с ключом %1").arg(state.currentFid));
    GoodsCardPreparation p;
    p.record = *stored;
    p.fields = GoodsCardFields::fromRecord(p.record);
    p.pricesEditable = false;
    p.extraBarcodes = true;
    // The list's warehouse is known here by name, so it is looked up, and only when the item has
    // none of its own.
    p.skladFid = p.record.FSKLAD >= 1 ? p.record.FSKLAD : warehouseNamed(db, state.skladName);
    p.groupFid = state.currentGroup;
    p.ok = true;
    return p;
  } catch (const shell::DbError& e) {
    return refused(e.text());
  }
}

GoodsCardPreparation prepareCopy(shell::Db& db, const shell::MessageTable& messages, const GoodsListState& state,
                                 int procNak) {
  try {
    // The source is read before a key is drawn, so a missing source uses up no number.
    const std::optional<GoodsRecord> source = state.currentFid ? loadGoods(db, state.currentFid) : std::nullopt;
    if (!source) return refused(QStringLiteral("Нет товара с ключом %1").arg(state.currentFid));
    const qint64 key = db.idCounter(kGenerator);
    if (const auto error = keyTooLong(key)) return refused(*error);
    GoodsCardPreparation p;
    p.isNew = true;
    p.caption = messages.mess(kSelect1Page, select1_msg::kNewGoods);
    GoodsRecord& g = p.record;
    // Key, code and barcode are new, while the group is the list's current one and not the
    // source's. The lines below carry over only what a copy shares with its source.
    g = newGoodsRecord(static_cast<int>(key), state.currentGroup, source->FSKLAD);
    g.FDESCR = source->FDESCR;
    g.FCENAZ = source->FCENAZ;
    g.FCENAR = source->FCENAR;
    g.FIZM = source->FIZM;
    g.FKOLUP = source->FKOLUP;
    g.FIZGOT = source->FIZGOT;
    g.FSTRANA = source->FSTRANA;
    g.FDATAV = source->FDATAV;
    g.FSROK = source->FSROK;
    // A copy of a deleted item starts as a live one.
    g.FUD = 0;
    p.fields = GoodsCardFields::fromRecord(g);
    const GoodsCardFields from = GoodsCardFields::fromRecord(*source);
    // These three go into the fields only; the record g does not receive them.
    p.fields.FSKIDKA = from.FSKIDKA;
    p.fields.FMINOST = from.FMINOST;
    p.fields.FWEBDESCR = source->FWEBDESCR.trimmed();
    // The barcode made for the new code, like an added item's: a placeholder
    // here would be stored, and a second copy refused as its duplicate.
    p.fields.FSHKOD = g.FSHKOD.trimmed();
    p.markup = QString::number(procNak);
    p.skladFid = itemWarehouse(*source, state.skladFid);
    p.groupFid = state.currentGroup;
    p.handOff = handOff(state);
    p.ok = true;
    return p;
  } catch (const shell::DbError& e) {
    return refused(e.text());
  }
}

GoodsCardPreparation prepareContainer(shell::Db& db, const shell::MessageTable& messages, const GoodsListState& state) {
  try {
    const QVariant highest = db.scalar(QStringLiteral("select max(FID) from TNOMENKL"));
    // max() over an empty table still returns a row, holding NULL. Without this test toInt() would
    // make it 0, as if a key 0 existed.
    const int key =
        containerKey(highest.isNull() || !highest.isValid() ? std::nullopt : std::optional<int>(highest.toInt()));
    if (const auto error = keyTooLong(key)) return refused(*error);
    // Generators ignore the transaction: raising it now keeps the key clear
    // of the ordinary goods whether or not the card is saved.
    const qint64 current = db.generatorValue(kGenerator);
    // gen_id adds a step, so the difference is passed: from 40 to key 100 the step is 60 and the
    // generator stands at 100. A generator already at or past the key is left alone, since a
    // negative step would move it back onto used numbers.
    if (current < key)
      db.scalar(QStringLiteral("select gen_id(GEN_TNOMENKL_ID, cast(? as bigint)) from RDB$DATABASE"),
                {qint64(key) - current});
    GoodsCardPreparation p;
    p.isNew = true;
    p.caption = messages.mess(kSelect1Page, select1_msg::kNewGoods);
    p.record = newGoodsRecord(key, state.currentGroup);
    p.record.FDESCR = QStringLiteral("Tara!!!");
    p.record.FIZM = QStringLiteral("кг");
    // Replaces the barcode newGoodsRecord set, and does so before fromRecord, so record and field
    // agree.
    p.record.FSHKOD = containerBarcode(p.record.FKOD);
    newItemTexts(p.record);
    p.fields = GoodsCardFields::fromRecord(p.record);
    p.skladFid = warehouseNamed(db, state.skladName);
    p.groupFid = state.currentGroup;
    p.ok = true;
    return p;
  } catch (const shell::DbError& e) {
    return refused(e.text());
  }
}

// Deleting and restoring ask the same question; only the caption tells them apart.
YesNoQuestion deleteQuestion(const shell::MessageTable& messages) {
  return {goods(messages, goods_msg::kSure), goods(messages, goods_msg::kDeleteCaption)};
}

YesNoQuestion restoreQuestion(const shell::MessageTable& messages) {
  return {goods(messages, goods_msg::kSure), goods(messages, goods_msg::kRestoreCaption)};
}

// The message is fetched after the commit, so it is returned only for a completed write. A DbError
// is not caught here and reaches the caller.
QString deleteGoods(shell::Db& db, const shell::MessageTable& messages, const QString& code) {
  setFud(db, code, 1);
  return goods(messages, goods_msg::kDeleted);
}

QString restoreGoods(shell::Db& db, const shell::MessageTable& messages, const QString& code) {
  // Writes 0 whatever FUD held before, so restoring a live item leaves it live.
  setFud(db, code, 0);
  return goods(messages, goods_msg::kRestored);
}

}  // namespace catalog
