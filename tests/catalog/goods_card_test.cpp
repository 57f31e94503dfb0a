/*
 * Drives the goods card through its widgets as an operator would, then checks the stored TNOMENKL
 * row, the messages shown, the questions asked and the list refreshes requested. The shared
 * fixture seeds a database, records what the card reports through its callbacks, and builds the
 * card last, so a test sees only what its own steps caused. Parameterised suites cover key
 * filtering, markup rounding, the unit and country list files, and pasted text. A few plain tests
 * call the catalog helpers directly, without a card.
 */
#include "catalog/ean13.h"
#include "catalog/goods_commands.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/extgroup.h"
#include "catalog/ui/sklads.h"
#include "reports/prepared_report.h"
#include "shell/shell_services.h"
#include "support/program_folder.h"
#include "support/qt_printers.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <memory>
#include <ostream>

using catalog::Tf_e_nom;
using catalog::Tf_ext_group;

namespace {

using testsupport::typeText;

// Holds one seeded database and one card per test. The card's callbacks write into messages,
// questions and refreshes, so a test clears messages before a step whose messages it wants to
// count.
class GoodsCard : public testing::Test {
 protected:
  // The seed rows and the session values are in place before makeCard runs, because constructing
  // the card already reads from its surroundings. Only database.db() goes into the initializer
  // list, so database has to be declared above services.
  GoodsCard() : services(database.db()) {
    services.settings.mydelimitter = u'.';
    // Has to be high enough for the manager shortcuts: CtrlEnterSavesOnlyAnExistingItemForManagers
    // shows a save refused at 3 and accepted at 5.
    services.session.rights = 7;
    services.session.user_name = QStringLiteral("Админ");
    // Groups 2 and 3 begin with the same two letters and differ only in the case of the first,
    // which is what the case-sensitive search tests need.
    for (auto [fid, name] : {std::pair{1, "Апельсины"}, {2, "Мороженое"}, {3, "молоко"}})
      database.db().exec(QStringLiteral("INSERT INTO TPGROUP (FID, FKOD, FDESCR, FSKLAD) VALUES (?, ?, ?, 0)"),
                         {fid, QString::number(fid), QString::fromUtf8(name)});
    // Item 50 is the existing item of the suite. Its FDEL of 1 must survive a save, its prices 80
    // and 60 show whether a refused or locked edit leaked through, and its barcode serves as the
    // main barcode that other items collide with.
    database.db().exec(QStringLiteral(
        "INSERT INTO TNOMENKL (FID, FKOD, FGROUP, FDESCR, FIZM, FKOLUP, FSHKOD, FCENAR, FCENAZ, FUD, FSKLAD, FDEL, "
        "FCOMMENT, FSTATUS) VALUES (50, '50', 2, 'Пломбир', 'шт.', 1, '4600000000011', 80, 60, 0, 0, 1, 'x', '0')"));
    // An extra barcode belonging to item 50, kept apart from the main one in TNOMENKL, so the two
    // kinds of clash can be provoked separately.
    database.db().exec(QStringLiteral("INSERT INTO TSHKOD (FID, FKOD, FSHKOD) VALUES (1, '50', '7770001')"));
    database.db().commit();
    makeCard();
  }

  // A new card: it reads the unit list file when it is made.
  void makeCard() {
    // Set before the card is constructed, so that a message raised during construction is recorded
    // too.
    environment.showMessage = [this](const QString& text) { messages << text; };
    card = std::make_unique<Tf_e_nom>(environment, services);
    // Replaces the yes/no dialog: the text is recorded and the current value of answer is returned
    // at once. A test may therefore change answer between two clicks.
    card->hooks.ask = [this](const QString&, const QString& text) {
      questions << text;
      return answer;
    };
    card->hooks.refreshGoodsLists = [this](const catalog::GoodsCardHooks::ListsRefresh& r) { refreshes.push_back(r); };
  }

  // The column name is pasted into the statement, since a name cannot be bound; the fid is bound.
  // An fid without a row yields an invalid QVariant, which tests use to prove that nothing was
  // inserted. Text values are trimmed by the callers before comparison.
  QVariant column(int fid, const char* name) {
    return database.db().scalar(QStringLiteral("select %1 from TNOMENKL where FID=?").arg(QLatin1String(name)), {fid});
  }

  // The card writes the operations log into the program folder: a folder of
  // the test's own, never the build's.
  testsupport::TemporaryProgramFolder folder{false};
  // Members are built top to bottom and destroyed in reverse: services is constructed from
  // database.db(), and the card from environment and services, so the card has to stay below all
  // three.
  testsupport::TestDatabase database;
  shell::ShellServices services;
  shell::FormEnvironment environment;
  std::unique_ptr<Tf_e_nom> card;
  QStringList messages;
  QStringList questions;
  // The reply given to every question, "No" unless a test changes it. After a successful save,
  // "No" leaves the card open and "Yes" closes it.
  bool answer = false;
  std::vector<catalog::GoodsCardHooks::ListsRefresh> refreshes;
};

TEST_F(GoodsCard, NewItemTypedAndSavedStaysOpenInChangeMode) {
  ASSERT_TRUE(card->openNew(2, 0));
  // The number is already assigned when the new card opens, before any row exists, so it can be
  // kept now and used to look the row up after the save.
  const int fid = card->DBEdit2->text().toInt();
  EXPECT_EQ(card->DBEdit3->text(), QString::number(fid));
  EXPECT_EQ(card->Edit8->text().size(), 13);  // the internal barcode
  EXPECT_EQ(card->currentGroupFid(), 2);
  typeText(card->Edit2, QStringLiteral("Эскимо"));
  // The price fields are emptied first so that the typed characters make up the whole text.
  card->Edit3->clear();
  // The fixture's delimiter is a point, so the comma typed here becomes one and the row ends up
  // with 12.5.
  typeText(card->Edit3, QStringLiteral("12,5"));
  card->Edit4->clear();
  typeText(card->Edit4, QStringLiteral("20"));
  card->e_fsrok->setText(QStringLiteral("marka;"));
  card->ComboBox1->setCurrentText(QStringLiteral("кг"));
  // BitBtn1 saves a new item. In change mode it is hidden and SpeedButton6 does the saving.
  card->BitBtn1->click();

  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(column(fid, "FDESCR").toString().trimmed(), QStringLiteral("Эскимо"));
  EXPECT_DOUBLE_EQ(column(fid, "FCENAZ").toDouble(), 12.5);
  EXPECT_DOUBLE_EQ(column(fid, "FCENAR").toDouble(), 20.0);
  EXPECT_EQ(column(fid, "FGROUP").toInt(), 2);
  EXPECT_EQ(column(fid, "FSHKOD").toString().trimmed(), card->Edit8->text().trimmed());
  EXPECT_EQ(column(fid, "FSROK").toString().trimmed(), QStringLiteral("marka;"));
  // The single question is the offer to close. The lists are refreshed even though the answer is
  // "No", with closing false to tell the two situations apart.
  ASSERT_EQ(questions.size(), 1);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].listFid, fid);
  EXPECT_FALSE(refreshes[0].closing);
  // "No" to closing: the card stays on the saved item in change mode.
  EXPECT_FALSE(card->BitBtn1->isVisibleTo(card.get()));
  // isVisibleTo asks whether the button would show inside the card, so the check does not depend
  // on the card being on screen.
  EXPECT_TRUE(card->SpeedButton6->isVisibleTo(card.get()));
  EXPECT_TRUE(card->SpeedButton2->isEnabled());

  EXPECT_EQ(column(fid, "FIZM").toString().trimmed(), QStringLiteral("кг"));

  // The next new card keeps the extra properties the last one left, not its unit.
  ASSERT_TRUE(card->openNew(1, 0));
  EXPECT_EQ(card->e_fsrok->text(), QStringLiteral("marka;"));
  EXPECT_EQ(card->ComboBox1->currentText(), QStringLiteral("шт."));
  // The saved item used up its number, so the next new card must offer a higher one.
  EXPECT_GT(card->DBEdit2->text().toInt(), fid);
}

TEST_F(GoodsCard, ChangeOfExistingItemKeepsItBlockedAndLocksPrices) {
  ASSERT_TRUE(card->openExisting(50));
  EXPECT_EQ(card->Edit2->text(), QStringLiteral("Пломбир"));
  EXPECT_EQ(card->currentGroupFid(), 2);
  // Both prices are locked when an existing item is opened; only the name and the barcode are
  // edited below.
  EXPECT_TRUE(card->Edit3->isReadOnly());
  EXPECT_TRUE(card->Edit4->isReadOnly());
  EXPECT_FALSE(card->BitBtn1->isVisibleTo(card.get()));
  card->Edit2->setText(QStringLiteral("Пломбир ванильный"));
  card->Edit8->setText(QStringLiteral("4600000000028"));
  answer = true;
  card->SpeedButton6->click();

  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(column(50, "FDESCR").toString().trimmed(), QStringLiteral("Пломбир ванильный"));
  EXPECT_EQ(column(50, "FSHKOD").toString().trimmed(), QStringLiteral("4600000000028"));
  // The seeded FDEL of 1 is not touched by the save, even though other columns of the row are
  // rewritten.
  EXPECT_EQ(column(50, "FDEL").toInt(), 1);
  EXPECT_FALSE(card->isVisible());  // "Yes" to closing
}

TEST_F(GoodsCard, CtrlEnterSavesOnlyAnExistingItemForManagers) {
  ASSERT_TRUE(card->openNew(1, 0));
  const int fid = card->DBEdit2->text().toInt();
  QTest::keyClick(card->Edit8, Qt::Key_Return, Qt::ControlModifier);
  // An invalid value means there is no row at all: the shortcut did not insert the new item.
  EXPECT_FALSE(column(fid, "FID").isValid());

  ASSERT_TRUE(card->openExisting(50));
  card->Edit2->setText(QStringLiteral("Продавец"));
  // Rights drop after the card is open, so this only passes if they are checked when the key is
  // pressed, not when the card opens.
  services.session.rights = 3;
  QTest::keyClick(card->Edit8, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(column(50, "FDESCR").toString().trimmed(), QStringLiteral("Пломбир"));
  // The same text is still in the field, so the only difference from the refused attempt is the
  // rights value.
  services.session.rights = 5;
  QTest::keyClick(card->Edit8, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(column(50, "FDESCR").toString().trimmed(), QStringLiteral("Продавец"));
}

TEST_F(GoodsCard, ScannedCodesWarnAboutExtraAndMainBarcodes) {
  ASSERT_TRUE(card->openNew(1, 0));
  card->Edit8->setText(QStringLiteral("7770001"));
  // Return stands for the end of a scan. The code is found among the extra barcodes, and the
  // warning names the owner's code, 50, rather than the barcode.
  QTest::keyClick(card->Edit8, Qt::Key_Return);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QStringLiteral("Штрихкод занят в списке дополнительных штрихкодов товаром с кодом 50"));
  // The warning does not clear the field; the operator decides what to do with the text.
  EXPECT_EQ(card->Edit8->text(), QStringLiteral("7770001"));

  messages.clear();
  // A beginning of item 50's main barcode 4600000000011 and not an extra barcode, so Return stays
  // silent and the warning comes only on leaving the field.
  card->Edit8->setText(QStringLiteral("46000"));
  QTest::keyClick(card->Edit8, Qt::Key_Return);  // not an extra barcode: taken into the record
  EXPECT_EQ(card->DBEdit9->text(), QStringLiteral("46000"));
  EXPECT_TRUE(messages.isEmpty());
  card->Edit8Exit();  // leaving the field: a main barcode begins with the text
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], services.messages.mess(12, 11) + QStringLiteral("50"));

  // The save refuses the main barcode of another item.
  messages.clear();
  card->Edit8->setText(QStringLiteral("4600000000011"));
  // Unlike the check on leaving the field, this one blocks the save. The message lists the code of
  // the item that holds the barcode, followed by a semicolon.
  card->BitBtn1->click();
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().contains(QStringLiteral("50;")));
}

// ------------------------------------------------------------ number keys

struct KeyCase {
  // One typed string and the text the field must hold afterwards. The field is given by object
  // name, so a case can reach any line edit on the card.
  const char* field;
  const char* typed;
  QChar delimiter;
  const char* expected;
  // Set for cases where typing an exclamation mark must jump to the barcode field instead of
  // entering a character.
  bool focusOnBarcode = false;
};
// GoogleTest finds this overload by argument type and uses it to describe the parameter in its
// output, in place of a raw byte dump.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.field << " typed \"" << c.typed << '"'; }

class GoodsCardKeys : public GoodsCard, public testing::WithParamInterface<KeyCase> {};

TEST_P(GoodsCardKeys, TypedTextBecomes) {
  const KeyCase& c = GetParam();
  // Set before openNew and before any key is sent, because the expected text depends on the
  // delimiter.
  services.settings.mydelimitter = c.delimiter;
  ASSERT_TRUE(card->openNew(1, 0));
  auto* field = card->component<QLineEdit>(QString::fromLatin1(c.field));
  ASSERT_NE(field, nullptr);
  field->clear();
  // Focus starts somewhere other than the barcode field, so finding it on Edit8 afterwards is a
  // real move.
  card->Edit4->setFocus();
  typeText(field, QString::fromUtf8(c.typed));
  EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
  if (c.focusOnBarcode) {
    EXPECT_EQ(card->focusWidget(), card->Edit8);
  }
}

// With a comma as delimiter, "1-2=3" in Edit3 becomes "1,2,3": the minus and the equals sign each
// turn into the delimiter. In Edit5, "a7ж" becomes "070", every non-digit being replaced by a
// zero. Edit8 takes "12!z" unchanged, so the exclamation mark that jumps out of Edit2 and Edit7 is
// plain text there.
INSTANTIATE_TEST_SUITE_P(GoodsCardFields, GoodsCardKeys,
                         testing::Values(KeyCase{"Edit3", "12,5", u'.', "12.5"},
                                         KeyCase{"Edit3", "1-2=3", u',', "1,2,3"}, KeyCase{"Edit5", "a7ж", u'.', "070"},
                                         KeyCase{"Edit6", "1 2", u'.', "1 2"}, KeyCase{"e_cenap", "9.9", u',', "9,9"},
                                         KeyCase{"Edit1", "3!", u'.', "30"}, KeyCase{"Edit7", "5!", u'.', "5", true},
                                         KeyCase{"Edit2", "Сыр!", u'.', "Сыр", true},
                                         KeyCase{"Edit8", "12!z", u'.', "12!z"}, KeyCase{"DBEdit21", "1a", u'.', "10"},
                                         KeyCase{"DBEdit22", "2", u'.', "0"}));

// ------------------------------------------------------------ prices

struct MarkupCase {
  // Prices and markup are kept as text because parsing is part of what is tested: a comma or a
  // point as separator, a fraction, an empty field.
  const char* purchase;
  const char* markup;
  bool toRouble;
  const char* retail;  // nullptr: nothing changes
};
void PrintTo(const MarkupCase& c, std::ostream* os) {
  *os << c.purchase << " + " << c.markup << "%" << (c.toRouble ? " to the rouble" : "");
}

class GoodsCardRounding : public GoodsCard, public testing::WithParamInterface<MarkupCase> {};

TEST_P(GoodsCardRounding, EnterInMarkupComputesRetail) {
  const MarkupCase& c = GetParam();
  ASSERT_TRUE(card->openNew(1, 0));
  card->Edit3->setText(QString::fromUtf8(c.purchase));
  // A marker value: if the markup is refused, the retail price must still read 7.
  card->Edit4->setText(QStringLiteral("7"));
  // The event is sent by hand so that the exit handler runs whether or not the field really had
  // the focus.
  QFocusEvent leave(QEvent::FocusOut);  // leaving the purchase price copies it into the record
  QApplication::sendEvent(card->Edit3, &leave);
  card->Edit1->setText(QString::fromUtf8(c.markup));
  card->Ch_okrug->setChecked(c.toRouble);
  QTest::keyClick(card->Edit1, Qt::Key_Return);
  EXPECT_EQ(card->Edit4->text(), QString::fromUtf8(c.retail ? c.retail : "7"));
}

// 99.99 plus 25% is 124.9875, shown as 124.99, or as 125.00 when rounding to the rouble. The
// "99,99" case shows that a comma is read as a decimal separator even while the setting is a
// point. A fractional or empty markup leaves the retail price alone.
INSTANTIATE_TEST_SUITE_P(GoodsCardCases, GoodsCardRounding,
                         testing::Values(MarkupCase{"100", "30", false, "130.00"},
                                         MarkupCase{"99.99", "25", false, "124.99"},
                                         MarkupCase{"99,99", "25", true, "125.00"},
                                         MarkupCase{"10.01", "5", false, "10.51"},   // 10.5105
                                         MarkupCase{"0.5", "1", false, "0.50"},      // 0.505: half to even
                                         MarkupCase{"0.7", "50", true, "1.00"},      // 1.05
                                         MarkupCase{"1", "50", true, "2.00"},        // 1.5: half away from zero
                                         MarkupCase{"100", "12.5", false, nullptr},  // not a whole number
                                         MarkupCase{"100", "", false, nullptr}));

TEST(GoodsCardMarkup, FromRetailRoundsHalfToEvenAndIgnoresZeroPurchase) {
  EXPECT_EQ(catalog::markupFromRetail("100", "80", u'.'), 25);
  EXPECT_EQ(catalog::markupFromRetail("102,5", "100", u'.'), 2);  // 2.5 to even
  EXPECT_EQ(catalog::markupFromRetail("103.5", "100", u'.'), 4);  // 3.5 to even
  EXPECT_EQ(catalog::markupFromRetail("100", "0", u'.'), std::nullopt);
  EXPECT_EQ(catalog::markupFromRetail("100", "", u'.'), std::nullopt);
}

TEST_F(GoodsCard, EnterInRecordRetailSetsMarkupUnlessPurchaseIsZero) {
  ASSERT_TRUE(card->openNew(1, 0));
  // Starts at a value the calculation will not produce, so the 25 below must come from Return in
  // DBEdit6.
  card->Edit1->setText(QStringLiteral("30"));
  card->DBEdit5->setText(QStringLiteral("80"));
  card->DBEdit6->setText(QStringLiteral("100"));
  QTest::keyClick(card->DBEdit6, Qt::Key_Return);
  EXPECT_EQ(card->Edit1->text(), QStringLiteral("25"));
  // With a zero purchase price no markup can be computed, and the earlier 25 has to stay rather
  // than be cleared.
  card->DBEdit5->setText(QStringLiteral("0"));
  QTest::keyClick(card->DBEdit6, Qt::Key_Return);
  EXPECT_EQ(card->Edit1->text(), QStringLiteral("25"));
}

TEST_F(GoodsCard, PriceTagsSayAddedOnlyWhenTheListGainedTheLine) {
  ASSERT_TRUE(card->openExisting(50));
  QStringList codes;
  bool gained = false;
  // The hook's return value tells the card whether the list gained a line. Both clicks reach the
  // hook, but only the second one, with gained true, produces a message.
  card->hooks.addToPriceTags = [&](const QString& code) {
    codes << code;
    return gained;
  };
  card->btn_cennik->click();
  EXPECT_TRUE(messages.isEmpty());
  gained = true;
  card->btn_cennik->click();
  EXPECT_EQ(messages, QStringList{QStringLiteral("Добавлено")});
  EXPECT_EQ(codes, (QStringList{QStringLiteral("50"), QStringLiteral("50")}));
}

TEST_F(GoodsCard, ClosingRefreshesTheListsOnTheShownItem) {
  ASSERT_TRUE(card->openExisting(50));
  // The statement is handed to the list refresh on closing and then cleared, so a later closing
  // does not send it again.
  card->goodsListSql = QStringLiteral("select * from TNOMENKL order by FKOD");
  card->SpeedButton5->click();
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_TRUE(refreshes[0].closing);
  EXPECT_EQ(refreshes[0].listFid, 50);
  EXPECT_EQ(refreshes[0].pickerFid, 50);
  EXPECT_EQ(refreshes[0].listSql, QStringLiteral("select * from TNOMENKL order by FKOD"));
  EXPECT_TRUE(card->goodsListSql.isEmpty());
  EXPECT_FALSE(card->isVisible());
}

// ------------------------------------------------------------ groups

TEST_F(GoodsCard, ExtGroupTypeAheadIsCaseSensitiveAndSharesTheCardsCursor) {
  ASSERT_TRUE(card->openNew(1, 0));
  Tf_ext_group own;
  card->setExtGroup(&own);
  // Opens the detached group list. It moves the same current group as the grid on the card, which
  // is why the checks below read currentGroupFid from the card after typing in either grid.
  card->MenuItem1Click();
  typeText(own.DBGrid1, QStringLiteral("Мо"));
  EXPECT_EQ(card->currentGroupFid(), 2);
  // Escape drops the letters typed so far. Without it the next search would continue from "Мо"
  // instead of starting with "мо".
  QTest::keyClick(own.DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(card->groupTypeAhead().text().isEmpty());
  typeText(card->DBGrid1, QStringLiteral("мо"));
  EXPECT_EQ(card->currentGroupFid(), 3);
  typeText(card->DBGrid1, QStringLiteral(" А"));  // a space restarts the search
  EXPECT_EQ(card->currentGroupFid(), 1);
  EXPECT_EQ(own.y(), 20);
  EXPECT_EQ(own.windowTitle(), QStringLiteral("Развернутый список групп"));
}

// The row numbers follow the order in which the names are appended. No match gives -1, while an
// empty search text gives row 0, since every name begins with an empty string.
TEST(ExtGroup, FindRowMatchesTheBeginningCaseSensitively) {
  QStandardItemModel model;
  for (const char* name : {"Апельсины", "Мороженое", "молоко"})
    model.appendRow(new QStandardItem(QString::fromUtf8(name)));
  EXPECT_EQ(catalog::GroupTypeAhead::findRow(&model, QStringLiteral("Мо")), 1);
  EXPECT_EQ(catalog::GroupTypeAhead::findRow(&model, QStringLiteral("мо")), 2);
  EXPECT_EQ(catalog::GroupTypeAhead::findRow(&model, QStringLiteral("Я")), -1);
  EXPECT_EQ(catalog::GroupTypeAhead::findRow(&model, QString()), 0);
}

// ------------------------------------------------------------ warehouse

TEST_F(GoodsCard, WarehouseClickPicksOnlyWithSeveralWarehousesAndTheSaveStoresIt) {
  for (auto [fid, name] : {std::pair{1, "Основной"}, {2, "Выставка"}})
    database.db().exec(QStringLiteral("INSERT INTO TSKLAD (FID, FKOD, FDESCR, FMOL) VALUES (?, ?, ?, '')"),
                       {fid, QString::number(fid), QString::fromUtf8(name)});
  database.db().commit();
  catalog::Tf_sklad picker(environment, services);
  card->setWarehousePicker(&picker);
  ASSERT_TRUE(card->openExisting(50));

  // Two warehouses are already stored at this point, so what keeps the picker closed is the msklad
  // setting and not the number of rows.
  QTest::mouseClick(card->DBEdit10, Qt::LeftButton);
  EXPECT_FALSE(picker.isVisible());  // one warehouse only: no picker

  services.settings.msklad = true;
  QTest::mouseClick(card->DBEdit10, Qt::LeftButton);
  ASSERT_TRUE(picker.isVisible());
  // The picker is shared through the session, and the click leaves this caller number there.
  EXPECT_EQ(services.session.sklad_caller, 25);
  // The row is looked up by fid, so the test does not depend on how the picker sorts its
  // warehouses.
  int row = -1;
  for (size_t i = 0; i < picker.rows().size(); ++i)
    if (picker.rows()[i].fid == 2) row = static_cast<int>(i);
  ASSERT_GE(row, 0);
  picker.DBGrid1CellClick(row);
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(card->DBEdit10->text(), QStringLiteral("Выставка"));
  // The card holds the chosen fid next to the displayed name, and the save writes that fid to
  // FSKLAD.
  EXPECT_EQ(card->skladFid(), 2);
  EXPECT_EQ(column(50, "FSKLAD").toInt(), 0);  // nothing stored before the save

  card->SpeedButton6->click();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(column(50, "FSKLAD").toInt(), 2);
}

// ------------------------------------------------------------ label

QStringList labelTexts(const reports::PreparedReport& report) {
  // Flattens all pages into one list, in page and item order, so a test can look for a text
  // without knowing the label's layout.
  QStringList texts;
  for (const reports::PreparedPage& page : report.pages)
    for (const reports::PreparedItem& item : page.items) texts << item.text;
  return texts;
}

TEST_F(GoodsCard, LabelIsPreparedFromTheCardsRecordOrTheMissingTemplateIsNamed) {
  std::vector<reports::PreparedReport> previews;
  // Captures the prepared report instead of opening a preview window. The vector's size then
  // counts how often the card got as far as a preview.
  card->hooks.previewLabel = [&](const reports::PreparedReport& report) { previews.push_back(report); };
  ASSERT_TRUE(card->openExisting(50));

  // The temporary program folder has no template yet, so the click must end in a message with the
  // full path expected, not in an empty preview.
  card->btn_cennik1->click();
  EXPECT_TRUE(previews.empty());
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Отсутствует шаблон для печати - ") + folder.path()))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].endsWith(QStringLiteral("shtrich_new.lrf")));

  // Uses the real template from the forms directory, so the texts checked below also prove that
  // its fields match the names the card supplies.
  QFile shipped(QStringLiteral(DERADO7RE_FORMS_DIR "/shtrich_new.lrf"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  ASSERT_TRUE(folder.write(QStringLiteral("forms/shtrich_new.lrf"), shipped.readAll()));
  messages.clear();
  card->btn_cennik1->click();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  ASSERT_EQ(previews.size(), 1u);
  const QStringList texts = labelTexts(previews[0]);
  EXPECT_TRUE(texts.contains(QStringLiteral("Пломбир"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("4600000000011"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Код 50"))) << texts.join(u'|').toStdString();

  // A template that is no report is as good as none.
  ASSERT_TRUE(folder.write(QStringLiteral("forms/shtrich_new.lrf"), QByteArray("\0\x01junk", 6)));
  messages.clear();
  card->btn_cennik1->click();
  // Still the one preview from the valid template: the unreadable file produced none.
  EXPECT_EQ(previews.size(), 1u);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Отсутствует шаблон для печати - ")));
  EXPECT_TRUE(messages[0].contains(u'\n')) << messages[0].toStdString();  // and why
}

// ------------------------------------------------------------ EAN-13

TEST_F(GoodsCard, Ean13ButtonAsksAndTakesTheClashBarcodeWhenItsOwnIsTaken) {
  ASSERT_TRUE(card->openExisting(50));
  // Both expected barcodes are computed by the catalog functions, so the test fixes which of them
  // the button picks, not their digits.
  const QString own = *catalog::internalBarcode(QStringLiteral("50"));
  const QString clash = *catalog::clashBarcode(own);
  // If the two were equal, the checks below could not tell which one was taken.
  ASSERT_NE(own, clash);

  card->SpeedButton1->click();  // No
  EXPECT_EQ(card->Edit8->text(), QStringLiteral("4600000000011"));
  EXPECT_EQ(questions, QStringList{QStringLiteral("Вы уверены? Текущий штрих-код будет заменен")});

  answer = true;
  card->SpeedButton1->click();
  EXPECT_EQ(card->Edit8->text(), own);
  // The record field has to follow the visible one, because the save works from the record.
  EXPECT_EQ(card->DBEdit9->text(), own);

  // Another item carries it already (a deleted one counts): the clash barcode,
  // not looked up again, so the save refuses it while a third item has it.
  database.db().exec(
      QStringLiteral("INSERT INTO TNOMENKL (FID, FKOD, FDESCR, FSHKOD, FUD) VALUES (51, '51', 'Сорбет', ?, 1)"), {own});
  database.db().exec(
      QStringLiteral("INSERT INTO TNOMENKL (FID, FKOD, FDESCR, FSHKOD, FUD) VALUES (52, '52', 'Щербет', ?, 0)"),
      {clash});
  database.db().commit();
  card->SpeedButton1->click();
  EXPECT_EQ(card->Edit8->text(), clash);
  // The thirteenth character, at index 12, is the check digit, so the substitute must be a
  // well-formed EAN-13 too.
  EXPECT_EQ(catalog::CalcCheckSum(clash), clash.at(12));
  card->SpeedButton6->click();
  EXPECT_EQ(messages,
            QStringList{QStringLiteral("Такой штрих-код уже есть в таблице номенклатуры для товара с кодом-   52;")});
  // The refused save left the stored barcode as it was; the replacement exists only on the card so
  // far.
  EXPECT_EQ(column(50, "FSHKOD").toString().trimmed(), QStringLiteral("4600000000011"));

  messages.clear();
  // With item 52 gone nobody else holds the clash barcode. The card kept it after the refusal, so
  // a second click is enough to store it.
  database.db().exec(QStringLiteral("DELETE FROM TNOMENKL WHERE FID = 52"));
  database.db().commit();
  card->SpeedButton6->click();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(column(50, "FSHKOD").toString().trimmed(), clash);
}

// ------------------------------------------------------------ units and countries

QStringList entries(const QComboBox* box) {
  QStringList list;
  for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
  return list;
}

// The units the card must fall back to, in this order, when units_all.txt is refused.
const QStringList kDesignUnits = {"шт.", "кг", "м2", "м", "л", "м3", "см"};

// One list file placed in the program folder, with either the entries it must give or the reason
// for its refusal. The file name also decides which combo box is checked.
struct ListFileCase {
  const char* name;
  const char* file;
  QByteArray bytes;  // empty with `directory`: a folder of that name
  bool directory;
  QStringList expected;        // empty: the list as designed
  const char* refusedBecause;  // nullptr: no message
};
void PrintTo(const ListFileCase& c, std::ostream* os) { *os << c.name; }

class GoodsCardListFiles : public GoodsCard, public testing::WithParamInterface<ListFileCase> {};

TEST_P(GoodsCardListFiles, AreReadOrRefusedWhole) {
  const ListFileCase& c = GetParam();
  const QString file = QString::fromLatin1(c.file);
  if (c.directory)
    ASSERT_TRUE(QDir(folder.path()).mkdir(file));
  else
    ASSERT_TRUE(folder.write(file, c.bytes));
  messages.clear();
  // The fixture's first card was built before the file existed, and the list is read at
  // construction, so a new card is needed to see it.
  makeCard();
  // Chosen before the form is shown, to prove that filling the lists does not reset the operator's
  // selection.
  card->ComboBox2->setCurrentText(QStringLiteral("Чили"));
  card->FormShow();
  card->FormShow();  // a bad file is reported once

  const bool units = file == QStringLiteral("units_all.txt");
  const QStringList shown = entries(units ? card->ComboBox1 : card->ComboBox2);
  if (c.expected.isEmpty() && units) {
    EXPECT_EQ(shown, kDesignUnits);
  } else if (c.expected.isEmpty()) {
    // The country list as designed; its size and first entry are enough to show that nothing from
    // the refused file got in.
    EXPECT_EQ(shown.size(), 23);
    EXPECT_EQ(shown.value(0), QStringLiteral("Россия"));
  } else {
    EXPECT_EQ(shown, c.expected);
  }
  EXPECT_EQ(card->ComboBox2->currentText(), QStringLiteral("Чили"));
  if (!c.refusedBecause) {
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    return;
  }
  ASSERT_EQ(messages.size(), 1);
  // The message must carry the full path as well as the reason, so the operator can find the file.
  EXPECT_TRUE(messages[0].contains(folder.file(file))) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.refusedBecause))) << messages[0].toStdString();
}

// Takes byte values because text literals here are UTF-8. The unsigned element type lets values
// above 0x7F be written without a narrowing error.
QByteArray cp1251(std::initializer_list<unsigned char> bytes) {
  QByteArray b;
  for (unsigned char c : bytes) b.append(static_cast<char>(c));
  return b;
}

// A refusal is for the whole file: in unitsOverlong the first line would be fine, yet the
// seven-letter second line sends the card back to the designed list. Blank lines are skipped, so
// the four lines of units1251 give three entries. Windows-1251 is accepted for units but refused
// for countries, which must be UTF-8. The last argument names the tests, so each case name has to
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    GoodsCardFiles, GoodsCardListFiles,
    testing::Values(
        // "шт\r\nкг\r\n\r\nуп.\r\n" in Windows-1251
        ListFileCase{"units1251", "units_all.txt",
                     cp1251({0xF8, 0xF2, '\r', '\n', 0xEA, 0xE3, '\r', '\n', '\r', '\n', 0xF3, 0xEF, '.', '\r', '\n'}),
                     false, QStringList{"шт", "кг", "уп."}, nullptr},
        ListFileCase{"unitsBinary", "units_all.txt", QByteArray("шт\0\x01\x02", 7), false, {}, "не текст"},
        ListFileCase{"unitsOverlong",
                     "units_all.txt",
                     cp1251({0xF8, 0xF2, '\n', 'p', 'a', 'c', 'k', 'a', 'g', 'e'}),
                     false,
                     {},
                     "строка 2 длиннее 5 знаков"},
        ListFileCase{"unitsEmpty", "units_all.txt", QByteArray("\r\n  \r\n"), false, {}, "нет ни одной строки"},
        ListFileCase{"unitsHuge", "units_all.txt", QByteArray(70 * 1024, 'x'), false, {}, "больше 64 КБ"},
        ListFileCase{"unitsFolder", "units_all.txt", {}, true, {}, "не открывается"},
        ListFileCase{"countriesUtf8", "country_all.txt", QByteArray("Россия\nЧили\n"), false,
                     QStringList{"Россия", "Чили"}, nullptr},
        ListFileCase{"countries1251",
                     "country_all.txt",
                     cp1251({0xD7, 0xE8, 0xEB, 0xE8, '\n'}),
                     false,
                     {},
                     "не текст в кодировке UTF-8"}),
    [](const testing::TestParamInfo<ListFileCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ unit width

TEST_F(GoodsCard, UnitOverFiveCharactersIsRefusedWithNothingStored) {
  answer = true;
  // A new item is saved by BitBtn1 and a change by SpeedButton6, and both must apply the limit.
  // The cast in the click lines gives the two button types a common base for the conditional.
  for (const bool isNew : {false, true}) {
    messages.clear();
    ASSERT_TRUE(isNew ? card->openNew(2, 0) : card->openExisting(50));
    const int fid = card->DBEdit2->text().toInt();
    card->Edit2->setText(QStringLiteral("Эскимо"));
    // Six characters, one over the limit. The name is changed as well, so a partial save would
    // show up in FDESCR.
    card->ComboBox1->setCurrentText(QStringLiteral("упаков"));
    (isNew ? static_cast<QAbstractButton*>(card->BitBtn1) : card->SpeedButton6)->click();
    ASSERT_EQ(messages.size(), 1) << isNew;
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Ед. измерения"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("не более 5"))) << messages[0].toStdString();
    // For a new item the missing row reads as an empty string; for item 50 the old name must still
    // be there.
    EXPECT_EQ(column(fid, "FDESCR").toString().trimmed(), isNew ? QString() : QStringLiteral("Пломбир"));

    messages.clear();
    card->ComboBox1->setCurrentText(QStringLiteral("упак."));  // five fit
    (isNew ? static_cast<QAbstractButton*>(card->BitBtn1) : card->SpeedButton6)->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(column(fid, "FIZM").toString().trimmed(), QStringLiteral("упак."));
  }
}

// ------------------------------------------------------------ regressions

// F3 in the goods list: the add command prepares the card and shows it. The
// country and the extra properties stay as the previous card left them, so a
// run of marked goods keeps its tag; the unit starts in pieces (kefir is not
// saved in kilograms after cheese); the other commands show what they prepared.
TEST_F(GoodsCard, AddCommandKeepsCountryAndExtraPropertiesButStartsInPieces) {
  // The answer "No" keeps the card open after the first save, with its country and extra
  // properties still in place for the add command.
  answer = false;
  ASSERT_TRUE(card->openNew(2, 0));
  card->Edit2->setText(QStringLiteral("Эскимо"));
  card->ComboBox1->setCurrentText(QStringLiteral("кг"));
  card->ComboBox2->setCurrentText(QStringLiteral("Германия"));
  card->e_fsrok->setText(QStringLiteral("marka;"));
  card->BitBtn1->click();
  ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

  catalog::GoodsListState state;
  state.currentFid = 50;
  state.currentGroup = 2;
  // Preparing works on the database and the list state alone; the card comes in only with
  // showPrepared, which has to keep the carried-over fields.
  const catalog::GoodsCardPreparation add = catalog::prepareAdd(database.db(), services.messages, state, 30);
  ASSERT_TRUE(add.ok) << add.error.toStdString();
  ASSERT_TRUE(card->showPrepared(add, Tf_e_nom::Focus::Name, {}));
  EXPECT_EQ(card->ComboBox1->currentText(), QStringLiteral("шт."));
  EXPECT_EQ(card->ComboBox2->currentText(), QStringLiteral("Германия"));
  EXPECT_EQ(card->e_fsrok->text(), QStringLiteral("marka;"));
  typeText(card->Edit2, QStringLiteral("Пломбир шоколадный"));
  card->BitBtn1->click();
  ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  // The prepared record already carries the number under which the card saves the row.
  const int fid = add.record.FID;
  EXPECT_EQ(column(fid, "FDESCR").toString().trimmed(), QStringLiteral("Пломбир шоколадный"));
  EXPECT_EQ(column(fid, "FSROK").toString().trimmed(), QStringLiteral("marka;"));
  EXPECT_EQ(column(fid, "FIZM").toString().trimmed(), QStringLiteral("шт."));
  EXPECT_EQ(column(fid, "FSTRANA").toString().trimmed(), QStringLiteral("Германия"));

  // Change shows the stored item's own values.
  const catalog::GoodsCardPreparation change = catalog::prepareChange(database.db(), services.messages, state, 30);
  ASSERT_TRUE(change.ok);
  ASSERT_TRUE(card->showPrepared(change, Tf_e_nom::Focus::NameField, {}));
  EXPECT_EQ(card->ComboBox1->currentText(), QStringLiteral("шт."));
  // Item 50 was seeded without FSROK, so an empty field proves that the carried "marka;" was
  // replaced and would not be written into it.
  EXPECT_EQ(card->e_fsrok->text(), QString());
}

TEST_F(GoodsCard, EnterInTheLockedMarkupOfAnExistingItemLeavesTheRetailPrice) {
  ASSERT_TRUE(card->openExisting(50));
  // A precondition: the test is about Return in a locked field, which still receives key presses.
  ASSERT_TRUE(card->Edit1->isReadOnly());
  const QString shown = card->Edit4->text();
  QTest::keyClick(card->Edit1, Qt::Key_Return);
  EXPECT_EQ(card->Edit4->text(), shown);
  answer = true;
  card->SpeedButton6->click();
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  // Saving afterwards shows that the record was not recalculated behind the unchanged display
  // either.
  EXPECT_DOUBLE_EQ(column(50, "FCENAR").toDouble(), 80.0);
}

TEST_F(GoodsCard, BarcodeWarningNamesOtherGoodsNeverTheItemItself) {
  ASSERT_TRUE(card->openExisting(50));
  QTest::keyClick(card->Edit8, Qt::Key_Return);  // an edit finished: leaving the field now warns
  ASSERT_TRUE(card->barcodeEdited());
  card->Edit8Exit();  // the saved card's own barcode
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();

  // FUD is 1 here, and the item is still named in the warning. The text "46000" begins the
  // barcodes of both 50 and 51, but only 51 is reported, because 50 is the item on the card.
  database.db().exec(
      QStringLiteral("INSERT INTO TNOMENKL (FID, FKOD, FGROUP, FDESCR, FSHKOD, FUD) VALUES (51, '51', 2, 'Эскимо', "
                     "'4600000000035', 1)"));
  card->Edit8->setText(QStringLiteral("46000"));
  card->Edit8Exit();
  EXPECT_EQ(messages, QStringList{services.messages.mess(12, 11) + QStringLiteral("51")});
}

// What typing cannot enter may be pasted: a control character in a
// single-line field or a minus in a number field is refused by the save,
// with the field named and at most 50 characters of the text quoted.
struct PasteCase {
  // One pasted text, the field that receives it and a fragment the refusal must contain, such as
  // the reason or the field's caption.
  const char* name;
  const char* field;
  QString pasted;
  const char* refusal;
  QString beyondQuote;  // a part of the text past its first 50 characters: never quoted
};
void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class GoodsCardPaste : public GoodsCard, public testing::WithParamInterface<PasteCase> {};

TEST_P(GoodsCardPaste, IsRefusedAndNothingStored) {
  const PasteCase& c = GetParam();
  answer = true;
  // The new item's save and the change's save go through different buttons, and each must refuse
  // the text by itself.
  for (const bool isNew : {true, false}) {
    messages.clear();
    ASSERT_TRUE(isNew ? card->openNew(2, 0) : card->openExisting(50));
    const int fid = card->DBEdit2->text().toInt();
    // Looked up by object name, so the case table can address fields as plain strings.
    auto* field = card->findChild<QLineEdit*>(QString::fromLatin1(c.field));
    ASSERT_NE(field, nullptr);
    field->setReadOnly(false);  // a change locks the prices; the save must hold regardless
    field->clear();
    QApplication::clipboard()->setText(c.pasted);
    field->paste();
    // Guards against a false pass: had the field altered or dropped the text, the save would have
    // had nothing to refuse.
    ASSERT_EQ(field->text(), c.pasted) << "the paste did not arrive";
    (isNew ? static_cast<QAbstractButton*>(card->BitBtn1) : card->SpeedButton6)->click();
    ASSERT_EQ(messages.size(), 1) << isNew;
    EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.refusal))) << messages[0].toStdString();
    if (!c.beyondQuote.isEmpty()) {
      EXPECT_FALSE(messages[0].contains(c.beyondQuote)) << messages[0].toStdString();
    }
    // A refused new item leaves no row, while the existing one must keep its seeded name and its
    // purchase price of 60.
    if (isNew) {
      EXPECT_FALSE(column(fid, "FID").isValid());
    } else {
      EXPECT_EQ(column(fid, "FDESCR").toString().trimmed(), QStringLiteral("Пломбир"));
      EXPECT_DOUBLE_EQ(column(fid, "FCENAZ").toDouble(), 60.0);
    }
  }
}

// The beyondQuote lengths follow from the limit of 50. "Мол\tоко" takes 7 characters, leaving room
// for 43 of the 60 letters after it, so a run of 44 can only appear if the quote is too long.
// Likewise the minus leaves room for 49 nines, and a run of 50 gives an overlong quote away.
INSTANTIATE_TEST_SUITE_P(
    Fields, GoodsCardPaste,
    testing::Values(
        PasteCase{"TabInName", "Edit2", QStringLiteral("Мол\tоко") + QString(60, u'я'), "табуляция", QString(44, u'я')},
        PasteCase{"LineBreakInExtraProperties", "e_fsrok", QStringLiteral("marka;\npost=1"), "перевод строки", {}},
        PasteCase{"ControlInManufacturer",
                  "DBEdit14",
                  QStringLiteral("АО") + QChar(1) + QStringLiteral("Хлеб"),
                  "кодом 1",
                  {}},
        PasteCase{"NegativePurchasePrice", "Edit3", QStringLiteral("-5"), "отрицательное число «-5»", {}},
        PasteCase{"NegativeRetailPrice", "Edit4", QStringLiteral("-") + QString(70, u'9'), "отрицательное",
                  QString(50, u'9')},
        PasteCase{"NegativeMakersPrice", "e_cenap", QStringLiteral(" -0,5"), "«Цена производителя»", {}}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

}  // namespace
