// The stock balances window offscreen: the opener by rights, the selection and its errors, sorting, the scanner in
// the search, the exports through their dialogs and the request written from it.

#include "reports/group_report.h"
#include "reports/report.h"
#include "shell/db.h"
#include "shell/number_text.h"
#include "shell/shell_services.h"
#include "stock/ui/ost.h"
#include "stock/ui/ost_invoice_export.h"
#include "stock/ui/ost_model.h"
#include "support/goods_rows.h"
#include "support/locale_for.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QRandomGenerator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

using testsupport::GoodsRow;

class BalancesWindow : public testing::Test {
 protected:
  BalancesWindow() : services_(database_.db()) {
    environment_.showMessage = [this](const QString& text) { said_ << text; };
    shell::Db& db = database_.db();
    db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (1, '1', 'Магазин', '')"));
    db.exec(QStringLiteral("insert into TPGROUP (FID, FKOD, FDESCR, FUD) values (1, '1', 'Чай', 0)"));
    testsupport::addFirm(db, 5, QStringLiteral("F1"), QStringLiteral("Наша фирма"), 0, 0);
    testsupport::addGoods(db, GoodsRow(10, QStringLiteral("Чай")).withGroup(1).withBarcode(QStringLiteral("4601")));
    testsupport::addGoods(db, GoodsRow(11, QStringLiteral("Аджика")).withGroup(1));
    testsupport::addGoods(db, GoodsRow(12, QStringLiteral("Ноль")).withGroup(7));
    const auto move = [&db](int goods, int direction, double quantity, double cost, double price) {
      db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC, FCENAZ, "
                             "FCENAR) values (gen_id(GEN_TOSTATOK_ID, 1), ?, 1, ?, ?, current_date, 1, ?, ?)"),
              {goods, direction, quantity, cost, price});
    };
    move(10, 1, 3, 60, 100.5);
    move(11, 1, 1, 20, 30);
    move(12, 1, 1, 5, 6);
    move(12, 2, 1, 5, 6);
    db.commit();
    services_.settings.firm = QStringLiteral("F1");
    services_.settings.sklad = QStringLiteral("1");
    services_.settings.mydelimitter = u',';
    services_.settings.changfolder = dir_.path();
    services_.settings.ostatki = QStringLiteral(DERADO7RE_FORMS_DIR "/ostatki.lrf");
    services_.session.rights = 5;
  }

  std::unique_ptr<stock::Tf_ost> open(int rights) {
    services_.session.rights = rights;
    auto window = std::make_unique<stock::Tf_ost>(environment_, services_);
    window->tell = [this](const QString& text) { said_ << text; };
    window->ask = [this](const QString&, const QString& text) {
      asked_ << text;
      return answer_;
    };
    window->askText = [this](const QString&, const QString&, const QString&) { return typed_; };
    window->chooseFile = [this](shell::TSaveDialog*) { return chosen_; };
    stock::OstNeighbours neighbours;
    neighbours.Sendftp = [this](const QString& name) { uploaded_ << name; };
    neighbours.preview = [this](const reports::PreparedReport& report) { printed_ << reports::exportText(report); };
    window->setNeighbours(std::move(neighbours));
    window->openFromMenu(QPoint(0, 0));
    return window;
  }

  QStringList names(stock::Tf_ost& window) const {
    QStringList list;
    for (int row = 0; row < window.balances()->rowCount(); ++row) list << window.balances()->text(row, 1);
    return list;
  }

  testsupport::TestDatabase database_;
  shell::ShellServices services_;
  shell::FormEnvironment environment_;
  QTemporaryDir dir_;
  QStringList said_;
  QStringList asked_;
  QStringList printed_;
  QStringList uploaded_;
  bool answer_ = true;
  std::optional<QString> typed_;
  QString chosen_;
};

TEST_F(BalancesWindow, GroupFilterTakesTheTickedGroups) {
  auto window = open(5);
  window->CheckBox4->setChecked(false);
  window->CheckBox1->setChecked(true);
  window->SpeedButton5Click();
  ASSERT_TRUE(window->CheckListBox1->checked(0));
  window->SpeedButton2Click();
  EXPECT_EQ(names(*window), (QStringList{"Аджика", "Чай"}));  // "Ноль" is in a group not listed
  window->SpeedButton6Click();
  EXPECT_FALSE(window->CheckListBox1->checked(0));
  window->CheckBox1->setChecked(false);
  window->SpeedButton2Click();
  EXPECT_EQ(names(*window), (QStringList{"Аджика", "Ноль", "Чай"}));
}

TEST_F(BalancesWindow, OpensBySelectsSortsAndKeepsListOnBadInput) {
  auto window = open(3);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->DBEdit3->text(), QStringLiteral("Наша фирма"));
  EXPECT_EQ(window->DBLookupComboBox1->currentText(), QStringLiteral("Магазин"));
  EXPECT_EQ(window->CheckListBox1->count(), 1);
  EXPECT_TRUE(window->DBGrid1->isColumnHidden(3));  // "ЦенаЗ" below level 4
  EXPECT_EQ(window->balances()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Кол"));

  answer_ = false;  // the question answered with Cancel: nothing runs
  window->SpeedButton2Click();
  EXPECT_EQ(window->balances()->rowCount(), 0);
  answer_ = true;
  window->SpeedButton2Click();
  EXPECT_EQ(names(*window), (QStringList{"Аджика", "Чай"}));  // zero hidden, no-group goods kept
  // The regional separator, as the grid shows its numbers (the tests' locale is C).
  EXPECT_EQ(window->Label2->text(), QStringLiteral("331.5"));  // level 3: retail only
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Остатки"));

  window->DBGrid1TitleClick(5);  // "Кол": by balance, from the rows held
  EXPECT_EQ(names(*window), (QStringList{"Аджика", "Чай"}));
  window->DBGrid1TitleClick(4);  // "ЦенаР."
  EXPECT_EQ(window->balances()->text(0, 4), QStringLiteral("30"));
  window->CheckBox4->setChecked(false);
  window->SpeedButton2Click();
  EXPECT_EQ(names(*window), (QStringList{"Аджика", "Ноль", "Чай"}));

  said_.clear();
  window->DateEdit3->setText(QStringLiteral("31.02.2024"));
  window->SpeedButton2Click();
  EXPECT_EQ(said_, QStringList{QStringLiteral("Неверная дата остатков.")});
  EXPECT_EQ(window->balances()->rowCount(), 3);  // the old list stays

  // A scanner's prefix dropped: the list moves to the goods item.
  window->selectRow(0);
  QTest::keyClicks(window->Edit2, QStringLiteral("X!4601"));
  QTest::keyClick(window->Edit2, Qt::Key_Return);
  EXPECT_EQ(window->currentRow(), 2);
  EXPECT_TRUE(window->Edit2->text().isEmpty());

  window->SpeedButton14Click();  // simplified, then back: level 3 keeps "ЦенаЗ" hidden
  EXPECT_TRUE(window->DBGrid1->isColumnHidden(8));
  window->SpeedButton14Click();
  EXPECT_FALSE(window->DBGrid1->isColumnHidden(8));
  EXPECT_TRUE(window->DBGrid1->isColumnHidden(3));

  // The firm box's pick sets the selection's firm; the next opening takes the store's own again.
  testsupport::addFirm(database_.db(), 6, QStringLiteral("F2"), QStringLiteral("Вторая фирма"), 0, 0);
  catalog::PickedFirm other;
  other.fobject = QStringLiteral("F2          ");
  other.fshortname = QStringLiteral("Вторая фирма");
  const auto caller = catalog::PostCallers::shared().find(stock::Tf_ost::kFirmCaller);
  ASSERT_TRUE(caller.has_value());
  caller->writeBack(other);
  EXPECT_EQ(window->DBEdit3->text(), QStringLiteral("Вторая фирма"));
  EXPECT_EQ(window->firmCode(), QStringLiteral("F2"));
  window->SpeedButton2Click();
  EXPECT_EQ(names(*window), (QStringList{"Аджика", "Ноль", "Чай"}));
  window->openFromMenu(QPoint(0, 0));
  EXPECT_EQ(window->firmCode(), QStringLiteral("F1"));
  EXPECT_EQ(window->DBEdit3->text(), QStringLiteral("Наша фирма"));
}

// A past date before every ledger row finds nothing: the grid is empty and so are the totals beside it, and the next
// selection shows its own again.
TEST_F(BalancesWindow, AnEmptySelectionClearsTheTotals) {
  auto window = open(5);
  window->SpeedButton2Click();
  ASSERT_EQ(window->balances()->rowCount(), 2);
  ASSERT_FALSE(window->Label2->text().isEmpty());
  const QString totals = window->Label2->text();
  window->DateEdit3->setDate(QDate::currentDate().addYears(-3));
  window->SpeedButton2Click();
  EXPECT_EQ(window->balances()->rowCount(), 0);
  EXPECT_EQ(window->Label2->text(), QString());
  window->DateEdit3->setDate(QDate::currentDate());
  window->SpeedButton2Click();
  EXPECT_EQ(window->Label2->text(), totals);
}

// The article and the barcode find the goods item: in the list shown (the
// entry lines' Enter) or alone (the buttons); what finds nothing leaves the
// list, the article's button saying so when the list is then empty.
TEST_F(BalancesWindow, ArticleAndBarcodeFindTheItemInTheListOrAlone) {
  database_.db().exec(QStringLiteral("update TNOMENKL set FSHKOD2 = 'A-11' where FID = 11"));
  database_.db().commit();
  auto window = open(5);

  window->Edit1->setText(QStringLiteral("нет такого"));
  window->SpeedButton7Click();
  EXPECT_EQ(window->balances()->rowCount(), 0);
  EXPECT_EQ(said_, QStringList{QStringLiteral(":(")});
  EXPECT_TRUE(window->Edit1->text().isEmpty());

  window->Edit1->setText(QStringLiteral("A-11"));
  window->SpeedButton7Click();
  EXPECT_EQ(names(*window), QStringList{QStringLiteral("Аджика")});
  typed_ = QStringLiteral("4601");
  window->SpeedButton8Click();
  EXPECT_EQ(names(*window), QStringList{QStringLiteral("Чай")});
  typed_ = QStringLiteral("0000");
  window->SpeedButton8Click();
  EXPECT_EQ(names(*window), QStringList{QStringLiteral("Чай")});

  window->SpeedButton2Click();
  ASSERT_EQ(names(*window), (QStringList{"Аджика", "Чай"}));
  window->selectRow(1);
  QTest::keyClicks(window->Edit1, QStringLiteral("A-11"));
  QTest::keyClick(window->Edit1, Qt::Key_Return);
  EXPECT_EQ(window->currentRow(), 0);
  EXPECT_TRUE(window->Edit1->text().isEmpty());
  EXPECT_EQ(said_, QStringList{QStringLiteral(":(")});
}

TEST_F(BalancesWindow, ExportsWriteOnlyWhenChosenAndUploadWhatWasWritten) {
  auto window = open(5);
  window->SpeedButton2Click();
  EXPECT_EQ(window->Label2->text(), QStringLiteral("200  /  331.5"));

  chosen_.clear();  // Cancel: nothing written, nothing said
  said_.clear();
  window->MenuItem8Click();
  EXPECT_TRUE(said_.isEmpty());

  chosen_ = dir_.filePath(QStringLiteral("exchange.csv"));
  window->MenuItem8Click();
  EXPECT_EQ(said_, QStringList{QStringLiteral("Выгружено в ") + chosen_});
  QFile exchange(chosen_);
  ASSERT_TRUE(exchange.open(QIODevice::ReadOnly));
  EXPECT_EQ(exchange.readAll(), QStringLiteral("Аджика;; ;20;30;1;0; ;;\r\nЧай;4601; ;60;100,5;3;0; ;;\r\n").toUtf8());

  said_.clear();
  chosen_ = dir_.filePath(QStringLiteral("no/such/page.htm"));
  window->MenuItem6Click();  // not written: no upload offered
  EXPECT_TRUE(uploaded_.isEmpty());
  ASSERT_EQ(said_.size(), 1);
  EXPECT_TRUE(said_[0].startsWith(QStringLiteral("Не корректно заданы параметры экспорта!")));

  chosen_ = dir_.filePath(QStringLiteral("page.htm"));
  window->MenuItem6Click();
  EXPECT_TRUE(QFile::exists(chosen_));
  EXPECT_EQ(uploaded_, QStringList{QStringLiteral("page.htm")});

  window->SpeedButton3Click();
  ASSERT_EQ(printed_.size(), 1);
  EXPECT_TRUE(printed_[0].contains(QStringLiteral("Аджика"))) << printed_[0].toStdString();
}

// "В Excel": the save is told as done, and a desk with no program for the
// sheet hears that in a message of its own after it, never as a failure of
// the save.
TEST_F(BalancesWindow, SpreadsheetSaveIsToldApartFromAMissingProgram) {
  auto window = open(5);
  window->SpeedButton2Click();
  chosen_ = dir_.filePath(QStringLiteral("balances.xlsx"));
  for (const bool program : {true, false}) {
    SCOPED_TRACE(program ? "opened" : "no program");
    said_.clear();
    QStringList opened;
    window->openFile = [&](const QString& path) { return opened << path, program; };
    window->MenuItem5Click();
    EXPECT_EQ(opened, QStringList{chosen_});
    QStringList expected{QStringLiteral("Выгружено в ") + chosen_};
    if (!program) expected << reports::noProgramMessage();
    EXPECT_EQ(said_, expected);
    EXPECT_FALSE(said_.first().contains(QStringLiteral("программ")));
  }
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), chosen_, QStringLiteral("xl/worksheets/sheet1.xml")});
  ASSERT_TRUE(unzip.waitForFinished());
  const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
  EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"J1\" t=\"inlineStr\"><is><t>Удалять</t></is></c>")))
      << sheet.left(2000).toStdString();  // the sheet went out whole
}

// "Как WEB-страницу" in a Russian shop and under C: the page's figures read as
// the window shows them in each.
TEST_F(BalancesWindow, WebPageShowsTheShopsSeparator) {
  auto window = open(5);
  window->SpeedButton2Click();
  const int tea = static_cast<int>(names(*window).indexOf(QStringLiteral("Чай")));
  ASSERT_GE(tea, 0);
  answer_ = false;  // no upload
  struct Case {
    bool russian;
    const char* price;
    const char* sum;
  };
  for (const Case& c : {Case{false, "100.5", "301.50"}, Case{true, "100,5", "301,50"}}) {
    SCOPED_TRACE(c.russian ? "ru_RU" : "C");
    const testsupport::LocaleFor shop(c.russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    // The grid paints its numbers with the regional separator: the page says the same.
    EXPECT_EQ(shell::shownNumber(window->balances()->text(tea, 4)), QString::fromUtf8(c.price));
    chosen_ = dir_.filePath(c.russian ? QStringLiteral("ru.htm") : QStringLiteral("c.htm"));
    said_.clear();
    window->MenuItem6Click();
    EXPECT_EQ(said_, QStringList{QStringLiteral("Выгружено в ") + chosen_});
    QFile page(chosen_);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    for (const char* figure : {c.price, c.sum})
      EXPECT_TRUE(html.contains(QStringLiteral("<span>%1</span>").arg(QString::fromUtf8(figure)))) << figure;
  }
}

// The shop's separator setting "," on a desk whose locale has a point, and the same in a Russian shop: the grid's
// painted cells, what a screen reader takes from them, the totals and the print all show the regional separator;
// the sums of money show kopecks (2.5 × 269.23 = 673.075 shows as 673.08, as the stocktaking file writes it).
TEST_F(BalancesWindow, CellsTheirReadingTotalsAndPrintShowOneSeparator) {
  database_.db().exec(QStringLiteral("delete from TOSTATOK"));
  database_.db().exec(
      QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC, FCENAZ, FCENAR) "
                     "values (gen_id(GEN_TOSTATOK_ID, 1), 10, 1, 1, 2.5, current_date, 1, 269.23, 12.35)"));
  database_.db().exec(QStringLiteral("update TNOMENKL set FCENAZ = 269.23, FCENAR = 12.35 where FID = 10"));
  database_.db().commit();
  ASSERT_EQ(services_.settings.mydelimitter, u',');
  struct Case {
    bool russian;
    QStringList cells;  // ЦенаР., Кол, Сумм.з, Сумм.р
    const char* totals;
    const char* printed;
  };
  for (const Case& c : {Case{false, {"12.35", "2.5", "673.08", "30.88"}, "673.08  /  30.88", "30.88"},
                        Case{true, {"12,35", "2,5", "673,08", "30,88"}, "673,08  /  30,88", "30,88"}}) {
    SCOPED_TRACE(c.russian ? "ru_RU" : "C");
    const testsupport::LocaleFor shop(c.russian ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
    printed_.clear();
    auto window = open(5);
    window->SpeedButton2Click();
    ASSERT_EQ(window->balances()->rowCount(), 1);
    const QTableView& grid = *window->DBGrid1;
    QStringList painted;
    QStringList read;
    for (const int column : {4, 5, 6, 7}) {
      const QModelIndex index = grid.model()->index(0, column);
      const auto* delegate = qobject_cast<const QStyledItemDelegate*>(grid.itemDelegateForIndex(index));
      ASSERT_TRUE(delegate);
      painted << delegate->displayText(index.data(), grid.locale());
      read << index.data().toString();
    }
    EXPECT_EQ(painted, c.cells);
    EXPECT_EQ(read, c.cells);
    EXPECT_EQ(window->Label2->text(), QString::fromUtf8(c.totals));
    window->SpeedButton3Click();
    ASSERT_EQ(printed_.size(), 1);
    EXPECT_TRUE(printed_[0].contains(QString::fromUtf8(c.printed))) << printed_[0].toStdString();
  }
}

TEST_F(BalancesWindow, RequestLinesAddedByQuantityAndWritten) {
  auto window = open(5);
  window->SpeedButton2Click();
  EXPECT_TRUE(window->MenuItem1->isEnabled());
  window->MenuItem1Click();
  const qint64 number = window->request().number();
  ASSERT_GT(number, 0);
  window->selectRow(1);   // Чай
  typed_ = std::nullopt;  // Cancel
  window->MenuItem2Click();
  typed_ = QStringLiteral("0");
  window->MenuItem2Click();
  EXPECT_EQ(window->requestLines()->rowCount(), 0);
  typed_ = QStringLiteral("2,5");
  window->MenuItem2Click();
  EXPECT_EQ(window->requestLines()->rowCount(), 1);
  said_.clear();
  window->MenuItem3Click();
  EXPECT_EQ(said_, QStringList{QStringLiteral("Записано в список заявок")});
  EXPECT_EQ(testsupport::queryRows(
                database_.db(), QStringLiteral("select FTOVAR, FKOL, FCENAZ, FSUMZ, FFIRM from TZP where FNUMDOC = ?"),
                {number}),
            "10|2.5|60|150|F1");
}

// A selection of more rows than the first page: the first rows and the whole
// selection's totals show at once, the rest comes from a connection of its
// own with the current goods item kept; a command that needs every row before
// the rest comes reads it then.
TEST_F(BalancesWindow, LongSelectionShowsItsFirstRowsThenTheRest) {
  shell::Db& db = database_.db();
  for (int goods = 100; goods < 400; ++goods) {
    testsupport::addGoods(db, GoodsRow(goods, QStringLiteral("Товар %1").arg(goods)).withGroup(1));
    db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC, FCENAZ, "
                           "FCENAR) values (gen_id(GEN_TOSTATOK_ID, 1), ?, 1, 1, 2, current_date, 1, 1.5, 2.25)"),
            {goods});
  }
  db.commit();
  const QString totals = QStringLiteral("1100  /  1681.5");  // 300 × 2 × (1,5 / 2,25) and the three before
  for (const bool early : {false, true}) {
    auto window = open(5);
    window->SpeedButton2Click();
    EXPECT_FALSE(window->holdsWholeList());
    EXPECT_LT(window->balances()->rowCount(), 302);
    EXPECT_GE(window->balances()->rowCount(), 100);
    EXPECT_EQ(window->Label2->text(), totals);
    window->selectRow(5);
    const QString current = window->balances()->text(5, 1);
    if (early) {
      window->DBGrid1TitleClick(1);  // "Товар": every row first
      EXPECT_TRUE(window->holdsWholeList());
    } else {
      ASSERT_TRUE(window->waitForRest());
      EXPECT_EQ(window->balances()->text(window->currentRow(), 1), current);
    }
    EXPECT_EQ(window->balances()->rowCount(), 302);  // the zero one hidden
    EXPECT_EQ(window->Label2->text(), totals);
    EXPECT_EQ(window->balances()->text(0, 1), QStringLiteral("Аджика"));
    EXPECT_EQ(window->balances()->text(301, 1), QStringLiteral("Чай"));
  }
}

// What the window shows of a long selection, first page and then the rest,
// against the whole statement read in one go, in two warehouses, today and
// at earlier dates: equal names, goods with a zero balance, goods with rows
// in the other warehouse only and goods with no catalogue row. The rows in
// their order, the totals, and the "Товар" title after another title's sort
// and after the list's own name order, with the zero filter on and off.
TEST_F(BalancesWindow, PagedListShowsTheWholeStatementsRowsOrderAndTotals) {
  shell::Db& db = database_.db();
  db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (2, '2', 'Склад', '')"));
  const QDate today = QDate::currentDate();
  const QStringList names{QStringLiteral("Чай"), QStringLiteral("Кофе"), QStringLiteral("  Аджика"),
                          QStringLiteral("Ёлка"), QStringLiteral("Мёд")};
  QRandomGenerator random(76);
  for (int goods = 100; goods < 360; ++goods) {
    if (goods % 13 != 0)  // a few goods are in no catalogue: no name
      testsupport::addGoods(db, GoodsRow(goods, names[goods % names.size()] + QString::number(goods % 4)).withGroup(1));
    // Most goods in the shop, a third in the store too, some in the store alone.
    std::vector<int> warehouses;
    if (goods % 17 != 0) warehouses.push_back(1);
    if (goods % 3 == 0 || goods % 17 == 0) warehouses.push_back(2);
    for (const int warehouse : warehouses) {
      const int moves = 1 + static_cast<int>(random.bounded(4));
      for (int m = 0; m < moves; ++m) {
        const QDate date = today.addDays(-static_cast<int>(random.bounded(500)));
        db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC, FCENAZ, "
                               "FCENAR) values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, ?, ?, 1, ?, ?)"),
                {goods, warehouse, m % 3 == 2 ? 2 : 1, static_cast<double>(random.bounded(1, 400)) / 4, date,
                 static_cast<double>(random.bounded(1, 90000)) / 1000,
                 static_cast<double>(random.bounded(1, 90000)) / 1000});
      }
      if (goods % 11 == 0)  // received and sold: nothing left
        for (const int direction : {1, 2})
          db.exec(QStringLiteral("insert into TOSTATOK (FID, FTOVAR, FSCLAD, FKODOB, FKOL, FDATE, FCODEDOC, FCENAZ, "
                                 "FCENAR) values (gen_id(GEN_TOSTATOK_ID, 1), ?, ?, ?, 1000, ?, 1, 1, 1)"),
                  {goods, warehouse, direction, today.addDays(-1)});
    }
  }
  db.commit();
  services_.settings.msklad = true;
  auto window = open(5);
  const auto shown = [&window] {
    QStringList rows;
    for (int row = 0; row < window->balances()->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < window->balances()->columnCount(); ++column)
        cells << window->balances()->text(row, column);
      rows << cells.join(u'|');
    }
    return rows;
  };
  const auto expected = [](const stock::BalanceList& list) {
    stock::BalanceTableModel model;
    model.setList(list);
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < model.columnCount(); ++column) cells << model.text(row, column);
      rows << cells.join(u'|');
    }
    return rows;
  };
  for (const int warehouse : {1, 2}) {
    for (const QDate& date : {today, today.addDays(-200), today.addDays(-420)}) {
      for (const bool hideZero : {true, false}) {
        SCOPED_TRACE(qPrintable(QStringLiteral("warehouse %1, %2, hide zero %3")
                                    .arg(warehouse)
                                    .arg(date.toString(Qt::ISODate))
                                    .arg(hideZero)));
        stock::BalanceList whole =
            stock::selectBalances(db, {QStringLiteral("F1"), warehouse, date, std::nullopt, false});
        whole.setHideZero(hideZero);
        const QString totals = stock::totalsText(whole.totals(), 5, shell::regionalDecimalPoint());
        const QStringList all = expected(whole);
        window->DBLookupComboBox1->setCurrentIndex(
            window->DBLookupComboBox1->findText(warehouse == 1 ? QStringLiteral("Магазин") : QStringLiteral("Склад")));
        ASSERT_EQ(window->warehouseKey(), warehouse);
        window->DateEdit3->setDate(date);
        window->CheckBox4->setChecked(hideZero);
        window->SpeedButton2Click();
        EXPECT_EQ(window->Label2->text(), totals);
        const QStringList first = shown();
        ASSERT_FALSE(first.isEmpty());
        EXPECT_EQ(first, all.mid(0, first.size()));
        ASSERT_TRUE(window->waitForRest());
        EXPECT_EQ(shown(), all);
        EXPECT_EQ(window->Label2->text(), totals);
        // "Товар" on the list's own order, then after "Кол" and after "Код"
        // (each sort starting from the order the one before left).
        window->DBGrid1TitleClick(1);
        EXPECT_EQ(shown(), all);
        std::vector<stock::BalanceRow> sorted;
        for (int row = 0; row < whole.size(); ++row) sorted.push_back(whole.at(row));
        const auto sortStably = [&sorted](auto less) { std::stable_sort(sorted.begin(), sorted.end(), less); };
        const auto byName = [](const stock::BalanceRow& a, const stock::BalanceRow& b) { return a.name < b.name; };
        for (const int title : {5, 0}) {
          window->DBGrid1TitleClick(title);
          window->DBGrid1TitleClick(1);
          if (title == 5)
            sortStably([](const stock::BalanceRow& a, const stock::BalanceRow& b) { return a.balance < b.balance; });
          else
            sortStably([](const stock::BalanceRow& a, const stock::BalanceRow& b) { return a.code < b.code; });
          sortStably(byName);
          EXPECT_EQ(shown(), expected(stock::BalanceList(sorted, stock::BalanceKind::All)));
          EXPECT_EQ(window->currentRow(), 0);
          EXPECT_EQ(window->Label2->text(), totals);
        }
      }
    }
  }
}

TEST_F(BalancesWindow, SaleInvoiceReadBackFromBothFormats) {
  stock::SaleInvoiceSource source;
  source.firm = QStringLiteral("Наша фирма");
  source.buyer = QStringLiteral("Нет такой");
  source.number = QStringLiteral("7");
  source.date = QStringLiteral("01.02.2024");
  source.total = QStringLiteral("1234,5");
  source.gridRows = {{"1", "Чай", "шт.", "2", "10", "20"}};
  source.storedLines.fields = {"FNS", "FDESCR", "FIZM", "FKOL", "FCENAR", "FSUMRS"};
  source.storedLines.rows = {{1, QStringLiteral("Соль  "), QStringLiteral("кг"), 1.5, 4.0, 6.0}};
  const auto unzip = [](const QString& path) {
    QProcess process;
    process.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("content.xml")});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
  };
  QList<QUrl> opened;
  const auto open = [&opened](const QUrl& url) { return opened << url, true; };

  QString path;
  EXPECT_EQ(
      stock::exportSaleInvoice(database_.db(), services_.messages, source, stock::InvoiceFormat::Writer, &path, open),
      QStringList());
  const QString odt = unzip(path);
  for (const char* part : {"Поставщик", "Наша фирма", "Чай", "одна тысяча двести тридцать четыре рубля 50 копеек"})
    EXPECT_TRUE(odt.contains(QString::fromUtf8(part))) << part;
  QFile::remove(path);

  source.saved = true;  // a stored sale: its own lines
  // Nothing opened it: where it was saved, then apart why it did not open.
  const QStringList told = stock::exportSaleInvoice(
      database_.db(), services_.messages, source, stock::InvoiceFormat::Word, &path, [](const QUrl&) { return false; });
  EXPECT_EQ(told, (QStringList{QStringLiteral("Сохранено в ") + path, reports::noProgramMessage()}));
  QFile page(path);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(page.readAll());
  EXPECT_TRUE(html.contains(QStringLiteral(">Соль<")));
  EXPECT_FALSE(html.contains(QStringLiteral(">Чай<")));
  EXPECT_TRUE(html.contains(QStringLiteral(">1,5<")));
  page.close();
  QFile::remove(path);
  EXPECT_EQ(opened.size(), 1);
}

}  // namespace
