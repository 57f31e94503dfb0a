// The cash-desk shift on a small day of cash rows: the nine figures, the Z mark, the purge of unposted sales, the Z
// file and the opening of the register's shift for each family.
#include "fiscal/cash_shift.h"
#include "admin/desk_names.h"
#include "fiscal/shift_opening.h"
#include "fiscal_fixture.h"
#include "support/cash_rows.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using fiscal::CashDirection;
using fiscal::Currency;
using fiscaltest::FiscalFixture;

const QDate kDay(2026, 12, 10);

int writeCash(shell::Db& db, CashDirection direction, int amount, bool card, const QDate& date = kDay,
              const QString& author = QStringLiteral("ivan")) {
  fiscal::CashDocument document = testsupport::cashDocument(direction, Currency::fromInt(amount), date);
  document.author = author;
  document.card = card;
  return fiscal::writeCashDocument(db, document).orderKey;
}

// A card sale of 100, a cash sale of 50, a cash outflow of 30 and a card
// outflow of 20; beside them a receipt of another day and one already closed.
void smallDay(shell::Db& db) {
  writeCash(db, CashDirection::Receipt, 100, true);
  writeCash(db, CashDirection::Receipt, 50, false);
  writeCash(db, CashDirection::Outflow, 30, false);
  writeCash(db, CashDirection::Outflow, 20, true);
  writeCash(db, CashDirection::Receipt, 999, false, kDay.addDays(1));
  const int closed = writeCash(db, CashDirection::Receipt, 77, false);
  db.exec(QStringLiteral("update TKASSAP set FZ=1 where FID=?"), {closed});
}

TEST(CashShift, NineFiguresOfADayCountOnlyItsOpenRows) {
  FiscalFixture f;
  smallDay(f.database.db());
  const QStringList lines = fiscal::shiftFigureLines(fiscal::shiftFigures(f.database.db(), kDay), f.services.messages);
  EXPECT_EQ(lines, QStringList({"Операций расхода:2", "Расход, всего :50", "Приход, всего:150", "Выручка:100",
                                "В том числе ПРИХОД безналично: 100", "В том числе РАСХОД безналично: 20",
                                "Выручка безналично:80", "Расход налично:30", "Выручка налично:20"}))
      << text(lines.join(u'|'));

  // A day without rows still gives all nine lines, with zeros.
  const QStringList empty =
      fiscal::shiftFigureLines(fiscal::shiftFigures(f.database.db(), kDay.addDays(-5)), f.services.messages);
  ASSERT_EQ(empty.size(), 9);
  EXPECT_EQ(empty[0], QStringLiteral("Операций расхода:0"));
  EXPECT_EQ(empty[1], QStringLiteral("Расход, всего :0"));
  EXPECT_EQ(empty[8], QStringLiteral("Выручка налично:0"));
}

TEST(CashShift, MainBuyerRestrictsTheFiguresToItsRows) {
  FiscalFixture f;
  shell::Db& db = f.database.db();
  smallDay(db);
  db.exec(QStringLiteral("update TKASSAP set FPOST='Главный' where FSUMDOC=50"));
  const fiscal::ShiftFigures figures = fiscal::shiftFigures(db, kDay, QStringLiteral("Главный"));
  EXPECT_EQ(figures.receipt, Currency::fromInt(50));
  EXPECT_EQ(figures.outflowCount, 0);
}

TEST(CashShift, ZMarkClosesTheCountedRowsOfTheDateOnly) {
  FiscalFixture f;
  shell::Db& db = f.database.db();
  smallDay(db);
  const fiscal::ShiftFigures counted = fiscal::shiftFigures(db, kDay);
  // Written while the operator confirms: not in the figures, so not closed.
  writeCash(db, CashDirection::Receipt, 5, false);
  fiscal::markShiftClosed(db, kDay, counted);

  const fiscal::ShiftFigures after = fiscal::shiftFigures(db, kDay);
  EXPECT_EQ(after.receipt, Currency::fromInt(5));
  EXPECT_EQ(after.outflowCount, 0);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAP where FDATE=? and FZ=1"), {kDay}).toInt(), 3);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAR where FZ=1")).toInt(), 2);
  EXPECT_EQ(db.scalar(QStringLiteral("select coalesce(FZ,0) from TKASSAP where FDATE=?"), {kDay.addDays(1)}).toInt(),
            0);
}

// On a file one desk works: its orders name it, yet every order of the day
// counts whatever desk it names (none included), and its Z closes them all.
TEST(CashShift, OnAFileEveryOrderCountsWhateverItsDesk) {
  FiscalFixture f;
  shell::Db& db = f.database.db();
  admin::nameDesk(db, QStringLiteral("kassa-1/1"), QStringLiteral("kassa-1/1"));
  smallDay(db);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAP where FDESK = 'kassa-1/1'")).toInt(), 4);
  db.exec(QStringLiteral("update TKASSAP set FDESK = 'kassa-2/2' where FSUMDOC = 50"));
  db.exec(QStringLiteral("update TKASSAR set FDESK = null where FSUMDOC = 30"));
  EXPECT_FALSE(fiscal::shiftDesk(db).has_value());
  const fiscal::ShiftFigures counted = fiscal::shiftFigures(db, kDay);
  EXPECT_EQ(counted.receipt, Currency::fromInt(150));
  EXPECT_EQ(counted.outflow, Currency::fromInt(50));
  fiscal::markShiftClosed(db, kDay, counted);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAP where FDATE = ? and coalesce(FZ, 0) <> 1"), {kDay})
                .toInt(),
            0);
  EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from TKASSAR where coalesce(FZ, 0) <> 1")).toInt(), 0);
}

TEST(CashShift, PurgeDeletesUnpostedSalesAndKeepsPostedAndDeferredOnes) {
  FiscalFixture f;
  shell::Db& db = f.database.db();
  // Journal FREG1 and FUD of the sales 101 to 104: unposted, posted, deferred, unposted but deleted.
  const struct {
    int key;
    int reg1;
    int ud;
  } sales[] = {{101, 0, 0}, {102, 1, 0}, {103, 2, 0}, {104, 0, 1}};
  for (const auto& sale : sales) {
    const QString number = QString::number(sale.key);
    db.exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FDATE, FUD) values (?, ?, ?, 0)"),
            {sale.key, number, kDay});
    db.exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FSKIDKAD) values (?, ?, 1)"), {sale.key, number});
    db.exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FDATE, FREG1, FUD) values (?, ?, ?, ?, ?)"),
            {sale.key, number, kDay, sale.reg1, sale.ud});
  }
  EXPECT_EQ(fiscal::purgeUnpostedSales(db), 1);
  auto value = [&db](const char* sql, int key) { return db.scalar(QString::fromUtf8(sql), {key}).toInt(); };
  const struct {
    int key;
    int headerUd;
    int lines;
    int journalUd;
  } expected[] = {{101, 1, 0, 1}, {102, 0, 1, 0}, {103, 0, 1, 0}, {104, 0, 1, 1}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.key);
    EXPECT_EQ(value("select FUD from TDRASCHOD where FID=?", e.key), e.headerUd);
    EXPECT_EQ(value("select count(*) from TDDRASCHOD where FNUMDOC=?", e.key), e.lines);
    EXPECT_EQ(value("select FUD from TJRASCHOD where FID=?", e.key), e.journalUd);
  }
  EXPECT_EQ(db.openPostingUnits(), 0);
}

// The questions of a Z, answered as given and recorded.
struct Answers {
  Answers(bool goOnWithoutPrinted, bool closeOtherDates) : printed(goOnWithoutPrinted), otherDates(closeOtherDates) {}

  bool printed;       // go on without the printed, unposted sales
  bool otherDates;    // close the other dates' orders with this shift
  QStringList asked;  // "yes" or "no" question, then its text

  fiscal::ZQuestions questions() {
    fiscal::ZQuestions q;
    q.caption = QStringLiteral("Закрытие смены");
    q.ask = [this](const QString&, const QString& text) {
      asked << QStringLiteral("yes") << text;
      return otherDates;
    };
    q.askDefaultNo = [this](const QString&, const QString& text) {
      asked << QStringLiteral("no") << text;
      return printed;
    };
    return q;
  }
};

// A sale saved and unposted (FREG1 0): header, `lines` lines and its journal
// row, which keeps the register's receipt number when given.
void saveSale(shell::Db& db, int key, int lines, int sum, const QString& receipt = {}) {
  const QString number = QString::number(key);
  db.exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FDATE, FUD) values (?, ?, ?, 0)"), {key, number, kDay});
  for (int line = 1; line <= lines; ++line)
    db.exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FKOL) values (?, ?, 1)"), {key * 10 + line, number});
  db.exec(QStringLiteral("insert into TJRASCHOD (FID, FNUMDOC, FDATE, FREG1, FUD, FSUMR, FNUMFR) "
                         "values (?, ?, ?, 0, 0, ?, ?)"),
          {key, number, kDay, sum, receipt.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(receipt)});
}

// FUD of the journal row and of the header, and the number of lines.
std::string saleState(shell::Db& db, int key) {
  return (db.scalar(QStringLiteral("select FUD from TJRASCHOD where FID=?"), {key}).toString() + u'/' +
          db.scalar(QStringLiteral("select FUD from TDRASCHOD where FID=?"), {key}).toString() + u'/' +
          db.scalar(QStringLiteral("select count(*) from TDDRASCHOD where FNUMDOC=?"), {QString::number(key)})
              .toString())
      .toStdString();
}

// A sale whose receipt the register printed while its posting never
// committed is posted from the journal, never purged: the Z names it and asks
// (default "no"); "no" stops the Z with nothing changed, "yes" purges the
// other unposted sales and keeps it.
TEST(CashShift, AZKeepsASaleWhoseReceiptIsPrintedAndPurgesTheOthers) {
  FiscalFixture f;
  shell::Db& db = f.database.db();
  saveSale(db, 101, 2, 315);                           // unposted
  saveSale(db, 102, 3, 1490, QStringLiteral("  42"));  // its receipt printed
  saveSale(db, 103, 1, 20, QStringLiteral("   "));     // a blank receipt number: none printed
  fiscal::ZStartOptions options;
  options.purgeUnposted = true;

  Answers stop(false, false);
  const fiscal::ZStart stopped = fiscal::startZ(db, kDay, options, stop.questions());
  EXPECT_EQ(stopped.outcome, fiscal::ZStart::Outcome::Stopped);
  ASSERT_EQ(stop.asked.size(), 2) << text(stop.asked.join(u'|'));
  EXPECT_EQ(stop.asked[0], QStringLiteral("no"));
  for (const char* word : {"№ 102", "чек ККМ 42", "сумма 1490", "Проведите"})
    EXPECT_TRUE(stop.asked[1].contains(QString::fromUtf8(word))) << word << '\n' << text(stop.asked[1]);
  EXPECT_FALSE(stop.asked[1].contains(QStringLiteral("№ 101")));
  EXPECT_EQ(saleState(db, 101), "0/0/2");
  EXPECT_EQ(saleState(db, 102), "0/0/3");
  EXPECT_EQ(saleState(db, 103), "0/0/1");

  Answers goOn(true, false);
  const fiscal::ZStart start = fiscal::startZ(db, kDay, options, goOn.questions());
  EXPECT_EQ(start.outcome, fiscal::ZStart::Outcome::GoOn);
  EXPECT_EQ(start.purged, 2);
  EXPECT_EQ(saleState(db, 101), "1/1/0");
  EXPECT_EQ(saleState(db, 102), "0/0/3");
  EXPECT_EQ(saleState(db, 103), "1/1/0");
  ASSERT_EQ(start.notes().size(), 1);
  EXPECT_TRUE(start.notes()[0].contains(QStringLiteral("№ 102"))) << text(start.notes()[0]);
  EXPECT_EQ(db.openPostingUnits(), 0);

  // The purge alone keeps it too.
  EXPECT_EQ(fiscal::purgeUnpostedSales(db), 0);
  EXPECT_EQ(saleState(db, 102), "0/0/3");
}

// A shift across midnight: the Z of a date names the open orders of the
// other dates per date and offers to close them with it. "Yes": they are
// counted in its figures and closed by its mark; "no": they stay open.
// An order written after the question is not taken in.
class ZAcrossMidnight : public testing::TestWithParam<bool> {};

TEST_P(ZAcrossMidnight, OtherDatesOrdersAreNamedAndClosedOnlyWhenTheCashierSays) {
  const bool yes = GetParam();
  FiscalFixture f;
  shell::Db& db = f.database.db();
  const QDate yesterday = kDay.addDays(-1);
  writeCash(db, CashDirection::Receipt, 300, false, yesterday);
  writeCash(db, CashDirection::Receipt, 170, true, yesterday);
  writeCash(db, CashDirection::Outflow, 40, false, yesterday);
  writeCash(db, CashDirection::Receipt, 1000, false);
  const int closedBefore = writeCash(db, CashDirection::Receipt, 5, false, yesterday.addDays(-3));
  db.exec(QStringLiteral("update TKASSAP set FZ=1 where FID=?"), {closedBefore});

  Answers answers(false, yes);
  const fiscal::ZStart start = fiscal::startZ(db, kDay, {}, answers.questions());
  ASSERT_EQ(start.outcome, fiscal::ZStart::Outcome::GoOn);
  ASSERT_EQ(answers.asked.size(), 2) << text(answers.asked.join(u'|'));
  EXPECT_EQ(answers.asked[0], QStringLiteral("yes"));
  const QString named =
      yesterday.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(": приход 2 шт. на 470, расход 1 шт. на 40");
  EXPECT_TRUE(answers.asked[1].contains(named)) << text(answers.asked[1]);
  EXPECT_EQ(answers.asked[1].count(QStringLiteral(" шт. на ")), 2) << text(answers.asked[1]);
  const QStringList notes = start.notes();
  ASSERT_EQ(notes.size(), 1);
  EXPECT_TRUE(notes[0].contains(named)) << text(notes[0]);
  EXPECT_EQ(notes[0].contains(QStringLiteral("не вошли")), !yes) << text(notes[0]);

  // Written while the cashier answers.
  writeCash(db, CashDirection::Receipt, 7, false, yesterday);
  const fiscal::ShiftFigures counted = fiscal::shiftFigures(db, kDay, std::nullopt, start.taken());
  EXPECT_EQ(counted.receipt, Currency::fromInt(yes ? 1470 : 1000));
  EXPECT_EQ(counted.receiptCard, Currency::fromInt(yes ? 170 : 0));
  EXPECT_EQ(counted.outflow, Currency::fromInt(yes ? 40 : 0));
  EXPECT_TRUE(fiscal::zReportLogLine(QStringLiteral("ivan"), QDateTime(kDay, QTime(0, 7)), counted, f.services.messages)
                  .endsWith(yes ? QStringLiteral(" 1260") : QStringLiteral(" 1000")));
  fiscal::markShiftClosed(db, kDay, counted);

  const auto open = [&db](const char* table, const QDate& date) {
    return db
        .scalar(QStringLiteral("select count(*) from %1 where FDATE=? and coalesce(FZ,0)<>1").arg(QLatin1String(table)),
                {date})
        .toInt();
  };
  EXPECT_EQ(open("TKASSAP", kDay), 0);
  EXPECT_EQ(open("TKASSAP", yesterday), yes ? 1 : 3);  // the one written after the question stays open
  EXPECT_EQ(open("TKASSAR", yesterday), yes ? 0 : 1);
  EXPECT_EQ(fiscal::shiftFigures(db, yesterday).receipt, Currency::fromInt(yes ? 7 : 477));
}

INSTANTIATE_TEST_SUITE_P(Answers, ZAcrossMidnight, testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Yes" : "No"); });

TEST(CashShift, DiscountSumOfThePeriodOrEmpty) {
  FiscalFixture f;
  shell::Db& db = f.database.db();
  db.exec(QStringLiteral("insert into TDRASCHOD (FID, FNUMDOC, FDATE, FUD) values (7, '7', ?, 0)"), {kDay});
  db.exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FSKIDKAD) values (1, '7', 12)"));
  db.exec(QStringLiteral("insert into TDDRASCHOD (FID, FNUMDOC, FSKIDKAD) values (2, '7', 3)"));
  EXPECT_EQ(fiscal::discountSum(db, kDay, kDay), QStringLiteral("15"));
  EXPECT_EQ(fiscal::discountSum(db, kDay.addDays(1), kDay.addDays(2)), QString());
}

TEST(CashShift, PeriodListSumsPerDateAndUserAndFiltersByCashier) {
  FiscalFixture f;
  shell::Db& db = f.database.db();
  writeCash(db, CashDirection::Receipt, 10, false, kDay, QStringLiteral("ivan"));
  writeCash(db, CashDirection::Receipt, 15, true, kDay, QStringLiteral("ivan"));
  writeCash(db, CashDirection::Receipt, 7, false, kDay, QStringLiteral("olga"));
  writeCash(db, CashDirection::Outflow, 3, false, kDay, QStringLiteral("ivan"));
  const auto all = fiscal::periodList(db, CashDirection::Receipt, kDay, kDay);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].author, QStringLiteral("ivan"));
  EXPECT_EQ(all[0].sum, Currency::fromInt(25));
  // The log-in list's entry holds the user name followed by "-" and the role.
  const auto olga = fiscal::periodList(db, CashDirection::Receipt, kDay, kDay, QStringLiteral("olga"));
  ASSERT_EQ(olga.size(), 1u);
  EXPECT_EQ(olga[0].sum, Currency::fromInt(7));
  const auto out = fiscal::periodList(db, CashDirection::Outflow, kDay, kDay);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].sum, Currency::fromInt(3));
}

TEST(CashShift, ZFileNameRuleAndNoOverwrite) {
  EXPECT_EQ(fiscal::zReportFileName(QDateTime(QDate(2026, 12, 10), QTime(21, 5, 7)), QDate(2026, 12, 10)),
            QStringLiteral("10_12_2026_21_05_07_за_10_12_2026_Z_отчет.txt"));
  EXPECT_EQ(fiscal::zReportFileName(QDateTime(QDate(2027, 1, 2), QTime(0, 0, 9)), QDate(2026, 12, 31)),
            QStringLiteral("02_01_2027_00_00_09_за_31_12_2026_Z_отчет.txt"));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("z.txt"));
  EXPECT_EQ(fiscal::writeZReportFile(path, {QStringLiteral("Выручка:100"), QStringLiteral("Смена закрыта!")}),
            fiscal::ZFileResult::Written);
  const QByteArray expected = QStringLiteral("Выручка:100\r\nСмена закрыта!\r\n\f\r\n").toUtf8();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), expected);
  file.close();

  EXPECT_EQ(fiscal::writeZReportFile(path, {QStringLiteral("другое")}), fiscal::ZFileResult::Exists);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), expected);

  QString error;
  EXPECT_EQ(fiscal::writeZReportFile(dir.filePath(QStringLiteral("no/such/folder/z.txt")), {}, &error),
            fiscal::ZFileResult::Failed);
  EXPECT_FALSE(error.isEmpty());
}

struct OpeningCase {
  const char* name;
  int frType;
  bool atol10;
  const char* unit;
  const char* said;
  bool timerStarted;
};

class ShiftOpening : public testing::TestWithParam<OpeningCase> {};

TEST_P(ShiftOpening, OpensTheRegistersShiftAndSaysSo) {
  const OpeningCase& c = GetParam();
  FiscalFixture f;
  f.useRegister(c.frType, c.atol10, false);
  int timerStarts = 0;
  f.context.hooks.startPrintTimer = [&] { ++timerStarts; };
  QStringList informed;
  f.context.hooks.inform = [&](const QString& text) { informed << text; };
  f.services.session.cashierFullName = QStringLiteral("Иванова А.П. ");

  const fiscal::ShiftOpening opening = fiscal::openFiscalShift(f.context);
  EXPECT_TRUE(opening.hideOpenButton);
  EXPECT_EQ(opening.showZButton, c.frType == 1);
  EXPECT_TRUE(f.services.session.smena_open);
  EXPECT_TRUE(f.registerState(QString::fromLatin1(c.unit)).shiftOpen);
  const QString paper = f.paper(QString::fromLatin1(c.unit));
  EXPECT_TRUE(paper.contains(u"ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"));
  // The second family's opening paper names the cashier who opened it.
  if (c.frType == 1) {
    const QRegularExpression cashierLine(QStringLiteral("^КАССИР +Иванова А.П.$"), QRegularExpression::MultilineOption);
    EXPECT_TRUE(cashierLine.match(paper).hasMatch()) << text(paper);
  }
  // A shift opened as it should be asks nothing of the seller: an information, no warning.
  const QStringList said = c.said ? QStringList{QString::fromUtf8(c.said)} : QStringList{};
  EXPECT_EQ(informed, said) << text(informed.join(u'|'));
  EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
  EXPECT_EQ(timerStarts, c.timerStarted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Families, ShiftOpening,
                         testing::Values(OpeningCase{"first", 0, false, "register1",
                                                     "Смена открыта, статус ККМ = 2: смена на ККМ открыта, можно "
                                                     "пробивать чеки.",
                                                     false},
                                         OpeningCase{"second_older", 1, false, "register2", nullptr, true},
                                         OpeningCase{"second_newer", 1, true, "register2", "Сессия открыта", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shift past its 24 hours is open but takes no receipt: the seller must act, a warning.
TEST(ShiftOpeningFault, AShiftPastItsDayIsAWarningNotAnInformation) {
  FiscalFixture f;
  f.useRegister(0, false, false);
  f.openShift(0);
  f.script(QStringLiteral("shift expire"));
  QStringList informed;
  f.context.hooks.inform = [&](const QString& text) { informed << text; };
  const fiscal::ShiftOpening opening = fiscal::openFiscalShift(f.context);
  EXPECT_TRUE(opening.hideOpenButton);
  EXPECT_TRUE(informed.isEmpty()) << text(informed.join(u'|'));
  ASSERT_EQ(f.said.size(), 1) << text(f.said.join(u'|'));
  EXPECT_TRUE(f.said[0].startsWith(QStringLiteral("Смена открыта, статус ККМ = 3: "))) << text(f.said[0]);
}

TEST(ShiftOpeningFault, OlderDriverRefusingTheCashierOpensNothingAndSaysSo) {
  FiscalFixture f;
  f.useRegister(1, false, false);
  f.services.settingsWindow.E_pass_kas = QStringLiteral("77");  // no cashier of the register
  int timerStarts = 0;
  f.context.hooks.startPrintTimer = [&] { ++timerStarts; };
  const fiscal::ShiftOpening opening = fiscal::openFiscalShift(f.context);
  EXPECT_FALSE(opening.hideOpenButton);
  EXPECT_FALSE(f.services.session.smena_open);
  EXPECT_FALSE(f.registerState(QStringLiteral("register2")).shiftOpen);
  EXPECT_EQ(timerStarts, 0);
  EXPECT_EQ(f.said, QStringList{QStringLiteral("Сбой при открытии смены")});
}

}  // namespace
