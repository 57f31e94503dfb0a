/*
 * Exercises the barcode list at three levels: the store over the TSHKOD and TNOMENKL tables, the
 * dataset file on disk, and the window that drives the store. The fixtures seed a few rows, and
 * the expected counts and owners are worked out from exactly those rows. The window fixture
 * replaces messages, questions and file choice with recorders, so commands run unattended and
 * tests compare what the operator would have seen. Parameterised suites build on the same fixtures
 * for bad lists, rights levels and search texts.
 */
#include "catalog/barcode_store.h"
#include "catalog/ui/shkod.h"
#include "shell/shell_services.h"
#include "support/qt_printers.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QTest>
#include <QTextStream>
#include <memory>

using catalog::BarcodeListQuery;
using catalog::BarcodeStore;
using catalog::Tf_shkod;

namespace {

// Gives each test one extra barcode, SN-1 of goods 7, and one main barcode, on goods 42. Totals in
// the tests count up from that single TSHKOD row.
class BarcodeStoreTest : public testing::Test {
 protected:
  BarcodeStoreTest() : store_(db()) {
    // Goods 42 carries "4600000000001" as its main barcode.
    db().exec(
        QStringLiteral("insert into TNOMENKL (FID, FKOD, FDESCR, FSHKOD) values (42, '42', 'Чай', '4600000000001')"));
    db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (901, '7', 'SN-1')"));
    // Committed so that a rollback during a refused import cannot take the seeded rows with it.
    db().commit();
  }
  shell::Db& db() { return database_.db(); }
  // Compares the whole barcode, so a longer code beginning with the same text is not counted.
  int count(const QString& shkod) {
    return db().scalar(QStringLiteral("select count(*) from TSHKOD where fshkod=?"), {shkod}).toInt();
  }
  int total() { return db().scalar(QStringLiteral("select count(*) from TSHKOD")).toInt(); }
  QString path(const QString& name) { return database_.folder() + name; }
  // Returns void because ASSERT_TRUE needs it; a failed open leaves only this helper, and the
  // calling test carries on with the failure recorded.
  void writeText(const QString& name, const QByteArray& text) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // Has to stay before store_, whose initialiser calls db(): members are built in declaration
  // order and destroyed in reverse, so the store goes first.
  testsupport::TestDatabase database_;
  BarcodeStore store_;
};

TEST_F(BarcodeStoreTest, AddRefusesCodesInEitherTableAndStoresQuotesAsTyped) {
  // Blanks around the scanned text do not hide the match, and being the owner of the barcode does
  // not excuse goods 42.
  EXPECT_TRUE(store_.add(QStringLiteral("42"), QStringLiteral(" 4600000000001 ")).inMain);  // its own main barcode
  // Goods 43 takes SN-1 as its main barcode, so the code now sits in both tables. The result has
  // to name both owners, not stop at the first hit.
  const auto both = [&] {
    db().exec(QStringLiteral("insert into TNOMENKL (FID, FKOD, FSHKOD) values (43, '43', 'SN-1')"));
    return store_.add(QStringLiteral("9"), QStringLiteral("SN-1"));
  }();
  EXPECT_TRUE(both.inExtra);
  EXPECT_EQ(both.extraOwner, QStringLiteral("7"));
  EXPECT_TRUE(both.inMain);
  EXPECT_EQ(both.mainOwner, QStringLiteral("43"));
  EXPECT_FALSE(store_.add(QStringLiteral("42"), QStringLiteral("SN-1x")).any());  // begins-with is no match
  // The apostrophe would end a literal in SQL joined together as text. Finding the row again by
  // the same text shows it was stored unchanged.
  EXPECT_FALSE(store_.add(QStringLiteral("42"), QStringLiteral("O'Neil \"7\"")).any());
  EXPECT_EQ(count(QStringLiteral("O'Neil \"7\"")), 1);
  EXPECT_EQ(count(QStringLiteral("SN-1")), 1);
}

TEST_F(BarcodeStoreTest, FiltersBindTheirValue) {
  // With SN-1 of goods 7 already there, the table holds two rows: each filter has to pick one of
  // them and the default query both.
  store_.add(QStringLiteral("8"), QStringLiteral("A'1"));
  EXPECT_EQ(store_.list({BarcodeListQuery::Filter::ByBarcode, QStringLiteral("A'1"), {}}).size(), 1u);
  EXPECT_EQ(store_.list({BarcodeListQuery::Filter::ByCode, QStringLiteral("7"), {}}).size(), 1u);
  EXPECT_EQ(store_.list({}).size(), 2u);
}

TEST_F(BarcodeStoreTest, ConflictsReportOtherOwnersOnly) {
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (902, '8', 'SN-1')"));
  db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (903, '42', '4600000000001')"));
  // SN-1 now belongs to goods 7 and 8, so each of those rows names the other. The third row
  // repeats the main barcode of its own goods 42, which is no conflict, and so "M" appears in no
  // line.
  const QStringList lines = store_.conflicts(store_.list({}), QStringLiteral("X"), QStringLiteral("M"));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("7-SN-1-X 8"), QStringLiteral("8-SN-1-X 7")}));
}

TEST_F(BarcodeStoreTest, ListRoundTripKeepsEveryCodeOnce) {
  store_.add(QStringLiteral("7"), QStringLiteral("SN-2"));
  store_.add(QStringLiteral("9"), QStringLiteral("SN-3"));
  ASSERT_EQ(store_.exportList(path(QStringLiteral("csv_shkod.csv"))), QString());
  QFile file(path(QStringLiteral("csv_shkod.csv")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  // One line per goods code, with a separator after every barcode including the last.
  EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("7;SN-2;SN-1;\n9;SN-3;\n"));
  // SN-1 is already stored and NEW-1 comes twice, which makes the 2 skipped. NEW-1, NEW-2, NEW-3
  // and NEW-4 are the 4 added, and the blank line counts as neither.
  writeText(QStringLiteral("in.csv"), "7;SN-1;NEW-1;\n\n5;NEW-2;NEW-1;NEW-3\n1234567;NEW-4;\n");
  const auto result = store_.importList(path(QStringLiteral("in.csv")));
  EXPECT_EQ(result.error, QString());
  EXPECT_EQ(result.added, 4);  // NEW-3 after the last ";" is kept
  EXPECT_EQ(result.skipped, 2);
  EXPECT_EQ(count(QStringLiteral("NEW-1")), 1);
  // A goods key past six digits is kept whole.
  EXPECT_EQ(db().scalar(QStringLiteral("select trim(FKOD) from TSHKOD where FSHKOD = 'NEW-4'")).toString(),
            QStringLiteral("1234567"));
}

TEST_F(BarcodeStoreTest, EmptyTableExportsOneSeparator) {
  db().exec(QStringLiteral("delete from TSHKOD"));
  ASSERT_EQ(store_.exportList(path(QStringLiteral("e.csv"))), QString());
  QFile file(path(QStringLiteral("e.csv")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  // With no rows the export still writes a line holding just the separator, not a file of zero
  // length.
  EXPECT_EQ(file.readAll(), QByteArray(";\n"));
}

struct BadList {
  const char* text;
  const char* expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the list's text for a failing case
// in place of the raw bytes of the struct.
void PrintTo(const BadList& c, std::ostream* os) { *os << c.text; }

// Joins the seeded database with a parameter, so a TEST_P body can use both the store helpers and
// GetParam().
class BarcodeBadList : public BarcodeStoreTest, public testing::WithParamInterface<BadList> {};

TEST_P(BarcodeBadList, NamesFileAndLineAndStoresNothing) {
  writeText(QStringLiteral("bad.csv"), GetParam().text);
  const auto result = store_.importList(path(QStringLiteral("bad.csv")));
  EXPECT_EQ(result.error, QString::fromUtf8(GetParam().expected));
  // Only the seeded row may remain. Two of the lists open with the valid line "7;A;", so a total
  // of 2 would mean the lines before the error had been kept.
  EXPECT_EQ(total(), 1);
}

// The last case has a goods code of 21 digits, one past the limit of 20. The line number in the
// message counts from 1.
INSTANTIATE_TEST_SUITE_P(
    BarcodeLines, BarcodeBadList,
    testing::Values(BadList{"7;A;\nnoseparator\n", "Файл bad.csv, строка 2: нет разделителя \";\""},
                    BadList{"7;A;\n;B;\n", "Файл bad.csv, строка 2: пустой код товара"},
                    BadList{"123456789012345678901;A;\n", "Файл bad.csv, строка 1: код товара длиннее 20 знаков"}));

TEST(BarcodeDatasetFile, KeepsEveryKindOfValue) {
  QTemporaryDir dir;
  catalog::DatasetFile data;
  data.columns = {QStringLiteral("I"), QStringLiteral("D"), QStringLiteral("T"), QStringLiteral("W"),
                  QStringLiteral("N")};
  // Values chosen to show a loss: 2^40 does not fit in 32 bits, 2.5 is exact in binary and so can
  // be compared with EXPECT_EQ, and the text mixes a non-Latin letter, the list separator and both
  // quotes. The last is a null, which must not come back as zero or empty text.
  data.rows.push_back({qint64(1) << 40, 2.5, QStringLiteral("Ёж;'\""), QDate(2024, 2, 29), QVariant()});
  const QString path = dir.filePath(QStringLiteral("bin_shkod.spp"));
  ASSERT_EQ(catalog::writeDatasetFile(path, data), QString());
  catalog::DatasetFile back;
  ASSERT_EQ(catalog::readDatasetFile(path, back), QString());
  ASSERT_EQ(back.rows.size(), 1u);
  EXPECT_EQ(back.columns, data.columns);
  EXPECT_EQ(back.rows[0][0].toLongLong(), qint64(1) << 40);
  EXPECT_EQ(back.rows[0][1].toDouble(), 2.5);
  EXPECT_EQ(back.rows[0][2].toString(), QStringLiteral("Ёж;'\""));
  EXPECT_EQ(back.rows[0][3].toDate(), QDate(2024, 2, 29));
  EXPECT_TRUE(back.rows[0][4].isNull());

  // Every cut of the file is refused with the file's name.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Taken whole before the loop, because the loop writes its shortened copies over the same path.
  const QByteArray bytes = file.readAll();
  file.close();
  // Runs from an empty file up to one byte short of the full one; the complete file is left out
  // because it is valid.
  for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes.left(cut));
    // Closing flushes the bytes to disk before the reader opens the same path.
    out.close();
    EXPECT_TRUE(catalog::readDatasetFile(path, back).contains(QStringLiteral("bin_shkod.spp"))) << cut;
  }
}

TEST_F(BarcodeStoreTest, DatasetImportChecksEachCodeExactlyInOneTransaction) {
  // Only the first row is new. The second is an extra barcode of goods 7, the third is a main
  // barcode of goods 42, and the fourth repeats the first, which shows only if the check also sees
  // rows added by this same import. SN-10 is accepted although it begins with the stored SN-1.
  std::vector<catalog::BarcodeRow> rows = {{5, QStringLiteral("7"), QStringLiteral("SN-10")},
                                           {6, QStringLiteral("70"), QStringLiteral("SN-1")},
                                           {7, QStringLiteral("70"), QStringLiteral("4600000000001")},
                                           {8, QStringLiteral("70"), QStringLiteral("SN-10")}};
  ASSERT_EQ(store_.exportDataset(path(QStringLiteral("bin_shkod.spp")), rows), QString());
  const auto result = store_.importDataset(path(QStringLiteral("bin_shkod.spp")));
  EXPECT_EQ(result.error, QString());
  EXPECT_EQ(result.added, 1);  // code "7" with a new barcode is not skipped for its code
  EXPECT_EQ(result.skipped, 3);
  EXPECT_EQ(total(), 2);

  // The first row is valid and the second has no code. OK-1 must be absent afterwards, so an error
  // in a later row leaves nothing of the earlier ones.
  rows = {{5, QStringLiteral("7"), QStringLiteral("OK-1")}, {6, QString(), QStringLiteral("OK-2")}};
  ASSERT_EQ(store_.exportDataset(path(QStringLiteral("b.spp")), rows), QString());
  EXPECT_EQ(store_.importDataset(path(QStringLiteral("b.spp"))).error,
            QStringLiteral("Файл b.spp повреждён: строка 2: пустой код"));
  EXPECT_EQ(count(QStringLiteral("OK-1")), 0);
}

// ---------------------------------------------------------------------------

class BarcodeWindow : public testing::Test {
 protected:
  // Seeds four extra barcodes, two of them for goods 42, plus its main one. The message recorder
  // is put into the environment before the window is built, because the window receives it through
  // its constructor.
  BarcodeWindow() : services_(database_.db()) {
    services_.session.rights = 7;
    db().exec(
        QStringLiteral("insert into TNOMENKL (FID, FKOD, FDESCR, FSHKOD) values (42, '42', 'Чай', '4600000000001')"));
    const struct {
      int fid;
      const char* kod;
      const char* shkod;
    } seed[] = {{901, "7", "SN-1"}, {902, "42", "4601234567890"}, {903, "5", "ABC"}, {904, "42", "0001"}};
    for (const auto& row : seed)
      db().exec(QStringLiteral("insert into TSHKOD (FID, FKOD, FSHKOD) values (?, ?, ?)"),
                {row.fid, QString::fromUtf8(row.kod), QString::fromUtf8(row.shkod)});
    db().commit();
    shell::FormEnvironment environment;
    environment.showMessage = [this](const QString& text) { messages_ << text; };
    window_ = std::make_unique<Tf_shkod>(environment, services_);
    // Answers yes to every question and keeps "caption|text", so a test can check the wording
    // while the command goes through.
    window_->setQuestion([this](const QString& caption, const QString& text) {
      questions_ << caption + u'|' + text;
      return true;
    });
    // Records whether a save or an open was asked for and the name offered, then returns chosen_.
    // While that is empty, the choice counts as cancelled.
    window_->setChooseFile([this](bool saving, const QString& defaultName, const QString&) {
      files_ << (saving ? QStringLiteral("save ") : QStringLiteral("open ")) + defaultName;
      return chosen_;
    });
  }

  shell::Db& db() { return database_.db(); }
  QString mess(int page, int number) { return services_.messages.mess(page, number); }
  // Gives the goods codes for true and the barcodes for false, in the order the window holds its
  // rows and without padding.
  QStringList listed(bool codes) {
    QStringList values;
    for (const auto& row : window_->rows()) values << catalog::trimmedCode(codes ? row.fkod : row.fshkod);
    return values;
  }
  // Comes back empty when the barcode is not bound, so tests use it for both the owner and the
  // absence of a row.
  QString ownerOf(const QString& shkod) {
    return db().scalar(QStringLiteral("select trim(FKOD) from TSHKOD where FSHKOD=?"), {shkod}).toString();
  }
  // keyClicks adds to the text already in the field, so a caller must clear a refused entry first.
  // Return is what sets off the binding or the search.
  void typeInto(QWidget* edit, const QString& text) {
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // The order matters: services_ is built from the database and the window from services_, so
  // destruction takes the window first and the database last.
  testsupport::TestDatabase database_;
  shell::ShellServices services_;
  std::unique_ptr<Tf_shkod> window_;
  QStringList messages_;
  QStringList questions_;
  QStringList files_;
  QString chosen_;
};

TEST_F(BarcodeWindow, MenuOpeningListsAllAndScannedCodesBindToTheTypedGoodsCode) {
  window_->openFromMenu(7, {10, 20});
  // The menu opening places the window 50 below the point it is given: 20 becomes 70, while x
  // stays.
  EXPECT_EQ(window_->pos(), QPoint(10, 70));
  EXPECT_EQ(window_->rows().size(), 4u);

  window_->Edit3->setText(QStringLiteral(" 42 "));
  // The leading "!" is dropped and the blanks around the goods code are trimmed, so NEW-1 is bound
  // to 42. The field empties after success, ready for the next scan.
  typeInto(window_->Edit4, QStringLiteral("!NEW-1"));
  EXPECT_EQ(ownerOf(QStringLiteral("NEW-1")), QStringLiteral("42"));
  EXPECT_TRUE(window_->Edit4->text().isEmpty());
  EXPECT_EQ(window_->rows().size(), 5u);

  // Its own main barcode and a code of another item: refused, the text stays.
  typeInto(window_->Edit4, QStringLiteral("4600000000001"));
  EXPECT_EQ(window_->Edit4->text(), QStringLiteral("4600000000001"));
  // Without this the next entry would be typed after the refused one and read "4600000000001SN-1".
  window_->Edit4->clear();
  typeInto(window_->Edit4, QStringLiteral("SN-1"));
  // The two refusals use different texts: the first names the goods with this main barcode, the
  // second the owner of the extra one.
  EXPECT_EQ(messages_, (QStringList{mess(12, 14) + QStringLiteral(" 42"), mess(12, 4) + QStringLiteral(" 7")}));
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TSHKOD")).toInt(), 5);

  // Nothing without a goods code.
  window_->Edit3->clear();
  window_->Edit4->clear();
  typeInto(window_->Edit4, QStringLiteral("NEW-2"));
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TSHKOD")).toInt(), 5);
  // A missing goods code is passed over silently; the two messages are still those of the refusals
  // above.
  EXPECT_EQ(messages_.size(), 2);
}

TEST_F(BarcodeWindow, DeleteAsksThenReportsTheCode) {
  window_->openFromMenu(7, {});
  // Row 2 is ABC, the third seeded row, and column 1 holds the barcode.
  window_->DBGrid1->setCurrentIndex(window_->DBGrid1->model()->index(2, 1));
  window_->MenuItem1->trigger();
  EXPECT_EQ(questions_, QStringList{mess(18, 2) + u'|' + mess(18, 1) + QStringLiteral("ABC")});
  EXPECT_EQ(messages_, QStringList{mess(18, 3) + QStringLiteral("ABC")});
  EXPECT_TRUE(ownerOf(QStringLiteral("ABC")).isEmpty());
  EXPECT_EQ(window_->rows().size(), 3u);
}

// One rights level with what it has to allow. The two flags are separate because a level can lose
// the changing commands and still keep the binary unload.
struct RightsCase {
  int rights;
  bool enabled;
  bool mayUnload;  // the binary unload changes nothing and stays from rights 4 up
};
void PrintTo(const RightsCase& c, std::ostream* os) { *os << "rights " << c.rights; }

class BarcodeWindowRights : public BarcodeWindow, public testing::WithParamInterface<RightsCase> {};

TEST_P(BarcodeWindowRights, GateTheChangingCommands) {
  window_->openFromMenu(GetParam().rights, {});
  for (QAction* item : {window_->MenuItem1, window_->MenuItem3, window_->MenuItem4})
    EXPECT_EQ(item->isEnabled(), GetParam().enabled) << item->text().toStdString();
  EXPECT_EQ(window_->Edit4->isEnabled(), GetParam().enabled);
  // Applying the level again on an open window has to give the same answer for deleting and for
  // loading a dataset.
  window_->applyRights(GetParam().rights);
  for (QAction* item : {window_->MenuItem1, window_->MenuItem3})
    EXPECT_EQ(item->isEnabled(), GetParam().enabled) << item->text().toStdString();
  EXPECT_EQ(window_->MenuItem2->isEnabled(), GetParam().mayUnload);
}

// Levels 3 and 4 stand on either side of the lower bound. At 12 the changing commands are off
// again, but the unload stays.
INSTANTIATE_TEST_SUITE_P(BarcodeLevels, BarcodeWindowRights,
                         testing::Values(RightsCase{1, false, false}, RightsCase{3, false, false},
                                         RightsCase{4, true, true}, RightsCase{10, true, true},
                                         RightsCase{12, false, true}));

// An empty code means the search found nothing or did not run, so Edit3 is still blank.
struct SearchCase {
  const char* typed;
  const char* code;    // Edit3 afterwards
  const char* search;  // Edit2 afterwards
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.typed; }

class BarcodeWindowSearch : public BarcodeWindow, public testing::WithParamInterface<SearchCase> {};

TEST_P(BarcodeWindowSearch, EnterGoesToTheFirstBarcodeBeginningWithTheText) {
  window_->openFromMenu(7, {});
  typeInto(window_->Edit2, QString::fromUtf8(GetParam().typed));
  EXPECT_EQ(window_->Edit3->text(), QString::fromUtf8(GetParam().code));
  EXPECT_EQ(window_->Edit2->text(), QString::fromUtf8(GetParam().search));
  // Where a match is expected, the current cell must also be on a barcode beginning with the text
  // left in Edit2, which no longer has its "!".
  if (*GetParam().code) {
    EXPECT_TRUE(window_->DBGrid1->currentIndex().data().toString().startsWith(window_->Edit2->text()));
  }
}

// "SN-1-long" has nine characters, so the search does run, but the stored SN-1 is shorter than the
// text and cannot begin with it.
INSTANTIATE_TEST_SUITE_P(BarcodeTexts, BarcodeWindowSearch,
                         testing::Values(SearchCase{"!ABC", "5", "ABC"},              // a scanner's prefix
                                         SearchCase{"4601234", "42", "4601234"},      // longer than 6
                                         SearchCase{"ABC", "", "ABC"},                // 6 or fewer: nothing
                                         SearchCase{"!ZZZ", "", "ZZZ"},               // no such barcode
                                         SearchCase{"SN-1-long", "", "SN-1-long"}));  // no begins-with match

TEST_F(BarcodeWindow, TitlesSortByTheirOwnColumnAndTypeAheadFollowsTheColumn) {
  window_->openFromMenu(7, {});
  // The header's signal is emitted directly, so no click position is needed. Codes sort as text,
  // which puts 42 before 5.
  emit window_->DBGrid1->horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(listed(true),
            (QStringList{QStringLiteral("42"), QStringLiteral("42"), QStringLiteral("5"), QStringLiteral("7")}));
  emit window_->DBGrid1->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(listed(false), (QStringList{QStringLiteral("0001"), QStringLiteral("4601234567890"), QStringLiteral("ABC"),
                                        QStringLiteral("SN-1")}));

  // The column of the current cell decides what typing looks through; here it is the barcodes,
  // already sorted by the click before.
  window_->DBGrid1->setCurrentIndex(window_->DBGrid1->model()->index(0, 1));
  // The two keystrokes gather into one text in the session, shown as the window title. SN-1 sorts
  // last of the four, hence row 3, and whole rows are selected until Escape ends the type-ahead.
  QTest::keyClicks(window_->DBGrid1, QStringLiteral("SN"));
  EXPECT_EQ(services_.session.typeAheadText, QStringLiteral("SN"));
  EXPECT_EQ(window_->DBGrid1->currentIndex().row(), 3);
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("SN"));
  EXPECT_EQ(window_->DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
  QTest::keyClick(window_->DBGrid1, Qt::Key_Escape);
  EXPECT_TRUE(services_.session.typeAheadText.isEmpty());
  EXPECT_TRUE(window_->windowTitle().isEmpty());
  EXPECT_EQ(window_->DBGrid1->selectionBehavior(), QAbstractItemView::SelectItems);

  // An empty list keeps its statement.
  window_->Edit2->setText(QStringLiteral("none"));
  window_->SpeedButton4->click();
  ASSERT_TRUE(window_->rows().empty());
  // Sorting has to keep the filter that found nothing; falling back to the full list would bring
  // the four rows back.
  emit window_->DBGrid1->horizontalHeader()->sectionClicked(0);
  EXPECT_TRUE(window_->rows().empty());
}

TEST_F(BarcodeWindow, GoodsCardOpeningListsOnlyThatCodeAndBindsToIt) {
  window_->showForGoods(QStringLiteral(" 42 "), {300, 40});
  // The goods card opening uses the point as given, without the 50 that the menu opening adds.
  EXPECT_EQ(window_->pos(), QPoint(300, 40));
  EXPECT_EQ(window_->Edit3->text(), QStringLiteral("42"));
  EXPECT_EQ(listed(true), (QStringList{QStringLiteral("42"), QStringLiteral("42")}));
  // Narrowing to the goods code does not count as a filter, so the first click on SpeedButton5
  // below switches the filter on, not off.
  EXPECT_FALSE(window_->filtered());
  EXPECT_EQ(window_->focusWidget(), window_->Edit4);

  typeInto(window_->Edit4, QStringLiteral("SIZE-44"));
  EXPECT_EQ(ownerOf(QStringLiteral("SIZE-44")), QStringLiteral("42"));
  EXPECT_EQ(listed(true).size(), 3);

  // With the switch still at 0 the code filter narrows to the same code.
  window_->SpeedButton5->click();
  EXPECT_TRUE(window_->filtered());
  EXPECT_EQ(listed(true).size(), 3);
  window_->SpeedButton5->click();
  // Switching the filter off shows the whole table, four seeded rows and SIZE-44, and does not
  // return to the goods card's own narrowing.
  EXPECT_EQ(listed(true).size(), 5);
}

// A pasted code with a tab or a line break inside bound as it was; now the
// fields are refused with the field named, and nothing is bound or filtered.
TEST_F(BarcodeWindow, PastedControlCharactersAreRefusedInEveryField) {
  window_->showForGoods(QStringLiteral("42"), {});
  const int before = db().scalar(QStringLiteral("select count(*) from TSHKOD")).toInt();
  QApplication::clipboard()->setText(QStringLiteral("4601\t234"));
  // Pasting shows that the field itself lets the tab in; the refusal comes only with Return.
  window_->Edit4->paste();
  ASSERT_EQ(window_->Edit4->text(), QStringLiteral("4601\t234"));
  QTest::keyClick(window_->Edit4, Qt::Key_Return);
  // The goods code passed in directly goes through the same check, and the message names that
  // field.
  EXPECT_FALSE(window_->addshkod(QStringLiteral("4\n2"), QStringLiteral("X-1")));
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("табуляция"))) << messages_[0].toStdString();
  EXPECT_TRUE(messages_[1].contains(QStringLiteral("«Код товара»"))) << messages_[1].toStdString();
  EXPECT_EQ(window_->Edit4->text(), QStringLiteral("4601\t234"));  // left for the operator to mend
  EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from TSHKOD")).toInt(), before);

  // A scanner's end of line is trimmed off, not refused.
  window_->Edit4->setText(QStringLiteral("4601234\r"));
  QTest::keyClick(window_->Edit4, Qt::Key_Return);
  EXPECT_EQ(ownerOf(QStringLiteral("4601234")), QStringLiteral("42"));

  messages_.clear();
  window_->Edit2->setText(QStringLiteral("ABC\nDEF"));
  window_->SpeedButton4->click();
  // A refused text leaves the filter off, so the list is not narrowed by a value that was turned
  // down.
  EXPECT_FALSE(window_->filtered());
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("перевод строки")));
}

TEST_F(BarcodeWindow, HiddenWindowBindsWithoutReadingTheListUntilItShows) {
  // This opening reads the four seeded rows, which the window still holds unchanged after it is
  // closed.
  window_->openFromMenu(7, {});
  window_->close();

  // The size window binds its codes one after another while this one is hidden.
  EXPECT_TRUE(window_->addshkod(QStringLiteral("42"), QStringLiteral("SIZE-1")));
  EXPECT_TRUE(window_->addshkod(QStringLiteral("42"), QStringLiteral("SIZE-2")));
  // The check for an existing owner runs while hidden as well, and the refusal is still reported.
  EXPECT_FALSE(window_->addshkod(QStringLiteral("42"), QStringLiteral("SN-1")));
  EXPECT_EQ(messages_, QStringList{mess(12, 4) + QStringLiteral(" 7")});
  EXPECT_EQ(ownerOf(QStringLiteral("SIZE-2")), QStringLiteral("42"));
  EXPECT_EQ(window_->rows().size(), 4u) << "the hidden list is not read for every code";

  // Any showing lists them, also one that does not go through an opening.
  window_->show();
  // Four seeded rows with SIZE-1 and SIZE-2; the refused SN-1 adds nothing.
  EXPECT_EQ(window_->rows().size(), 6u);
  window_->close();
  EXPECT_TRUE(window_->addshkod(QStringLiteral("42"), QStringLiteral("SIZE-3")));
  window_->openFromMenu(7, {});
  EXPECT_EQ(window_->rows().size(), 7u);

  // A shown window lists each new code at once.
  EXPECT_TRUE(window_->addshkod(QStringLiteral("42"), QStringLiteral("SIZE-4")));
  EXPECT_EQ(window_->rows().size(), 8u);
}

TEST_F(BarcodeWindow, FileCommandsAskForAFileAndDoNothingWhenCancelled) {
  window_->openFromMenu(7, {});
  // chosen_ is still empty, so both commands stop after asking, and only the names they offered
  // are recorded.
  window_->MenuItem6->trigger();
  window_->MenuItem2->trigger();
  EXPECT_EQ(files_, (QStringList{QStringLiteral("save csv_shkod.csv"), QStringLiteral("save bin_shkod.spp")}));
  EXPECT_TRUE(messages_.isEmpty());

  chosen_ = database_.folder() + QStringLiteral("list.csv");
  window_->MenuItem6->trigger();
  EXPECT_EQ(messages_, QStringList{QStringLiteral("Выгружено в ") + chosen_});
  QFile file(chosen_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  // Lines follow the goods code as text, 42 before 5, and the two barcodes of goods 42 share one
  // line.
  EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("42;4601234567890;0001;\n5;ABC;\n7;SN-1;\n"));

  // The data set of a filtered list comes back with new keys.
  chosen_ = database_.folder() + QStringLiteral("bin.spp");
  // The filter leaves just ABC listed, and the unload that follows writes the listed rows, not the
  // whole table.
  window_->Edit3->setText(QStringLiteral("5"));
  window_->SpeedButton5->click();
  window_->MenuItem2->trigger();
  // Removed so that the load has something to add; with ABC still stored its only row would be
  // skipped.
  db().exec(QStringLiteral("delete from TSHKOD where FKOD='5'"));
  db().commit();
  window_->MenuItem3->trigger();
  EXPECT_EQ(questions_.last(), mess(18, 5) + u'|' + mess(18, 4));
  EXPECT_EQ(ownerOf(QStringLiteral("ABC")), QStringLiteral("5"));
  // The filter on goods 5 outlasts the load, so the refreshed list holds just the restored barcode
  // and not the other three.
  EXPECT_EQ(listed(false), QStringList{QStringLiteral("ABC")});
}

}  // namespace
