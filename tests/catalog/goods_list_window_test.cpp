/*
 * Drives the goods list window over a test database through its menu handlers, key presses and
 * mouse clicks, and reads the results from the grids, the captured messages and the tables. The
 * fixture ties the list to a goods card, so that saving in the card refreshes the list, and
 * replaces the question, input and file dialogs with scripted replies. A typical test queues
 * replies, opens the list with a rights level, picks a row and calls a command. Opening comes
 * before the row helpers, because it loads the lists they search. Some tests add print, search or
 * warehouse windows as neighbours, and the last one scrolls a list longer than a page.
 */
#include "catalog/catalog_reload.h"
#include "catalog/ui/e_group.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/gfiltr.h"
#include "catalog/ui/sklads.h"
#include "catalog/ui/spr_nom.h"
#include "catalog/warehouse_store.h"
#include "reports/ui/print.h"
#include "shell/shell_services.h"
#include "shell/ui/search.h"
#include "support/goods_rows.h"
#include "support/locale_for.h"
#include "support/program_folder.h"
#include "support/qt_printers.h"
#include "support/test_database.h"
#include "support/typing.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <deque>
#include <memory>

using catalog::Tf_spr_nom;
using testsupport::typeText;

namespace {

class GoodsListWindow : public testing::Test {
 protected:
  // Fills the tables and commits before the windows are built. The data covers a deleted item (3),
  // a deleted group (12), a live item in that deleted group (5) and extra barcodes for a live and
  // a deleted item.
  GoodsListWindow() : services(database.db()) {
    services.logs = shell::Logs(database.folder());
    services.session.rights = 7;
    services.session.user_name = QStringLiteral("anna");
    services.settings.sklad = QStringLiteral("1");
    services.settings.mydelimitter = u'.';
    exec("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Зал', '')");
    exec("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Подсобка', '')");
    exec("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM) values (10, '10', 'Бакалея', 0, 1, 'шт.')");
    exec("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM) values (11, '11', 'Молочное', 0, 2, 'л')");
    exec("insert into TPGROUP (FID, FKOD, FDESCR, FUD, FSKLAD, FIZM) values (12, '12', 'Старое', 1, 1, 'кг')");
    addGoods(1, "Гречка", 10, "шт.", "4600000000017", 1, "marka;", 0);
    addGoods(2, "Молоко", 11, "л", "4600000000024", 2, "_", 0);
    addGoods(3, "Кефир", 11, "л", "4600000000031", 2, "_", 1);
    addGoods(4, "Рис", 10, "кг", "4600000000048", 1, "_", 0);
    addGoods(5, "Ацидофилин", 12, "л", "", 2, "_", 0);
    exec("insert into TSHKOD (FID, FKOD, FSHKOD) values (1, '4', 'X-RIS')");
    exec("insert into TSHKOD (FID, FKOD, FSHKOD) values (2, '3', 'X-KEF')");
    // Both generators are set to the highest key in use, so the next new item gets key 6.
    exec("set generator GEN_TNOMENKL_ID to 5");
    exec("set generator GEN_TPGROUP_ID to 12");
    database.db().commit();

    // Installed before the windows are built, so that messages raised during their construction
    // are captured too.
    environment.showMessage = [this](const QString& text) { said << text; };
    list = std::make_unique<Tf_spr_nom>(environment, services);
    card = std::make_unique<catalog::Tf_e_nom>(environment, services);
    card->hooks.ask = [](const QString&, const QString&) { return true; };
    // Saving in the card reaches the list only through this hook. Without it, the tests that add
    // an item would not see the list move to it.
    card->hooks.refreshGoodsLists = [this](const catalog::GoodsCardHooks::ListsRefresh& r) {
      list->refreshFromCard(r);
    };
    setNeighbours(nullptr, nullptr);
    // Questions are recorded by caption and answered from the queue; an empty queue means yes. A
    // test that expects a refusal must therefore queue false explicitly.
    list->dialogs.ask = [this](const QString& caption, const QString&) {
      questions << caption;
      if (answers.empty()) return true;
      const bool answer = answers.front();
      answers.pop_front();
      return answer;
    };
    // An empty queue acts as Cancel, the opposite of the question dialog's default. A prompt is
    // recorded even when it is cancelled, so a test can prove that no box was shown.
    list->dialogs.input = [this](const QString&, const QString& prompt, const QString&) -> std::optional<QString> {
      prompts << prompt;
      if (inputs.empty()) return std::nullopt;
      const std::optional<QString> typed = inputs.front();
      inputs.pop_front();
      return typed;
    };
    list->dialogs.chooseFile = [this](bool, const QString&, const QString&, const QString&) { return chosenFile; };
  }

  void exec(const char* sql, const QVariantList& values = {}) { database.db().exec(QString::fromUtf8(sql), values); }
  // Prices are the same for all goods added here, 10 in FCENAR and 7 in FCENAZ. The insert is not
  // committed by this helper.
  void addGoods(int fid, const char* name, int group, const char* unit, const char* barcode, int sklad,
                const char* property, int fud) {
    exec(
        "insert into TNOMENKL (FID, FKOD, FDESCR, FGROUP, FIZM, FSHKOD, FSKLAD, FSROK, FUD, FCENAR, FCENAZ) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, 10, 7)",
        {fid, QString::number(fid), QString::fromUtf8(name), group, QString::fromUtf8(unit), QString::fromUtf8(barcode),
         sklad, QString::fromUtf8(property), fud});
  }
  // A column name cannot be bound as a parameter, so it is put into the statement text, while the
  // key is bound. Pass only literal column names.
  QVariant goodsColumn(int fid, const char* column) {
    return database.db().scalar(QStringLiteral("select %1 from TNOMENKL where FID=?").arg(QLatin1String(column)),
                                {fid});
  }

  // The card and the given windows as the goods list's neighbours.
  void setNeighbours(reports::Tf_print* print, catalog::Tf_sklad* picker) {
    // Neighbours that are not set here keep the default of the structure, and the card is passed
    // on each call so that it is not lost when another window is added.
    catalog::GoodsListNeighbours neighbours;
    neighbours.card = card.get();
    neighbours.print = print;
    neighbours.warehousePicker = picker;
    list->setNeighbours(neighbours);
  }

  // The rights go both into the session and into the call, so the two agree. Tests call this again
  // to reopen the list at another level.
  void open(int rights = 7) {
    services.session.rights = rights;
    list->openFromMenu(rights, QPoint(10, 20));
  }
  // Every row's name in the list's order (the window only holds a part).
  QStringList names() {
    QStringList result;
    for (const qint64 fid : list->goods().allKeys())
      result << goodsColumn(static_cast<int>(fid), "FDESCR").toString().trimmed();
    return result;
  }
  // For lists whose order is not under test, such as the one the warehouse filter gives.
  QStringList sortedNames() {
    QStringList result = names();
    result.sort();
    return result;
  }
  QStringList groupNames() {
    QStringList result;
    for (int row = 0; row < list->groups().rowCount(); ++row) result << list->groups().row(row).fdescr;
    return result;
  }
  QString currentName() {
    return list->goods().value(list->currentGoodsRow(), QStringLiteral("FDESCR")).toString().trimmed();
  }
  // An empty string means that the current group is not among the rows shown.
  QString currentGroupName() {
    const int row = list->groups().rowOfFid(list->currentGroupFid());
    return row < 0 ? QString() : list->groups().row(row).fdescr;
  }
  // Does nothing if no row has the name, so a group hidden by a filter leaves the former choice in
  // place.
  void chooseGroup(const char* name) {
    for (int row = 0; row < list->groups().rowCount(); ++row)
      if (list->groups().row(row).fdescr == QString::fromUtf8(name)) list->selectGroupRow(row);
  }
  // names() follows the order of allKeys(), so a position in one is valid in the other. Going by
  // key also reaches rows outside the part the window holds. An unknown name leaves the current
  // row, and of equal names the first is taken.
  void chooseGoods(const char* name) {
    const QList<qint64> keys = list->goods().allKeys();
    const qsizetype at = names().indexOf(QString::fromUtf8(name));
    if (at >= 0) list->moveToGoods(static_cast<int>(keys[at]));
  }
  QString mess(int number) { return services.messages.mess(catalog::kGoodsPage, number); }

  // The order of declaration matters: services is built from the database and the windows from
  // environment and services. Members are destroyed in reverse, so the windows go before the
  // objects they were built from.
  testsupport::TestDatabase database;
  shell::ShellServices services;
  shell::FormEnvironment environment;
  std::unique_ptr<Tf_spr_nom> list;
  std::unique_ptr<catalog::Tf_e_nom> card;
  QStringList said;
  QStringList questions;
  QStringList prompts;
  std::deque<bool> answers;
  std::deque<std::optional<QString>> inputs;
  QString chosenFile;
};

TEST_F(GoodsListWindow, OpeningFromTheMenuLoadsTheListsAndGatesTheChanges) {
  services.settings.tara = true;
  services.settings.comport = QStringLiteral("COM3");
  int scannerStarts = 0;
  list->hooks.startScanner = [&] { ++scannerStarts; };
  // Leaves a key from an earlier edit in the card; opening the list must reset it to 0.
  card->goodsEditFid = 4;
  open(5);
  EXPECT_TRUE(list->isVisible());
  // The window opens 35 pixels below the point it was given, so 20 becomes 55.
  EXPECT_EQ(list->pos(), QPoint(10, 55));
  EXPECT_EQ(list->DBEdit2->text(), QStringLiteral("Зал"));
  EXPECT_EQ(names(), (QStringList{"Ацидофилин", "Гречка", "Молоко", "Рис"}));
  EXPECT_EQ(groupNames(), (QStringList{"Бакалея", "Молочное"}));
  EXPECT_EQ(list->L_max_id->text(), QStringLiteral("5"));
  EXPECT_TRUE(list->m_add->isEnabled());
  EXPECT_TRUE(list->MenuItem13->isVisible());
  EXPECT_EQ(list->m_sh_del->text(), mess(19));
  EXPECT_EQ(card->goodsEditFid, 0);
  EXPECT_EQ(scannerStarts, 1);

  // With the container setting off, the container command disappears, and COM0 starts no scanner,
  // so the counter stays at 1 after the second opening.
  services.settings.tara = false;
  services.settings.comport = QStringLiteral("COM0");
  open(3);
  EXPECT_FALSE(list->m_add->isEnabled());
  EXPECT_FALSE(list->mg_del->isEnabled());
  EXPECT_FALSE(list->MenuItem13->isVisible());
  EXPECT_EQ(scannerStarts, 1);
}

// The rights are not a simple ladder: levels 7 and 10 have the administrator's commands, while 12
// has the changes and the discount limit but not those. Level 4 may change goods but not set the
// limit. applyRights is called directly, so the list need not be open.
TEST_F(GoodsListWindow, LogInGatesFollowTheRightsLevel) {
  struct Case {
    int rights;
    bool administrator;  // m_load, m_load_bin, m_join_group, m_skidka_group, m_del_nom
    bool changes;        // m_add, mg_add, MenuItem2, MenuItem5, ...
    bool groupLimit;     // MenuItem17
  };
  for (const Case c : {Case{1, false, false, false}, Case{3, false, false, false}, Case{4, false, true, false},
                       Case{5, false, true, true}, Case{7, true, true, true}, Case{10, true, true, true},
                       Case{12, false, true, true}}) {
    list->applyRights(c.rights);
    EXPECT_EQ(list->MenuItem17->isEnabled(), c.groupLimit) << c.rights;
    for (shell::TMenuItem* entry :
         {list->m_load, list->m_load_bin, list->m_join_group, list->m_skidka_group, list->m_del_nom})
      EXPECT_EQ(entry->isEnabled(), c.administrator) << c.rights << ' ' << entry->text().toStdString();
    for (shell::TMenuItem* entry :
         {list->m_add, list->m_edit, list->m_del, list->m_bdel, list->MenuItem1, list->m_print, list->MenuItem2,
          list->MenuItem5, list->MenuItem7, list->mg_add, list->mg_del, list->mg_edit})
      EXPECT_EQ(entry->isEnabled(), c.changes) << c.rights << ' ' << entry->text().toStdString();
    // The purchase price is not shown to a seller.
    EXPECT_EQ(list->DBGrid1->isColumnHidden(3), !c.changes) << c.rights;
  }
}

// A filter builds a new statement instead of narrowing the current one, so the steps depend on
// their order: what is listed after a step comes from the last command alone. The menu captions
// keep their own state, which is why the deleted view's caption stays while the group filter is
// listing live goods.
TEST_F(GoodsListWindow, EachFilterReplacesTheWholeList) {
  open();
  list->m_sh_delClick();
  EXPECT_EQ(names(), QStringList{"Кефир"});
  EXPECT_EQ(list->m_sh_del->text(), mess(18));
  EXPECT_EQ(said.last(), mess(17));
  // The group filter lists the live goods of the clicked group, whatever the view says.
  chooseGroup("Молочное");
  list->MenuItem9Click();
  EXPECT_EQ(names(), QStringList{"Молоко"});
  EXPECT_EQ(list->MenuItem9->text(), QStringLiteral("Откл.фильтр по группе"));
  EXPECT_EQ(list->m_sh_del->text(), mess(18));
  chooseGroup("Бакалея");
  // With the filter on, a click in the group grid filters again for the clicked group. The row is
  // looked up by key, since its position depends on which groups are shown.
  list->DBGrid2Click(list->groups().rowOfFid(10));
  EXPECT_EQ(names(), (QStringList{"Гречка", "Рис"}));
  EXPECT_EQ(currentGroupName(), QStringLiteral("Бакалея"));
  list->MenuItem9Click();
  EXPECT_EQ(names(), (QStringList{"Ацидофилин", "Гречка", "Молоко", "Рис"}));
  list->DBGrid2Click(0);  // ignored with the filter off
  EXPECT_EQ(names().size(), 4);

  // The unit filter takes the box's text as it stands, the group filter trims it.
  list->ComboBox2->setEditable(true);
  list->ComboBox2->setEditText(QStringLiteral("кг"));
  // Setting the box in code does not send a click, so the handler is called by hand after it. It
  // reads the state of the box, which has to be set first.
  list->CheckBox2->setChecked(true);
  list->CheckBox2Click();
  EXPECT_EQ(names(), QStringList{"Рис"});
  list->ComboBox2->setEditText(QStringLiteral(" кг"));
  list->CheckBox2Click();
  // The blank in front is part of the compared text, so no goods match. The group filter below
  // uses the same text and still finds Старое, because it trims; that group is deleted and is
  // listed all the same.
  EXPECT_TRUE(names().isEmpty());
  list->CheckBox3->setChecked(true);
  list->CheckBox3Click();
  EXPECT_EQ(groupNames(), QStringList{"Старое"});
  list->CheckBox2->setChecked(false);
  list->CheckBox2Click();
  EXPECT_EQ(names().size(), 5);  // deleted goods included

  // The warehouse filter sets both lists; the group list keeps it until the goods row moves.
  list->CheckBox1->setChecked(true);
  list->CheckBox1Click();
  // Warehouse 1 is Зал from the settings. Goods 1 and 4 belong to it, and so do groups 10 and 12,
  // but 12 is deleted and is left out.
  EXPECT_EQ(sortedNames(), (QStringList{"Гречка", "Рис"}));
  EXPECT_EQ(groupNames(), QStringList{"Бакалея"});

  // The extra-property filter: Cancel changes nothing.
  list->MenuItem14Click();
  EXPECT_FALSE(list->propertyFilterOn());
  // The typed text need not be the whole property: mark finds the item stored with marka;.
  inputs.push_back(QStringLiteral("mark"));
  list->MenuItem14Click();
  EXPECT_EQ(names(), QStringList{"Гречка"});
  EXPECT_EQ(list->MenuItem14->text(), mess(34));
  // Switching the filter off asks for nothing, so this text stays queued through the first click
  // and is used by the second. If the first click took it, the second would count as cancelled.
  inputs.push_back(QStringLiteral("x' or '1'='1"));
  list->MenuItem14Click();  // switches off
  list->MenuItem14Click();
  EXPECT_TRUE(names().isEmpty());  // a quote is only text
}

// Moving to another goods row selects the row's group. If the group list shows deleted groups, the
// move also brings back the live ones, as the step to Рис shows.
TEST_F(GoodsListWindow, GroupListFollowsTheGoodsRow) {
  open();
  chooseGoods("Молоко");
  EXPECT_EQ(currentGroupName(), QStringLiteral("Молочное"));
  list->mg_sh_delClick();
  EXPECT_EQ(groupNames(), QStringList{"Старое"});
  EXPECT_EQ(list->mg_sh_del->text(), mess(10));
  chooseGoods("Рис");
  EXPECT_EQ(groupNames(), (QStringList{"Бакалея", "Молочное"}));
  EXPECT_EQ(currentGroupName(), QStringLiteral("Бакалея"));
  chooseGoods("Ацидофилин");  // its group is deleted: the first group
  EXPECT_EQ(currentGroupName(), QStringLiteral("Бакалея"));
}

// The code column orders by key, giving 1, 2, 4, 5. A second click keeps that order instead of
// reversing it, and the current item stays current although its row number changes.
TEST_F(GoodsListWindow, TitleClickOrdersByTheColumnAndKeepsTheRow) {
  open();
  chooseGoods("Рис");
  list->DBGrid1TitleClick(1);  // "Код" orders by the key
  EXPECT_EQ(names(), (QStringList{"Гречка", "Молоко", "Рис", "Ацидофилин"}));
  EXPECT_EQ(currentName(), QStringLiteral("Рис"));
  list->DBGrid1TitleClick(1);
  EXPECT_EQ(names(), (QStringList{"Гречка", "Молоко", "Рис", "Ацидофилин"}));
  list->DBGrid1TitleClick(2);
  EXPECT_EQ(names(), (QStringList{"Ацидофилин", "Гречка", "Молоко", "Рис"}));
  EXPECT_EQ(currentName(), QStringLiteral("Рис"));
  list->DBGrid2TitleClick(0);
  EXPECT_EQ(groupNames(), (QStringList{"Бакалея", "Молочное"}));
}

// Letters typed in the grid gather in the session text, and the search runs in the column that
// holds the cursor. Молоко would need twelve bytes in UTF-8, so the last letter is dropped, and
// Молок is enough to find the row. Escape clears both the text and the window title that shows it.
TEST_F(GoodsListWindow, TypeAheadSearchesTheNameByItsFirstTenBytes) {
  open();
  list->selectGoodsRow(0);
  list->DBGrid1->setCurrentIndex(list->goods().index(0, 2));  // the name column
  typeText(list->DBGrid1, QStringLiteral("Молоко"));
  EXPECT_EQ(services.session.typeAheadText, QStringLiteral("Молок"));
  EXPECT_EQ(currentName(), QStringLiteral("Молоко"));
  EXPECT_TRUE(list->windowTitle().startsWith(QStringLiteral("Молок ")));
  QTest::keyClick(list->DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(services.session.typeAheadText.isEmpty());
  EXPECT_TRUE(list->windowTitle().isEmpty());
  // The price column is no search column: the row stays.
  list->DBGrid1->setCurrentIndex(list->goods().index(0, 0));
  typeText(list->DBGrid1, QStringLiteral("Р"));
  EXPECT_EQ(currentName(), QStringLiteral("Ацидофилин"));
}

TEST_F(GoodsListWindow, BarcodeFieldSearchesWhatWasScanned) {
  struct Case {
    const char* name;
    QString typed;
    const char* expected;  // the current row afterwards
  };
  // A search that finds nothing leaves the row alone, so Ацидофилин, the first row, stands for no
  // hit. The Backspace case tells two behaviours apart: if it erased the 8, the text would become
  // 4600000000017 and find Гречка.
  const Case cases[] = {
      {"extra barcode", QStringLiteral("X-RIS"), "Рис"},
      {"main barcode prefix, first in the list's order", QStringLiteral("46000000000"), "Гречка"},
      {"extra barcode of an item outside the list", QStringLiteral("X-KEF"), "Ацидофилин"},
      {"'!' and 'M' are left out", QStringLiteral("M4600000000024!"), "Молоко"},
      {"a quote is only text", QStringLiteral("4600' or '1'='1"), "Ацидофилин"},
      {"a Backspace is searched as typed", QStringLiteral("4600000000018\b7"), "Ацидофилин"},
  };
  open();
  for (const Case& c : cases) {
    // Returns to the first row before each case, so that a hit of the previous case cannot pass
    // for a miss or a hit of this one.
    list->selectGoodsRow(0);
    for (const QChar ch : c.typed) {
      const bool backspace = ch == u'\b';
      // The event is built by hand because the texts include a control character, and it is sent
      // straight to the field, so it is handled before the next one is made.
      QKeyEvent press(QEvent::KeyPress, backspace ? Qt::Key_Backspace : Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(list->Edit1, &press);
    }
    QTest::keyClick(list->Edit1, Qt::Key_Return);
    EXPECT_EQ(currentName(), QString::fromUtf8(c.expected)) << c.name;
    // Both the gathered scan and the visible text must be empty after Enter, otherwise the next
    // scan would be appended to this one.
    EXPECT_TRUE(list->scanText().isEmpty()) << c.name;
    EXPECT_TRUE(list->Edit1->text().isEmpty()) << c.name;
  }
}

TEST_F(GoodsListWindow, PrintAndSearchWindowsTakeTheListsRows) {
  reports::Tf_print print(environment, services);
  setNeighbours(&print, nullptr);
  open();
  chooseGroup("Бакалея");
  list->MenuItem9Click();
  services.settings.fnomenkl = QStringLiteral(DERADO7RE_FORMS_DIR "/nomenkl.lrf");
  list->m_printClick();
  EXPECT_TRUE(print.isVisible());
  EXPECT_EQ(print.masterLink(), QStringLiteral("fr_nomenkl"));
  EXPECT_FALSE(print.SpeedButton2->isHidden());
  // The report reads the rows of the filtered list, so its first item is the first one in group
  // Бакалея by name.
  EXPECT_EQ(print.SQL_nom.firstValue(QStringLiteral("FDESCR")).toString().trimmed(), QStringLiteral("Гречка"));
  services.settings.fnomenkl = QStringLiteral("forms\\missing.lrf");
  list->m_printClick();
  EXPECT_TRUE(said.last().startsWith(QStringLiteral("В отчете \"Остатки\" есть выгрузка прайс-листа")));

  // The search window's choice: the list moves to it, opened again when it was closed.
  list->MenuItem9Click();
  list->searchChosen(QStringLiteral("4"));
  EXPECT_EQ(currentName(), QStringLiteral("Рис"));
  list->close();
  list->searchChosen(QStringLiteral(" 2"));
  EXPECT_EQ(currentName(), QStringLiteral("Молоко"));
}

// The printed list's "Остаток" is today's stock over the warehouses, in the
// shop's number format: the stored FOST column is written by nothing.
TEST_F(GoodsListWindow, PrintedListShowsTodaysStock) {
  // Goods 1 gets 50 and 4.5 in two warehouses, which print as 54.5. Goods 4 gets two rows of 3
  // with different kinds that cancel out to 0. Goods 2 has no ledger row and must still be
  // printed, with 0 as well.
  testsupport::addLedgerRow(database.db(), 1, 1, 1, 50);
  testsupport::addLedgerRow(database.db(), 1, 2, 1, 4.5);
  testsupport::addLedgerRow(database.db(), 4, 1, 1, 3);
  testsupport::addLedgerRow(database.db(), 4, 1, 2, 3);
  database.db().commit();
  reports::Tf_print print(environment, services);
  setNeighbours(&print, nullptr);
  open();
  services.settings.fnomenkl = QStringLiteral(DERADO7RE_FORMS_DIR "/nomenkl.lrf");
  struct Case {
    const char* name;
    QLocale locale;
    const char* buckwheat;  // the printed line of the goods with stock
    const char* rice;       // sold out
    const char* milk;       // never moved
  };
  // The stock is printed with as many decimals as it needs and the price with two, so 54,5 stands
  // beside 10,00. Only the decimal sign differs between the two locales.
  const Case cases[] = {
      {"ru_RU", QLocale(QLocale::Russian, QLocale::Russia), "Гречка;шт.;4600000000017;54,5;10,00",
       "Рис;кг;4600000000048;0;10,00", "Молоко;л;4600000000024;0;10,00"},
      {"C", QLocale::c(), "Гречка;шт.;4600000000017;54.5;10.00", "Рис;кг;4600000000048;0;10.00",
       "Молоко;л;4600000000024;0;10.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives for one pass of the loop and must be set up before printing, because the number texts
    // are made while the report is prepared.
    const testsupport::LocaleFor shop(c.locale);
    list->m_printClick();
    ASSERT_TRUE(print.isVisible()) << said.join(u'\n').toStdString();
    reports::PreparedReport prepared;
    ASSERT_TRUE(print.prepareReport(&prepared));
    const QString csv = reports::exportCsv(prepared);
    for (const char* line : {c.buckwheat, c.rice, c.milk})
      EXPECT_TRUE(csv.contains(QString::fromUtf8(line))) << line << "\n" << csv.toStdString();
  }
}

TEST_F(GoodsListWindow, SearchResultClickMovesTheListWhoeverOpenedTheSearch) {
  shell::Tf_search search(environment, services);
  shell::GoodsNames names;
  for (const auto& [fid, name] : {std::pair{"1", "Гречка"}, {"2", "Молоко"}, {"3", "Кефир"}, {"4", "Рис"}})
    names.add(QString::fromUtf8(fid), QString::fromUtf8(name));
  search.setGoodsNames(names);
  // The neighbours as the main window hands them over: the list takes the
  // search window's choices from there.
  catalog::GoodsListNeighbours neighbours;
  neighbours.card = card.get();
  neighbours.search = &search;
  list->setNeighbours(neighbours);
  open();
  const auto find = [&](const char* text) {
    search.cb_search->setEditText(QString::fromUtf8(text));
    QTest::keyClick(search.cb_search, Qt::Key_Return);
  };
  // An item view receives mouse events on its viewport, and visualRect gives viewport coordinates,
  // so the click goes there and not to the grid widget.
  const auto clickResult = [&](int row) {
    const QRect cell = search.StringGrid1->visualRect(search.StringGrid1->model()->index(row, 0));
    QTest::mouseClick(search.StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
  };
  // Whoever opened the search window, a mouse click on a result moves the goods list. The starting
  // row is chosen again for each caller, so a hit left over from the previous one does not count.
  // The lower-case рис also shows that case is ignored.
  for (const int caller : {shell::kSearchSale, shell::kSearchRepricing, shell::kSearchReceipt, shell::kSearchPosting,
                           shell::kSearchGoodsList}) {
    chooseGoods("Гречка");
    search.showFor(caller, QPoint(0, 0));
    find("рис");
    clickResult(0);
    EXPECT_EQ(currentName(), QStringLiteral("Рис")) << caller;
  }

  // Enter on a result is the list's only when the list opened the search.
  chooseGoods("Гречка");
  search.showFor(shell::kSearchReceipt, QPoint(0, 0));
  find("молоко");
  QTest::keyClick(search.StringGrid1, Qt::Key_Return);
  EXPECT_EQ(currentName(), QStringLiteral("Гречка"));
  // Opening through the list's own menu makes the list the caller, so the same Enter that was
  // ignored above now moves the row.
  list->Menu_searchClick();
  find("молоко");
  QTest::keyClick(search.StringGrid1, Qt::Key_Return);
  EXPECT_EQ(currentName(), QStringLiteral("Молоко"));
}

TEST_F(GoodsListWindow, GridKeysFollowTheRightsLevel) {
  // At level 3 the keys must be checked as well as the menus: neither the card nor the delete
  // question may appear.
  open(3);
  list->selectGoodsRow(1);
  QTest::keyClick(list->DBGrid1, Qt::Key_F3);
  QTest::keyClick(list->DBGrid1, Qt::Key_Delete);
  EXPECT_FALSE(card->isVisible());
  EXPECT_TRUE(questions.isEmpty());

  open(5);
  list->selectGoodsRow(3);
  QTest::keyClick(list->DBGrid1, Qt::Key_Down);  // the last row: nothing is appended
  EXPECT_EQ(list->currentGoodsRow(), 3);
  // Refusing the question leaves FUD at 0. The recorded caption shows that the question was asked,
  // so the row was not spared simply because the key was ignored.
  answers.push_back(false);
  QTest::keyClick(list->DBGrid1, Qt::Key_Delete);
  EXPECT_EQ(questions, QStringList{mess(15)});
  EXPECT_EQ(goodsColumn(4, "FUD").toInt(), 0);
  // Ctrl+Enter depends on the column of the cursor: in column 8 it does not open the card, in the
  // name column it does.
  list->DBGrid1->setCurrentIndex(list->goods().index(3, 8));  // "Код скл."
  QTest::keyClick(list->DBGrid1, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_FALSE(card->isVisible());
  list->DBGrid1->setCurrentIndex(list->goods().index(3, 2));
  QTest::keyClick(list->DBGrid1, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->Edit2->text(), QStringLiteral("Рис"));
}

// Follows a new item from the list to the card, into the table and back. The group comes from the
// group list, which had moved to Молочное together with the goods row, and the refresh after
// saving makes the new item current.
TEST_F(GoodsListWindow, AddedItemIsSavedAndTheListShowsIt) {
  open();
  chooseGoods("Молоко");
  list->m_addClick();
  ASSERT_TRUE(card->isVisible());
  EXPECT_EQ(card->windowTitle(), services.messages.mess(catalog::kSelect1Page, 1));
  EXPECT_TRUE(card->Edit2->text().isEmpty());
  // The twelve digits 267777777777 give 37 in the odd places and 41 in the even ones, so 37 + 3 *
  // 41 = 160 and the check digit is 0.
  EXPECT_EQ(card->Edit8->text(), QStringLiteral("2677777777770"));  // code 6
  EXPECT_EQ(card->goodsCurFid, 2);
  typeText(card->Edit2, QStringLiteral("Творог"));
  card->DB_change(true);
  EXPECT_EQ(goodsColumn(6, "FGROUP").toInt(), 11);  // the group list's group
  EXPECT_EQ(currentName(), QStringLiteral("Творог"));
  EXPECT_EQ(list->L_max_id->text(), QStringLiteral("6"));
}

// A copy gets its own barcode: two copies of one item both save.
TEST_F(GoodsListWindow, CopiesOfOneItemEachGetTheirOwnBarcode) {
  open();
  for (int copy = 0; copy < 2; ++copy) {
    // Saving moves the list, so the source is chosen anew for the second copy. By then two goods
    // bear this name, and either one serves.
    chooseGoods("Гречка");
    list->MenuItem1Click();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->Edit2->text(), QStringLiteral("Гречка"));
    card->DB_change(true);
  }
  QSqlQuery copies = database.db().exec(
      QStringLiteral("select FSHKOD from TNOMENKL where FDESCR = 'Гречка' and FID > 5 order by FID"));
  QStringList barcodes;
  while (copies.next()) barcodes << copies.value(0).toString().trimmed();
  // The copies have codes 6 and 7. Code 7 equals the fill digit, so its barcode starts with 4
  // instead of 2 and stays apart from that of code 77.
  EXPECT_EQ(barcodes, (QStringList{"2677777777770", "4777777777775"}));
}

TEST_F(GoodsListWindow, ContainerItemsTakeKeysFrom99900AndRaiseTheGenerator) {
  services.settings.tara = true;
  open();
  list->MenuItem13Click();
  ASSERT_TRUE(card->isVisible());
  EXPECT_EQ(card->DBEdit2->text(), QStringLiteral("99900"));
  card->DB_change(true);
  EXPECT_EQ(goodsColumn(99900, "FSHKOD").toString().trimmed(), QStringLiteral("1234567899900"));
  // The generator stood at 5 when the test began. The ordinary item gets 99901 because the
  // container moved the generator up to its own key.
  list->m_addClick();
  EXPECT_EQ(card->DBEdit2->text(), QStringLiteral("99901"));
}

TEST_F(GoodsListWindow, DeleteAndRestoreActOnEveryItemOfTheCode) {
  addGoods(6, "Гречка ядрица", 10, "шт.", "", 1, "_", 0);
  // Gives goods 6 the code of goods 1, so that one command has to act on two rows. The change is
  // made before the list is opened.
  exec("update TNOMENKL set FKOD = '1' where FID = 6");
  database.db().commit();
  open();
  chooseGoods("Гречка");
  list->m_delClick();
  EXPECT_EQ(goodsColumn(1, "FUD").toInt(), 1);
  EXPECT_EQ(goodsColumn(6, "FUD").toInt(), 1);
  EXPECT_EQ(said.last(), mess(9));
  EXPECT_EQ(names(), (QStringList{"Ацидофилин", "Молоко", "Рис"}));
  list->m_sh_delClick();
  chooseGoods("Гречка");
  // One refusal is queued for the first restore. The second finds the queue empty and is thereby
  // confirmed.
  answers.push_back(false);
  list->m_bdelClick();
  EXPECT_EQ(goodsColumn(1, "FUD").toInt(), 1);
  list->m_bdelClick();
  EXPECT_EQ(goodsColumn(6, "FUD").toInt(), 0);
  EXPECT_EQ(said.last(), mess(14));
}

TEST_F(GoodsListWindow, GroupCommandsTakeTypedTextsAsValuesOnly) {
  open();
  chooseGroup("Бакалея");
  // Merge: a statement typed as a key is refused, nothing moves.
  inputs = {QStringLiteral("11"), QStringLiteral("10 or 1=1")};
  list->m_join_groupClick();
  EXPECT_EQ(goodsColumn(1, "FGROUP").toInt(), 10);
  EXPECT_EQ(goodsColumn(2, "FGROUP").toInt(), 11);
  inputs = {QStringLiteral("11"), QStringLiteral("10")};
  list->m_join_groupClick();
  EXPECT_EQ(goodsColumn(1, "FGROUP").toInt(), 11);
  EXPECT_EQ(goodsColumn(4, "FGROUP").toInt(), 11);

  // Cancel in the input boxes changes nothing.
  chooseGroup("Молочное");
  // No input is queued, so both commands are cancelled at their box, and the discount and the
  // property of goods 2 must keep their stored values.
  list->MenuItem17Click();
  list->MenuItem19Click();
  EXPECT_EQ(goodsColumn(2, "FSKIDKA").toDouble(), 0.0);
  EXPECT_EQ(goodsColumn(2, "FSROK").toString().trimmed(), QStringLiteral("_"));
  inputs = {QStringLiteral("15")};
  list->MenuItem17Click();
  EXPECT_EQ(goodsColumn(2, "FSKIDKA").toDouble(), 15.0);
  EXPECT_EQ(said.last(), QStringLiteral("Выполнено"));

  // This command works on the filtered rows and needs the group filter, so without it there is
  // only a message.
  list->m_skidka_groupClick();  // the group filter is off
  EXPECT_EQ(said.last(), mess(37));

  answers = {true};
  // Marks the current group as deleted but keeps its row in the table, and the group list is read
  // again without it.
  list->mg_delClick();
  EXPECT_EQ(database.db().scalar(QStringLiteral("select FUD from TPGROUP where FID=11")).toInt(), 1);
  EXPECT_EQ(said.last(), mess(9));
  EXPECT_EQ(groupNames(), QStringList{"Бакалея"});
}

TEST_F(GoodsListWindow, GroupDiscountLimitIsRefusedToASellerEvenWhenCalledDirectly) {
  for (const int rights : {1, 3, 4}) {
    open(rights);
    EXPECT_FALSE(list->MenuItem17->isEnabled()) << rights;
    chooseGroup("Молочное");
    inputs = {QStringLiteral("99")};
    // The handler is called past the disabled menu entry, so it must check the rights itself, and
    // it must do so before asking: no prompt may be recorded.
    list->MenuItem17Click();
    EXPECT_EQ(goodsColumn(2, "FSKIDKA").toDouble(), 0.0) << rights;
    EXPECT_TRUE(prompts.isEmpty()) << rights;
    // The refused command left its text in the queue, where the next command would otherwise take
    // it.
    inputs.clear();
  }
  open(5);
  EXPECT_TRUE(list->MenuItem17->isEnabled());
  chooseGroup("Молочное");
  inputs = {QStringLiteral("20")};
  list->MenuItem17->trigger();
  EXPECT_EQ(goodsColumn(2, "FSKIDKA").toDouble(), 20.0);
}

TEST_F(GoodsListWindow, GroupExportWritesTheRowsTheGridHolds) {
  open();
  chooseGroup("Бакалея");
  // The two commands make opposite demands: this one needs the group filter on, the one after it
  // needs the filter off. A wrong state gives a message.
  list->MenuItem2Click();
  EXPECT_EQ(said.last(), QStringLiteral("Отфильтруйте товары группы"));
  list->MenuItem9Click();
  list->MenuItem20Click();
  EXPECT_EQ(said.last(), QStringLiteral("Отключите фильтр по группе"));

  chosenFile = database.folder() + QStringLiteral("group.csv");
  list->MenuItem2Click();
  QFile file(chosenFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Lines end in CRLF, so splitting at the line feed leaves a carriage return on each line and an
  // empty piece after the last.
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_EQ(lines.size(), 4);  // group line, two goods, the empty rest after the last CRLF
  EXPECT_TRUE(lines[0].endsWith(";0_10;\r"));
  EXPECT_EQ(list->currentGoodsRow(), 1);  // the grid stays on its last row

  // A target that cannot be written leaves nothing behind and says so.
  chosenFile = database.folder();
  // The target is now a folder, which cannot be opened as a file. The earlier messages are cleared
  // so that exactly one can be expected.
  said.clear();
  list->MenuItem2Click();
  ASSERT_EQ(said.size(), 1);
  EXPECT_FALSE(said.last().startsWith(QStringLiteral("Записано")));
}

TEST_F(GoodsListWindow, ClearingAsksTwiceAndKeepsWhatTheDocumentsNeed) {
  // Records a document line for goods 2, which is what ties the generator to its value further
  // down.
  exec("insert into TDDRASCHOD (FID, FNUMDOC, FTOVAR, FKOL) values (1, '7', 2, 1)");
  database.db().commit();
  open();
  answers = {false};
  list->m_del_nomClick();
  EXPECT_EQ(names().size(), 4);

  // The first reply confirms the clearing, the second keeps the operations. Together with the
  // refusal above that makes three questions.
  answers = {true, false};  // clear; keep the operations
  list->m_del_nomClick();
  EXPECT_EQ(questions.size(), 3);
  EXPECT_TRUE(names().isEmpty());
  EXPECT_TRUE(groupNames().isEmpty());
  // The kept document line still names goods 2. If the generator started again from 0, a new item
  // could receive key 2 and take over that line.
  EXPECT_EQ(database.db().generatorValue(QStringLiteral("GEN_TNOMENKL_ID")), 5);
  EXPECT_TRUE(said.last().contains(QStringLiteral("не сброшены")));
}

TEST_F(GoodsListWindow, SnapshotReloadTakesGoodFilesAndRefusesBadOnes) {
  open();
  chosenFile = database.folder() + QStringLiteral("sn-bad.bbd");
  QFile bad(chosenFile);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a snapshot at all");
  bad.close();
  list->m_load_binClick();
  EXPECT_TRUE(said.last().contains(QStringLiteral("sn-bad.bbd"))) << said.last().toStdString();
  EXPECT_EQ(names(), (QStringList{"Ацидофилин", "Гречка", "Молоко", "Рис"}));

  const catalog::SnapshotFiles files =
      catalog::writeCatalogSnapshot(database.db(), database.folder(), QDate(2026, 1, 1), QDate(2026, 12, 1));
  ASSERT_TRUE(files.error.isEmpty()) << files.error.toStdString();
  // Changed after the snapshot was written, so the name Рис in the reloaded list proves that the
  // rows came from the file.
  exec("update TNOMENKL set FDESCR = 'Рис круглый' where FID = 4");
  database.db().commit();
  chosenFile = files.goodsPath;
  list->m_load_binClick();
  EXPECT_EQ(said.last(), mess(23));
  EXPECT_EQ(names(), (QStringList{"Гречка", "Молоко", "Рис", "Ацидофилин"}));  // live goods by key
}

// Goods 1 stands twice in purchase 77, so the message counts three document lines although two
// goods move to group 11.
TEST_F(GoodsListWindow, WarehouseByGroupAndPurchaseMoveChangeTheGoods) {
  exec("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR) values (1, '77', 1)");
  exec("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR) values (2, '77', 1)");
  exec("insert into TDDPRICHOD (FID, FNUMDOC, FTOVAR) values (3, '77', 4)");
  database.db().commit();
  open();
  chooseGroup("Молочное");
  inputs = {QStringLiteral("77")};
  list->MenuItem6Click();
  EXPECT_EQ(said.last(), QStringLiteral("Выполнено для 3 товаров"));
  EXPECT_EQ(goodsColumn(1, "FGROUP").toInt(), 11);
  EXPECT_EQ(goodsColumn(4, "FGROUP").toInt(), 11);

  QSignalSpy closed(list.get(), &Tf_spr_nom::closed);
  // Gives the goods the warehouse of their group. Goods 1 was in warehouse 1 and now sits in group
  // 11, which belongs to warehouse 2. The list closes afterwards and reports it once.
  list->MenuItem5Click();
  EXPECT_EQ(goodsColumn(1, "FSKLAD").toInt(), 2);
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(closed.size(), 1);
}

TEST_F(GoodsListWindow, WarehousePickerSetsTheListsWarehouse) {
  catalog::Tf_sklad picker(environment, services);
  setNeighbours(nullptr, &picker);
  open();
  list->DBEdit2Click();
  EXPECT_TRUE(picker.isVisible());
  // Hands over a choice the way the picker would, without a click in it. The list became the
  // caller when its warehouse field was clicked, so the row is delivered there.
  const catalog::ChoiceResult result = catalog::SkladCallers::of(services).choose(
      services.session, catalog::WarehouseRow{2, QStringLiteral("2"), QStringLiteral("Подсобка"), QString()});
  EXPECT_EQ(result.target, list.get());
  EXPECT_EQ(list->DBEdit2->text(), QStringLiteral("Подсобка"));
  EXPECT_EQ(list->skladFid(), 2);
}

TEST_F(GoodsListWindow, LanguageFileRenamesCommandsAndColumns) {
  testsupport::TemporaryProgramFolder folder(false);
  const QString file = QStringLiteral("lang/zoveda_lang_nomenklform.lng");
  ASSERT_EQ(list->writeLanguageTemplate().status, shell::LanguageStatus::Done);
  QByteArray texts = folder.read(file);
  // Makes sure the texts are really in the template. A replacement that matched nothing would
  // otherwise show up only later, as a caption that did not change.
  ASSERT_TRUE(texts.contains("\r\nДобавить (F3)\r\n"));
  ASSERT_TRUE(texts.contains("|Цена|Код|Наименование товара|"));
  texts.replace("\r\nДобавить (F3)\r\n", "\r\nНовый товар (F3)\r\n");
  // The column titles form one line divided by bars, and their position decides the column. Only
  // the third title is changed, which is column 2 in the check at the end.
  texts.replace("|Цена|Код|Наименование товара|", "|Цена|Код|Товар|");
  ASSERT_TRUE(folder.write(file, texts));
  shell::FormEnvironment translated = environment;
  // Translation is switched on only in a copy of the environment. The copy still passes messages
  // to the same list, so a complaint about the file would be caught.
  translated.localit = true;
  Tf_spr_nom other(translated, services);
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
  EXPECT_EQ(other.m_add->text(), QStringLiteral("Новый товар (F3)"));
  EXPECT_EQ(other.DBGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Товар"));
}

// The catalogue is held as a window of a few pages; a search far down reopens it at the row.
TEST_F(GoodsListWindow, LongListIsAWindowThatJumps) {
  exec(
      "execute block as declare i integer = 100; begin while (i < 3100) do begin "
      "insert into TNOMENKL (FID, FKOD, FDESCR, FGROUP, FUD, FSHKOD) values (:i, :i, 'Item ' || :i, 10, 0, "
      "'29' || :i); i = i + 1; end end");
  database.db().commit();
  open();
  EXPECT_EQ(list->goods().rowCount(), catalog::GoodsListModel::kPage);
  list->DBGrid1->setCurrentIndex(list->goods().index(0, 2));
  typeText(list->DBGrid1, QStringLiteral("Item 3"));
  // In text order Item 300 comes before Item 3000, because the shorter text is its beginning. It
  // is therefore the first name that starts with Item 3.
  EXPECT_EQ(currentName(), QStringLiteral("Item 300"));
  // The barcode search reaches the last row at once.
  typeText(list->Edit1, QStringLiteral("293099"));
  QTest::keyClick(list->Edit1, Qt::Key_Return);
  EXPECT_EQ(currentName(), QStringLiteral("Item 3099"));
  EXPECT_LE(list->goods().rowCount(), catalog::GoodsListModel::kCap);
  // Ctrl+End and Ctrl+Home reach the ends of the whole list; Down on the
  // last row stays there.
  QTest::keyClick(list->DBGrid1, Qt::Key_End, Qt::ControlModifier);
  // Reads the names of the whole list once, as the yardstick for positions in the steps below.
  const QStringList all = names();
  EXPECT_EQ(currentName(), all.last());
  QTest::keyClick(list->DBGrid1, Qt::Key_Down);
  EXPECT_EQ(currentName(), all.last());
  EXPECT_TRUE(list->goods().atEnd());
  QTest::keyClick(list->DBGrid1, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(currentName(), all.first());
  // Up from the top of a window far down reads the rows before it.
  list->moveToGoods(2500);
  const QString target = currentName();
  const int at = static_cast<int>(all.indexOf(target));
  // Makes sure the chosen row is far enough down that the window around it does not begin at the
  // top of the list.
  ASSERT_GT(at, 300);
  list->selectGoodsRow(0);
  const int firstHeld = static_cast<int>(all.indexOf(currentName()));
  QTest::keyClick(list->DBGrid1, Qt::Key_Up);
  EXPECT_EQ(currentName(), all[firstHeld - 1]);
  // The count places the window in the whole list once it arrives.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->goods().total() >= 0 && list->goods().offset() >= 0; }));
  EXPECT_EQ(list->goods().total(), all.size());
  // The offset is the place of the window's first row in the whole list, so adding the row within
  // the window gives the absolute place. That place must not change when rows are added in front.
  EXPECT_EQ(list->goods().offset() + list->currentGoodsRow(), firstHeld - 1);
  // The bar scrolled to the top of a window far down reads the page before it.
  list->moveToGoods(2500);
  const QString topHeld = list->goods().index(0, 2).data().toString();
  QScrollBar* bar = list->DBGrid1->verticalScrollBar();
  // The scroll bar has no range until the grid has been laid out, which happens in the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }));
  // A scroll bar reports only changes of its value, so it is moved off the top first; setting 0
  // while it already stands at 0 would trigger nothing.
  bar->setValue(1);
  bar->setValue(0);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return all.indexOf(list->goods().index(0, 2).data().toString()) < all.indexOf(topHeld); }));

  // A page that cannot be read ends the list where it is, and says why.
  open();
  // Closing the connection makes the next page fail. The page already held must stay, and the
  // failure is reported once.
  database.db().close();
  said.clear();
  list->goods().fetchMore();
  EXPECT_EQ(list->goods().rowCount(), catalog::GoodsListModel::kPage);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said.last().contains(QStringLiteral("Нет подключения"))) << said.last().toStdString();
}

}  // namespace
