// The goods record and the saving of the goods card.

#include "catalog/goods_record.h"
#include "catalog/ean13.h"
#include "catalog/goods_saving.h"
#include "shell/logs.h"
#include "shell/message_table.h"
#include "support/qt_printers.h"
#include "support/test_database.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>

using catalog::DB_change;
using catalog::GoodsCardFields;
using catalog::GoodsRecord;
using catalog::GoodsSaveContext;
using catalog::GoodsSaveResult;
using catalog::GoodsSaveStatus;
using shell::Currency;

namespace {

// ---- pure rules -------------------------------------------------------------

TEST(GoodsRecordColumns, TwentySixInTableOrder) {
  const QStringList& c = catalog::goodsColumns();
  // The size is asserted before the positions are read, because at(20) needs an index inside the
  // list and first() and last() need a non-empty one.
  ASSERT_EQ(c.size(), 26);
  EXPECT_EQ(c.first(), QStringLiteral("FID"));
  EXPECT_EQ(c.at(20), QStringLiteral("FDEL"));
  EXPECT_EQ(c.last(), QStringLiteral("FSTATUS"));
}

// The statement is compared character by character, double blanks included. Empty or blank text
// gives the default statement, while other text comes back unchanged, even without a WHERE clause.
TEST(GoodsRecordColumns, ListStatement) {
  const QString def = QStringLiteral("select * from TNOMENKL WHERE  FUD=0  order by FDESCR asc");
  EXPECT_EQ(catalog::defaultGoodsListSql(), def);
  EXPECT_EQ(catalog::goodsListStatement(QString()), def);
  EXPECT_EQ(catalog::goodsListStatement(QStringLiteral("  ")), def);
  EXPECT_EQ(catalog::goodsListStatement(QStringLiteral("select * from TNOMENKL")),
            QStringLiteral("select * from TNOMENKL"));
}

// The second argument is what a blank field yields: with zero given, "" and "   " become 0, and
// with nullopt a blank field has no value. A comma counts as the decimal point, so "12,5" and "
// 12.5 " both give 12.5, but "1,2,3" has one separator too many and is refused rather than cut
// short.
TEST(GoodsSavingRules, CardNumbers) {
  const auto zero = std::optional<Currency>(Currency());
  EXPECT_EQ(catalog::cardNumber(QStringLiteral("12,5"), zero), money("12.5"));
  EXPECT_EQ(catalog::cardNumber(QStringLiteral(" 12.5 "), zero), money("12.5"));
  EXPECT_EQ(catalog::cardNumber(QStringLiteral(""), zero), Currency());
  EXPECT_EQ(catalog::cardNumber(QStringLiteral("   "), zero), Currency());
  EXPECT_FALSE(catalog::cardNumber(QStringLiteral(""), std::nullopt).has_value());
  EXPECT_FALSE(catalog::cardNumber(QStringLiteral("12a"), zero).has_value());
  EXPECT_FALSE(catalog::cardNumber(QStringLiteral("abc"), zero).has_value());
  EXPECT_FALSE(catalog::cardNumber(QStringLiteral("1,2,3"), zero).has_value());
}

// A new item clashes with whatever keys the lookup found. A change first drops the item's own key,
// so found {5, 6} with own key 5 leaves {6}, and found {5} leaves nothing. A new item's ownFid is
// not dropped, since no stored row is its own yet.
TEST(GoodsSavingRules, DuplicateRule) {
  struct Case {
    QList<int> found;
    bool isNew;
    int ownFid;
    QList<int> clashing;
  };
  const Case cases[] = {
      {{}, true, 20, {}},         {{12}, true, 20, {12}}, {{12, 15}, true, 20, {12, 15}},
      {{}, false, 5, {}},         {{5}, false, 5, {}},  // its own barcode
      {{6}, false, 5, {6}},                             // exactly one other item carries it
      {{5, 6}, false, 5, {6}},                          // already shared
      {{6, 7}, false, 5, {6, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(catalog::clashingBarcodeKeys(c.found, c.isNew, c.ownFid), c.clashing)
        << c.isNew << " own " << c.ownFid << " found " << c.found.size();
    // The yes/no answer has to agree with the list, because the save tests rely on both: the
    // status says there is a clash and the message names the keys.
    EXPECT_EQ(catalog::isDuplicateBarcode(c.found, c.isNew, c.ownFid), !c.clashing.isEmpty());
  }
  // A semicolon closes each key instead of separating them, so one key gives "6;" and two give
  // "12;15;". The duplicate message ends in this text.
  EXPECT_EQ(catalog::duplicateKeysText({12, 15}), QStringLiteral("12;15;"));
  EXPECT_EQ(catalog::duplicateKeysText({}), QString());
}

// The callback receives the code without its padding and its return value decides the outcome. The
// message is filled only after true. An empty callback counts as "not added", so a caller without
// a price tag list can pass {}.
TEST(GoodsSavingRules, PriceTagMessageOnlyWhenTheLineWasAdded) {
  QString handed;
  auto add = catalog::addToPriceTagList(QStringLiteral("123   "), [&](const QString& code) {
    handed = code;
    return true;
  });
  EXPECT_EQ(handed, QStringLiteral("123"));
  EXPECT_TRUE(add.added);
  EXPECT_EQ(add.message, QStringLiteral("Добавлено"));

  add = catalog::addToPriceTagList(QStringLiteral("123"), [](const QString&) { return false; });
  EXPECT_FALSE(add.added);
  EXPECT_TRUE(add.message.isEmpty());
  add = catalog::addToPriceTagList(QStringLiteral("123"), {});
  EXPECT_FALSE(add.added);
  EXPECT_TRUE(add.message.isEmpty());
}

// A card that passes the checks on both the new and the change path; tests spoil or clear single
// fields of a copy. The blanks around FDESCR and after FIZGOT, the comma in FCENAZ and the empty
// FEMK are deliberate: they exercise trimming, number reading and the zero default. The barcode is
// the one the database tests give to other rows to provoke a clash, so changing it here would turn
// those tests into plain saves.
GoodsCardFields someFields() {
  GoodsCardFields f;
  f.FDESCR = QStringLiteral("  Молоко 3,2%  ");
  f.FCENAZ = QStringLiteral("50,5");
  f.FCENAR = QStringLiteral("65.65");
  f.FSKIDKA = QStringLiteral("5");
  f.FKOLUP = QStringLiteral("1");
  f.FMINOST = QStringLiteral("2");
  f.FSHKOD = QStringLiteral("4600000000001");
  f.FIZGOT = QStringLiteral("Завод ");
  f.FSTRANA = QStringLiteral("Россия");
  f.FIZM = QStringLiteral("шт.");
  f.FDATAV = QStringLiteral("01.02.2024");
  f.FSHKOD2 = QStringLiteral("ART-1");
  f.FSROK = QStringLiteral("marka;");
  f.FCOMMENT = QStringLiteral("заметка");
  f.FWEBDESCR = QStringLiteral("описание");
  f.FEMK = QStringLiteral("");
  f.FCENAO = QStringLiteral("40");
  f.FIDIM = QStringLiteral("77");
  f.FSTATUS = QStringLiteral("1");
  return f;
}

// The stored record carries values that differ from the defaults (FDEL 1, FIDIM 1234, FOST 3), so
// a column that was reset instead of kept shows up at once.
TEST(GoodsSavingRules, ChangeDefaultsAndKeptColumns) {
  GoodsRecord stored;
  stored.FID = 9;
  stored.FKOD = QStringLiteral("9");
  stored.FUD = 0;
  stored.FDEL = 1;
  stored.FIDIM = 1234;
  stored.FSTRANA = QStringLiteral("Китай");
  stored.FOST = money("3");

  GoodsCardFields f;  // every field empty but the pack quantity
  // Pack quantity is filled because it has no default: a blank one is refused on both paths, as
  // the bad input cases below show.
  f.FKOLUP = QStringLiteral("1");
  GoodsSaveContext ctx;
  ctx.isNew = false;
  ctx.fid = 9;
  ctx.groupFid = 4;
  ctx.skladFid = 2;
  const auto build = catalog::buildGoodsRecord(f, ctx, stored);
  ASSERT_TRUE(build.ok) << build.error.toStdString();
  const GoodsRecord& g = build.record;
  EXPECT_TRUE(g.FCENAZ.isZero());
  EXPECT_TRUE(g.FCENAR.isZero());
  EXPECT_TRUE(g.FCENAO.isZero());
  EXPECT_TRUE(g.FSKIDKA.isZero());
  EXPECT_TRUE(g.FMINOST.isZero());
  EXPECT_TRUE(g.FEMK.isZero());
  // Only the change path puts these placeholder texts into blank fields; a new item keeps its
  // blank comment, as the next test checks.
  EXPECT_EQ(g.FCOMMENT, QStringLiteral("Нет заметок"));
  EXPECT_EQ(g.FWEBDESCR, QStringLiteral("Не задано"));
  EXPECT_EQ(g.FSTATUS, QStringLiteral("0"));
  // A blank shop key or country on the card means "leave as stored", not "erase". The record still
  // carries the stored value, while the column is left out of the write.
  EXPECT_EQ(g.FIDIM, 1234);
  EXPECT_EQ(g.FSTRANA, QStringLiteral("Китай"));
  EXPECT_EQ(g.FDEL, 1);
  EXPECT_EQ(g.FGROUP, 4);
  EXPECT_EQ(g.FSKLAD, 2);
  for (const char* kept : {"FID", "FKOD", "FUD", "FOST", "FDEL", "FIDIM", "FSTRANA"})
    EXPECT_FALSE(build.columns.contains(QLatin1String(kept))) << kept;
  // The seven columns checked above are the ones left out, so 19 remain to be written. A column
  // added to the table changes the 26 and has to be put on one side or the other.
  EXPECT_EQ(build.columns.size(), 26 - 7);
}

// A new item has nothing stored to keep, so 25 of the 26 columns are written. FOST is the one left
// out, because the card does not set the stock.
TEST(GoodsSavingRules, NewItemWritesAllButStock) {
  GoodsSaveContext ctx;
  ctx.isNew = true;
  ctx.fid = 41;
  GoodsCardFields f = someFields();
  // These two fields are cleared to show that their defaults differ: the blank comment stays
  // blank, while the blank status becomes "0".
  f.FCOMMENT.clear();
  f.FSTATUS.clear();
  const auto build = catalog::buildGoodsRecord(f, ctx, GoodsRecord{});
  ASSERT_TRUE(build.ok);
  EXPECT_EQ(build.columns.size(), 25);
  EXPECT_FALSE(build.columns.contains(QStringLiteral("FOST")));
  // The code of a new item is its key as text, here 41 giving "41"; it does not come from a card
  // field.
  EXPECT_EQ(build.record.FKOD, QStringLiteral("41"));
  EXPECT_EQ(build.record.FDESCR, QStringLiteral("Молоко 3,2%"));
  EXPECT_EQ(build.record.FCOMMENT, QString());  // the new path stores the field as it is
  EXPECT_EQ(build.record.FSTATUS, QStringLiteral("0"));
  EXPECT_EQ(build.record.FDEL, 0);
  EXPECT_EQ(build.record.FUD, 0);
}

// One spoiled card. The function is a plain pointer, so the lambdas in the table cannot capture
// anything. The label is the field name the user must find in the refusal, held as UTF-8 and
// decoded before the comparison.
struct BadInput {
  const char* what;
  void (*spoil)(GoodsCardFields&);
  const char* label;
};

// The label is checked besides the refusal itself, so a card turned down because of some other
// field does not pass as a success. The lengths are those after trimming: 6 characters are too
// many for the unit, 11 for the date, 67 for the manufacturer and 421 for the name.
TEST(GoodsSavingRules, BadInputNamesTheField) {
  const BadInput cases[] = {
      {"letters in purchase price", [](GoodsCardFields& f) { f.FCENAZ = QStringLiteral("12abc"); }, "Цена закупочная"},
      {"letters in retail price", [](GoodsCardFields& f) { f.FCENAR = QStringLiteral("x"); }, "Цена розничная"},
      {"letters in pack quantity", [](GoodsCardFields& f) { f.FKOLUP = QStringLiteral("one"); },
       "Количество в упаковке"},
      {"empty pack quantity", [](GoodsCardFields& f) { f.FKOLUP = QStringLiteral(" "); }, "Количество в упаковке"},
      {"letters in discount", [](GoodsCardFields& f) { f.FSKIDKA = QStringLiteral("5%"); }, "Предел скидки"},
      {"letters in minimum stock", [](GoodsCardFields& f) { f.FMINOST = QStringLiteral("a"); }, "Миним. остаток"},
      {"letters in container", [](GoodsCardFields& f) { f.FEMK = QStringLiteral("0,5л"); }, "Емкость тары"},
      {"letters in maker's price", [](GoodsCardFields& f) { f.FCENAO = QStringLiteral("--"); }, "Цена производителя"},
      {"letters in shop key", [](GoodsCardFields& f) { f.FIDIM = QStringLiteral("12a"); }, "ID ИМ"},
      {"status 2", [](GoodsCardFields& f) { f.FSTATUS = QStringLiteral("2"); }, "Статус"},
      {"unit of 6 characters", [](GoodsCardFields& f) { f.FIZM = QStringLiteral("упаков"); }, "Ед. измерения"},
      {"date of 11 characters", [](GoodsCardFields& f) { f.FDATAV = QStringLiteral("01.02.20245"); }, "Дата"},
      {"name of 421 characters", [](GoodsCardFields& f) { f.FDESCR = QString(421, u'я'); }, "Наименование"},
      {"manufacturer of 67", [](GoodsCardFields& f) { f.FIZGOT = QString(67, u'z'); }, "Производитель"},
      // Pasted: what the keys of the card never let in.
      {"tab in article", [](GoodsCardFields& f) { f.FSHKOD2 = QStringLiteral("A\tB"); }, "Арт./Серт."},
      {"line break in note", [](GoodsCardFields& f) { f.FCOMMENT = QStringLiteral("a\nb"); }, "Примеч. (ИМ)"},
      {"control in barcode", [](GoodsCardFields& f) { f.FSHKOD = QStringLiteral("46\x01"); }, "Штрих код"},
      {"control in unit", [](GoodsCardFields& f) { f.FIZM = QStringLiteral("к\x1fг"); }, "Ед. измерения"},
      {"negative discount", [](GoodsCardFields& f) { f.FSKIDKA = QStringLiteral("-1"); }, "Предел скидки"},
      {"negative pack quantity", [](GoodsCardFields& f) { f.FKOLUP = QStringLiteral(" -2"); }, "Количество в упаковке"},
      {"negative minimum stock", [](GoodsCardFields& f) { f.FMINOST = QStringLiteral("-0.5"); }, "Миним. остаток"},
  };
  // The whole table runs for a new item and for a change, because both must refuse the same input
  // even though their defaults differ.
  for (bool isNew : {true, false}) {
    for (const auto& c : cases) {
      // Built afresh for each case, so that one spoiled field cannot cause the refusal expected of
      // the next.
      GoodsCardFields f = someFields();
      c.spoil(f);
      GoodsSaveContext ctx;
      ctx.isNew = isNew;
      ctx.fid = 5;
      const auto build = catalog::buildGoodsRecord(f, ctx, GoodsRecord{});
      EXPECT_FALSE(build.ok) << c.what;
      EXPECT_TRUE(build.error.contains(QString::fromUtf8(c.label))) << c.what << ": " << build.error.toStdString();
    }
  }
  // Five characters fit the unit column.
  GoodsCardFields f = someFields();
  // Seven characters as typed but five once the outer blanks are gone, so the length has to be
  // measured after trimming.
  f.FIZM = QStringLiteral(" упак. ");
  GoodsSaveContext ctx;
  EXPECT_TRUE(catalog::buildGoodsRecord(f, ctx, GoodsRecord{}).ok);
  // The description is a memo: its lines are its own. Blanks and line ends
  // around a field are trimmed, not refused.
  f.FWEBDESCR = QStringLiteral("Строка 1\nСтрока 2");
  f.FDESCR = QStringLiteral("Эскимо\r\n");
  const auto kept = catalog::buildGoodsRecord(f, ctx, GoodsRecord{});
  ASSERT_TRUE(kept.ok) << kept.error.toStdString();
  EXPECT_EQ(kept.record.FWEBDESCR, QStringLiteral("Строка 1\nСтрока 2"));
  EXPECT_EQ(kept.record.FDESCR, QStringLiteral("Эскимо"));
  // A refusal quotes at most 50 characters of what was typed.
  f.FDESCR = QString(421, u'я');
  const auto longName = catalog::buildGoodsRecord(f, ctx, GoodsRecord{});
  EXPECT_TRUE(longName.error.contains(QString(50, u'я') + QChar(u'…'))) << longName.error.toStdString();
  // Together with the line above this fixes the cut exactly: of 421 letters the message shows 50
  // and an ellipsis, with no run of 51.
  EXPECT_FALSE(longName.error.contains(QString(51, u'я')));
}

// ---- the save on a database -------------------------------------------------

class GoodsSaving : public testing::Test {
 protected:
  // The log is written into the database's folder, which is why database_ has to exist before
  // logs_ is built.
  GoodsSaving() : logs_(database_.folder()) {}

  shell::Db& db() { return database_.db(); }

  // Seeds one row and commits it, so a rollback later in a test removes only what the save left
  // open. Country, stock 7, shop key 555 and comment differ from the card of someFields(), which
  // lets a test tell a kept value from a written one. The columns not named here, such as
  // FWEBDESCR, are not set. With fud 1 the row counts as deleted, with fdel 1 as blocked.
  void addGoods(int fid, const QString& barcode, int fud = 0, int fdel = 0) {
    db().exec(QStringLiteral("INSERT INTO TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FKOLUP, FSTRANA, FSHKOD, FCENAR, "
                             "FCENAZ, FUD, FSKLAD, FDEL, FOST, FIDIM, FSTATUS, FCOMMENT) "
                             "VALUES (?, ?, 1, ?, 'шт.', 1, 'Китай', ?, 10, 8, ?, 1, ?, 7, 555, '1', 'старая')"),
              {fid, QString::number(fid), QStringLiteral("Товар %1").arg(fid), barcode, fud, fdel});
    db().commitRetaining();
  }

  // Context for changing a stored item. The group's warehouse equals the item's, so no mismatch
  // exists unless a test makes one. goodsCurFid is 3, a key the tests do not use for a row, so a
  // result of 3 shows that the list's current row was taken and not the edited item.
  GoodsSaveContext change(int fid) {
    GoodsSaveContext ctx;
    ctx.isNew = false;
    ctx.fid = fid;
    // The code is padded to six characters, 5 becoming "5" and five blanks. The log line of a new
    // item shows it in this padded form.
    ctx.codeField = QString::number(fid).leftJustified(6, u' ');
    ctx.groupFid = 1;
    ctx.groupSklad = 1;
    ctx.skladFid = 1;
    ctx.userName = QStringLiteral("Иванов");
    ctx.goodsEditFid = fid;
    ctx.goodsCurFid = 3;
    return ctx;
  }

  // Same context for a new item under the given key. No item is being edited, so goodsEditFid is
  // 0. A key of 0 makes the save take one from the generator.
  GoodsSaveContext insert(int fid) {
    GoodsSaveContext ctx = change(fid);
    ctx.isNew = true;
    ctx.goodsEditFid = 0;
    return ctx;
  }

  GoodsSaveResult save(const GoodsCardFields& f, const GoodsSaveContext& ctx) {
    return DB_change(db(), messages_, logs_, f, ctx);
  }

  // value() throws when the row is missing, which fails the test instead of comparing an empty
  // record.
  GoodsRecord row(int fid) { return catalog::loadGoods(db(), fid).value(); }
  // Counts deleted rows too, so a row that was inserted or merely marked is noticed either way.
  int count() { return db().scalar(QStringLiteral("select count(*) from TNOMENKL")).toInt(); }
  // A log file that does not exist reads as empty text, so "nothing was logged" holds whether or
  // not the file was created.
  QString eventLog() {
    QFile file(logs_.eventLogPath());
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
  }

  // Members are built in this order and destroyed in reverse. logs_ takes its folder from
  // database_, so it must stay below it.
  testsupport::TestDatabase database_;
  shell::MessageTable messages_;
  shell::Logs logs_;
};

// The insert names four columns only. A missing price loads as zero, but a missing shop key stays
// without a value, and the card shows that as an empty field rather than as 0.
TEST_F(GoodsSaving, LoadTrimsPaddedTextAndKeepsNullShopKey) {
  db().exec(QStringLiteral("INSERT INTO TNOMENKL (FID, FKOD, FDESCR, FSHKOD) VALUES (4, '12', 'Соль', '  46 ')"));
  const GoodsRecord g = row(4);
  EXPECT_EQ(g.FKOD, QStringLiteral("12"));
  EXPECT_EQ(g.FDESCR, QStringLiteral("Соль"));
  EXPECT_EQ(g.FSHKOD, QStringLiteral("46"));
  EXPECT_FALSE(g.FIDIM.has_value());
  EXPECT_TRUE(g.FCENAR.isZero());
  // The code is looked up with its padding, as the card's code field holds it, and still finds the
  // row.
  EXPECT_EQ(catalog::loadGoodsByCode(db(), QStringLiteral("12    "))->FID, 4);
  EXPECT_FALSE(catalog::loadGoods(db(), 999).has_value());
  EXPECT_TRUE(GoodsCardFields::fromRecord(g).FIDIM.isEmpty());
}

TEST_F(GoodsSaving, NewItemIsInsertedWithItsKeyAsCode) {
  // The key is drawn before the save and passed in; the save has to use it and not draw another.
  const int key = catalog::nextGoodsKey(db());
  GoodsCardFields f = someFields();
  f.FEMK.clear();
  f.FSTATUS.clear();
  const auto r = save(f, insert(key));
  ASSERT_EQ(r.status, GoodsSaveStatus::Saved) << r.message.toStdString();
  EXPECT_TRUE(r.message.isEmpty());
  EXPECT_EQ(r.question, QStringLiteral("Изменения внесены в БД! Закрыть?"));
  const GoodsRecord g = row(key);
  // The record handed back must equal the row read again, so the caller can use the trimmed and
  // defaulted values without loading them.
  EXPECT_EQ(r.saved, g);
  EXPECT_EQ(g.FKOD, QString::number(key));
  EXPECT_EQ(g.FDESCR, QStringLiteral("Молоко 3,2%"));
  EXPECT_EQ(g.FCENAZ, money("50.5"));
  EXPECT_EQ(g.FCENAR, money("65.65"));
  EXPECT_EQ(g.FSHKOD, QStringLiteral("4600000000001"));
  EXPECT_EQ(g.FIZGOT, QStringLiteral("Завод"));
  EXPECT_EQ(g.FSTATUS, QStringLiteral("0"));
  EXPECT_TRUE(g.FEMK.isZero());
  EXPECT_EQ(g.FIDIM, 77);
  EXPECT_EQ(g.FUD, 0);
  EXPECT_EQ(g.FDEL, 0);
  EXPECT_EQ(g.FGROUP, 1);
  EXPECT_EQ(g.FSKLAD, 1);
  EXPECT_EQ(r.listLocateFid, key);
  EXPECT_EQ(r.pickerLocateFid, key);
  // Committed: a rollback of the shared transaction keeps it.
  db().rollback();
  EXPECT_TRUE(catalog::loadGoods(db(), key).has_value());
  // The log shows the padded code, so a key of 7 is followed by five blanks and then the blank
  // before the user name. The stored FKOD above is not padded.
  EXPECT_TRUE(eventLog().contains(
      QStringLiteral(";Новый товар код=%1 Иванов").arg(QString::number(key).leftJustified(6, u' '))))
      << eventLog().toStdString();
}

TEST_F(GoodsSaving, NewItemWithoutKeyTakesTheGenerator) {
  // Read before the save, so the expected key is one above it, which also shows that the save
  // draws exactly one key.
  const int before = static_cast<int>(db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")));
  GoodsSaveContext ctx = insert(0);
  ctx.codeField.clear();
  ctx.showNewInList = false;
  const auto r = save(someFields(), ctx);
  ASSERT_EQ(r.status, GoodsSaveStatus::Saved) << r.message.toStdString();
  EXPECT_EQ(r.saved.FID, before + 1);
  EXPECT_EQ(r.saved.FKOD, QString::number(before + 1));
  EXPECT_EQ(r.listLocateFid, 3);  // chbx_nt off: goods_cur_fid
  EXPECT_EQ(r.pickerLocateFid, 3);
}

// The seeded barcode differs from the card's, so the duplicate check finds nothing and it is the
// insert itself that fails. The row already holding the key must come through untouched.
TEST_F(GoodsSaving, NewItemWithAKeyInUseIsNotSavedAndNothingChanges) {
  addGoods(8, QStringLiteral("111"));
  const GoodsRecord before = row(8);
  const auto r = save(someFields(), insert(8));
  EXPECT_EQ(r.status, GoodsSaveStatus::Failed);
  EXPECT_TRUE(r.message.startsWith(QStringLiteral("Не записано!"))) << r.message.toStdString();
  EXPECT_EQ(row(8), before);
  EXPECT_EQ(count(), 1);
}

TEST_F(GoodsSaving, ChangeWritesTheCardAndKeepsABlockedItemBlocked) {
  addGoods(5, QStringLiteral("222"), 0, 1);
  GoodsCardFields f = someFields();
  f.FCENAZ.clear();                  // statement 1 of the old program: 0
  f.FIDIM.clear();                   // keeps 555
  f.FSTRANA = QStringLiteral("  ");  // keeps Китай
  f.FCOMMENT.clear();
  // Warehouse 3 now differs from the group's 1, yet the change is saved without a question,
  // because only a new item asks.
  GoodsSaveContext ctx = change(5);
  ctx.groupFid = 2;
  ctx.skladFid = 3;
  const auto r = save(f, ctx);
  ASSERT_EQ(r.status, GoodsSaveStatus::Saved) << r.message.toStdString();
  const GoodsRecord g = row(5);
  EXPECT_EQ(g.FDEL, 1);
  EXPECT_EQ(g.FUD, 0);
  // Stock and code are not card fields of a change: 7 and "5" are still the seeded values.
  EXPECT_EQ(g.FOST, money("7"));
  EXPECT_EQ(g.FKOD, QStringLiteral("5"));
  EXPECT_TRUE(g.FCENAZ.isZero());
  EXPECT_EQ(g.FIDIM, 555);
  EXPECT_EQ(g.FSTRANA, QStringLiteral("Китай"));
  EXPECT_EQ(g.FCOMMENT, QStringLiteral("Нет заметок"));
  EXPECT_EQ(g.FDESCR, QStringLiteral("Молоко 3,2%"));
  EXPECT_EQ(g.FSHKOD, QStringLiteral("4600000000001"));
  EXPECT_EQ(g.FGROUP, 2);
  EXPECT_EQ(g.FSKLAD, 3);
  EXPECT_EQ(g.FSROK, QStringLiteral("marka;"));
  EXPECT_EQ(r.listLocateFid, 5);
  EXPECT_EQ(r.pickerLocateFid, 5);
  // Rolling back and reading again proves that the save committed the change and did not leave it
  // in the open transaction.
  db().rollback();
  EXPECT_EQ(row(5).FDESCR, QStringLiteral("Молоко 3,2%"));

  const QString log = eventLog();
  // A change writes two log lines, the first with the statement that sets FSROK and the second
  // with the other columns. The line ends counted below confirm that there are just two.
  EXPECT_TRUE(log.contains(QStringLiteral(";Изменен товар код= 5 sql_for=;UPDATE TNOMENKL SET FSROK='marka;'")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral(";Изменен товар код= 5 sql=;"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("FCOMMENT='Нет заметок'")));
  EXPECT_TRUE(log.contains(QStringLiteral("  Пользователь= Иванов")));
  // The blocked flag must not appear in the logged statements at all; writing it, even with the
  // same value, would mean the card has a say in it.
  EXPECT_FALSE(log.contains(QStringLiteral("FDEL")));
  EXPECT_EQ(log.count(QStringLiteral("\r\n")), 2);
}

// Counterpart of the test above: together they show that the flag follows the row and is not set
// to a fixed value.
TEST_F(GoodsSaving, ChangeOfAnUnblockedItemLeavesItUnblocked) {
  addGoods(5, QStringLiteral("222"), 0, 0);
  ASSERT_EQ(save(someFields(), change(5)).status, GoodsSaveStatus::Saved);
  EXPECT_EQ(row(5).FDEL, 0);
}

TEST_F(GoodsSaving, BadInputStoresNothing) {
  addGoods(5, QStringLiteral("222"));
  const GoodsRecord before = row(5);
  const int key = catalog::nextGoodsKey(db());
  // The plus turns each lambda into a plain function pointer. Without it the lambdas would have
  // different types and the braced list could not be looped over. The inputs are letters, a
  // capital O among digits, a unit one character too long and a blank inside the shop key.
  for (auto spoil : {+[](GoodsCardFields& f) { f.FKOLUP = QStringLiteral("abc"); },
                     +[](GoodsCardFields& f) { f.FCENAR = QStringLiteral("1O0"); },
                     +[](GoodsCardFields& f) {
                       f.FIZM = QStringLiteral("штуки");
                       // "штуки" has five characters and would fit; the sixth makes it too long.
                       f.FIZM += u'!';
                     },
                     +[](GoodsCardFields& f) { f.FIDIM = QStringLiteral("12 34"); }}) {
    GoodsCardFields f = someFields();
    spoil(f);
    for (const GoodsSaveContext& ctx : {change(5), insert(key)}) {
      const auto r = save(f, ctx);
      EXPECT_EQ(r.status, GoodsSaveStatus::Invalid);
      // Invalid input is told apart from a failed save by the second line, which names the field.
      // No closing question is offered, so the card stays open for correction.
      EXPECT_TRUE(r.message.startsWith(QStringLiteral("Не записано!\nПоле «"))) << r.message.toStdString();
      EXPECT_TRUE(r.question.isEmpty());
    }
  }
  // After the rollback only committed data remains, so the unchanged row and the count of 1 show
  // that none of the eight attempts was stored.
  db().rollback();
  EXPECT_EQ(row(5), before);
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(eventLog().isEmpty());
}

TEST_F(GoodsSaving, AFailingChangeIsNotHalfSaved) {
  addGoods(5, QStringLiteral("222"));
  const GoodsRecord before = row(5);
  // The database refuses one column of the change (a rule of its own on FGROUP).
  db().exec(QStringLiteral("CREATE EXCEPTION E_TEST_GROUP 'group refused'"));
  // Committed at once so that the trigger created next can refer to the exception.
  db().commit();
  // Refuses an update only when the new group is 99, so the seeding and other changes of the row
  // still pass.
  db().exec(
      QStringLiteral("CREATE TRIGGER T_TEST_GROUP FOR TNOMENKL BEFORE UPDATE AS BEGIN "
                     "IF (NEW.FGROUP = 99) THEN EXCEPTION E_TEST_GROUP; END"));
  db().commit();
  GoodsSaveContext ctx = change(5);
  // The group that sets off the trigger. As a change consists of more than one statement, what an
  // earlier one wrote must be undone as well.
  ctx.groupFid = 99;
  const auto r = save(someFields(), ctx);
  EXPECT_EQ(r.status, GoodsSaveStatus::Failed);
  EXPECT_TRUE(r.message.startsWith(QStringLiteral("Не записано!"))) << r.message.toStdString();
  EXPECT_TRUE(r.question.isEmpty());
  EXPECT_EQ(row(5), before);  // in the open transaction too
  // A half-written change still pending in the transaction would become permanent here, so the row
  // is compared once more afterwards.
  db().commitRetaining();
  EXPECT_EQ(row(5), before);
  EXPECT_FALSE(eventLog().contains(QStringLiteral(" sql=")));
}

// The count of 0 shows that a change finding no row does not turn into an insert.
TEST_F(GoodsSaving, ChangeOfAVanishedItemIsNotSaved) {
  const auto r = save(someFields(), change(404));
  EXPECT_EQ(r.status, GoodsSaveStatus::Failed);
  EXPECT_TRUE(r.message.startsWith(QStringLiteral("Не записано!")));
  EXPECT_EQ(count(), 0);
}

// Item 12 is marked deleted and still blocks the barcode. The lookup does not filter on FUD, and
// the keys come in ascending order.
TEST_F(GoodsSaving, NewItemWithTheBarcodeOfADeletedItemIsADuplicate) {
  addGoods(12, QStringLiteral("4600000000001"), 1);
  addGoods(15, QStringLiteral("4600000000001"));
  const auto r = save(someFields(), insert(20));
  EXPECT_EQ(r.status, GoodsSaveStatus::DuplicateBarcode);
  EXPECT_EQ(r.message, QStringLiteral("Такой штрих-код уже есть в таблице номенклатуры для товара с кодом-   12;15;"));
  EXPECT_EQ(r.duplicateFids, (QStringList{QStringLiteral("12"), QStringLiteral("15")}));
  EXPECT_FALSE(catalog::loadGoods(db(), 20).has_value());
}

TEST_F(GoodsSaving, BarcodeFieldTextIsWhatIsSearchedAndStored) {
  addGoods(12, QStringLiteral("4600000000001"));
  GoodsCardFields f = someFields();
  // Both ends are trimmed before the lookup, otherwise the scanned text would miss item 12 and a
  // second item with the same barcode would be saved.
  f.FSHKOD = QStringLiteral(" 4600000000001\r");  // a scan ending in Enter
  EXPECT_EQ(save(f, insert(20)).status, GoodsSaveStatus::DuplicateBarcode);

  f.FSHKOD = QStringLiteral(" 4600000000002\r");
  const auto r = save(f, insert(20));
  ASSERT_EQ(r.status, GoodsSaveStatus::Saved) << r.message.toStdString();
  EXPECT_EQ(row(20).FSHKOD, QStringLiteral("4600000000002"));
  // Read directly, because loadGoods trims and would hide a carriage return that had reached the
  // table. The trim in the next line allows for blanks that pad the column.
  const QVariant stored = db().scalar(QStringLiteral("select FSHKOD from TNOMENKL where FID = 20"));
  EXPECT_EQ(stored.toString().trimmed(), QStringLiteral("4600000000002"));
  EXPECT_FALSE(stored.toString().contains(u'\r'));
}

TEST_F(GoodsSaving, ExistingItemTakingAnotherItemsBarcodeIsRefused) {
  addGoods(5, QStringLiteral("222"));
  addGoods(6, QStringLiteral("4600000000001"));
  const GoodsRecord before = row(5);
  const auto r = save(someFields(), change(5));
  EXPECT_EQ(r.status, GoodsSaveStatus::DuplicateBarcode);
  EXPECT_EQ(r.message, QStringLiteral("Такой штрих-код уже есть в таблице номенклатуры для товара с кодом-   6;"));
  EXPECT_EQ(r.duplicateFids, QStringList{QStringLiteral("6")});
  EXPECT_EQ(row(5), before);
  EXPECT_TRUE(eventLog().isEmpty());
}

// The card changes nothing about the barcode of item 6, and the save is refused all the same,
// since item 5 carries it too.
TEST_F(GoodsSaving, ExistingItemSharingItsBarcodeAlreadyIsRefusedNamingTheOthers) {
  addGoods(5, QStringLiteral("4600000000001"));
  addGoods(6, QStringLiteral("4600000000001"));
  const auto r = save(someFields(), change(6));
  EXPECT_EQ(r.status, GoodsSaveStatus::DuplicateBarcode);
  // The blank before the 5 matters: a text ending in "6;5;" would not match, so the item's own key
  // is shown to be left out.
  EXPECT_TRUE(r.message.endsWith(QStringLiteral(" 5;"))) << r.message.toStdString();
}

TEST_F(GoodsSaving, ExistingItemKeepingItsOwnBarcodeIsNoDuplicate) {
  addGoods(5, QStringLiteral("4600000000001"));
  EXPECT_EQ(save(someFields(), change(5)).status, GoodsSaveStatus::Saved);
}

// With farm set neither path looks for duplicates. Items 5 and 6 and the new item 20 share the
// barcode, which gives the count of 3.
TEST_F(GoodsSaving, FarmSkipsTheDuplicateCheck) {
  addGoods(5, QStringLiteral("4600000000001"));
  addGoods(6, QStringLiteral("4600000000001"));
  GoodsSaveContext ctx = insert(20);
  ctx.farm = true;
  EXPECT_EQ(save(someFields(), ctx).status, GoodsSaveStatus::Saved);
  ctx = change(5);
  ctx.farm = true;
  EXPECT_EQ(save(someFields(), ctx).status, GoodsSaveStatus::Saved);
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TNOMENKL where FSHKOD = '4600000000001'")).toInt(), 3);
}

// Three blanks trim to an empty barcode, which matches the empty one of item 5. An item without a
// barcode thus clashes with another that has none.
TEST_F(GoodsSaving, EmptyBarcodeIsLookedUpLikeAnyOther) {
  addGoods(5, QStringLiteral("x"));
  db().exec(QStringLiteral("UPDATE TNOMENKL SET FSHKOD = '' WHERE FID = 5"));
  GoodsCardFields f = someFields();
  f.FSHKOD = QStringLiteral("   ");
  EXPECT_EQ(save(f, insert(20)).status, GoodsSaveStatus::DuplicateBarcode);
}

// In SQL a comparison of NULL with '' is not true, so the count of 1 proves that the three columns
// hold empty texts. This matters for the lookup as well: NULL barcodes would not be found by the
// next save.
TEST_F(GoodsSaving, EmptyTextsAreStoredAsEmptyTextsNotNull) {
  GoodsCardFields f = someFields();
  f.FSHKOD.clear();
  f.FDATAV.clear();
  f.FSHKOD2 = QString();
  ASSERT_EQ(save(f, insert(20)).status, GoodsSaveStatus::Saved);
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TNOMENKL where FID = 20 and FSHKOD = '' "
                                       "and FDATAV = '' and FSHKOD2 = ''"))
                .toInt(),
            1);
  // The next new item with an empty barcode field meets it.
  const auto r = save(f, insert(21));
  EXPECT_EQ(r.status, GoodsSaveStatus::DuplicateBarcode);
  EXPECT_TRUE(r.message.endsWith(QStringLiteral(" 20;")));
}

// The question comes before the insert. After a "no" the result carries no message, as the user
// has just decided it. The list comparison also shows that the question was put once.
TEST_F(GoodsSaving, WarehouseQuestionNoSavesNothingAndSaysNothing) {
  GoodsSaveContext ctx = insert(20);
  ctx.groupSklad = 3;
  ctx.skladFid = 5;
  QStringList asked;
  ctx.askWarehouseMismatch = [&](const QString& q) {
    asked << q;
    return false;
  };
  auto r = save(someFields(), ctx);
  EXPECT_EQ(r.status, GoodsSaveStatus::Cancelled);
  EXPECT_TRUE(r.message.isEmpty());
  EXPECT_EQ(asked, QStringList{QStringLiteral("Склад группы товара и товара не совпадает! Продолжить?")});
  EXPECT_EQ(count(), 0);

  ctx.askWarehouseMismatch = [&](const QString&) { return true; };
  r = save(someFields(), ctx);
  ASSERT_EQ(r.status, GoodsSaveStatus::Saved);
  EXPECT_EQ(row(20).FSKLAD, 5);
}

// The callback answers "no", so asking by mistake would not only raise the counter but also cancel
// the save.
TEST_F(GoodsSaving, WarehouseQuestionOnlyForANewItemWithDifferingWarehouses) {
  addGoods(5, QStringLiteral("222"));
  int asked = 0;
  auto ask = [&](const QString&) {
    ++asked;
    return false;
  };
  GoodsSaveContext ctx = insert(20);
  ctx.askWarehouseMismatch = ask;
  EXPECT_EQ(save(someFields(), ctx).status, GoodsSaveStatus::Saved);
  ctx = change(5);
  ctx.groupSklad = 3;
  ctx.skladFid = 5;
  ctx.askWarehouseMismatch = ask;
  // The new item 20 saved above already has this barcode. Without farm the change of item 5 would
  // stop as a duplicate and prove nothing about the question.
  ctx.farm = true;
  EXPECT_EQ(save(someFields(), ctx).status, GoodsSaveStatus::Saved);
  EXPECT_EQ(asked, 0);
}

// With showNewInList off both lists go to goodsCurFid, here 9, although item 5 was the one edited.
TEST_F(GoodsSaving, ChangeLocatesTheEditedItemOrTheListRow) {
  addGoods(5, QStringLiteral("222"));
  GoodsSaveContext ctx = change(5);
  ctx.goodsEditFid = 5;
  ctx.goodsCurFid = 9;
  ctx.showNewInList = false;
  const auto r = save(someFields(), ctx);
  ASSERT_EQ(r.status, GoodsSaveStatus::Saved);
  EXPECT_EQ(r.listLocateFid, 9);
  EXPECT_EQ(r.pickerLocateFid, 9);
}

// Loading a row into the card and saving it untouched must not alter it. This works because
// change() passes group 1 and warehouse 1, the values the row was seeded with. The one expected
// difference is the blank description, which the change path fills.
TEST_F(GoodsSaving, FieldsFromRecordRoundTrip) {
  addGoods(5, QStringLiteral("222"));
  const GoodsRecord before = row(5);
  GoodsSaveContext ctx = change(5);
  const auto r = save(GoodsCardFields::fromRecord(before), ctx);
  ASSERT_EQ(r.status, GoodsSaveStatus::Saved) << r.message.toStdString();
  GoodsRecord expected = before;
  expected.FWEBDESCR = QStringLiteral("Не задано");  // empty description of the change path
  EXPECT_EQ(row(5), expected);
}

}  // namespace
