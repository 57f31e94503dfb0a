// Fault drills of posting a sale: the register failing at each call of the receipt, the database refusing the
// commit, and a full disk under the Z report's file.
#include "posting_fixture.h"

#include "fiscal/cash_shift.h"
#include "fiscal/pending_receipt.h"
#include "fiscal/register_emulation.h"
#include "sale/interrupted_posting.h"
#include "sale/sale_saving.h"

#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

namespace saletest {
namespace {

using sale::PostingStatus;
using shell::Currency;

const QString kNotPosted = QStringLiteral("Не проведено ошибка - ");
const QString kReceiptHeading = QStringLiteral("КАССОВЫЙ ЧЕК");

class PostingDrill : public PostingFixture {
 protected:
  // Tea 2 x 50 and coffee 1 x 250: 350 to pay.
  void twoLines() {
    oneLine();
    addLine(QStringLiteral("6"), QStringLiteral("Кофе"), QStringLiteral("1"), QStringLiteral("250"),
            QStringLiteral("150"));
    recalculateAll();
  }
  static QString unit(bool newer) { return newer ? QStringLiteral("register2") : QStringLiteral("register1"); }
  fiscal::RegisterState registerState(bool newer) { return fiscal::RegisterEmulation(devices, unit(newer)).state(); }
  QString paper(bool newer) {
    QFile file(devices.filePath(unit(newer) + QStringLiteral(".paper.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  QString printedNumber(const QString& number) {
    return text(QStringLiteral("select FNUMFR from TJRASCHOD where FNUMDOC = ?"), {number});
  }

  // The saved sale unposted, and nothing of its posting anywhere: no ledger
  // rows, the kept balances as they were, the opening cash row alone.
  void expectSavedUnposted(const QString& number) {
    EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FNUMDOC = ? and FUD = 0"), {number}), 1);
    EXPECT_EQ(journal(QStringLiteral("FREG1"), number), 0);
    EXPECT_TRUE(value(QStringLiteral("select FDOCKASS from TJRASCHOD where FNUMDOC = ?"), {number}).isNull());
    EXPECT_EQ(value(QStringLiteral("select FPORDER from TDRASCHOD where FNUMDOC = ?"), {number}).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 0);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK_LAST"), QStringLiteral("FITOGO <> 100")), 0);
    EXPECT_EQ(count(QStringLiteral("TKASSAP")), 1);
    EXPECT_EQ(count(QStringLiteral("TKASSAR")), 0);
    EXPECT_EQ(count(QStringLiteral("TKASSA")), 1);
    EXPECT_EQ(db().openPostingUnits(), 0);
  }

  // The cashier opens the sale from the journal and posts it again.
  sale::PostingResult postAgain(const QString& number) {
    said.clear();
    document.clearLines();
    document.e_numdoc = number;
    twoLines();
    return post();
  }

  // The posted sale's rows: two ledger rows, one cash order of 350.
  void expectPosted(const sale::PostingResult& posted) {
    ASSERT_EQ(posted.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
    EXPECT_EQ(journal(QStringLiteral("FREG1"), posted.last_posted_number), 1);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 2);
    EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FNUMDOC = ?"), {posted.last_posted_number}), 2);
    EXPECT_EQ(Currency::fromVariant(
                  value(QStringLiteral("select FSUMDOC from TKASSAP where FID = ?"), {posted.cash_order_id})),
              money("350"));
  }
};

// ------------------------------------------------------------ the register fails a call of the receipt

struct DeviceFailure {
  const char* name;
  bool newer;        // the second family's newer driver; else the first family in format 1.05
  const char* fail;  // the device script's line
  const char* told;  // what the receipt told before the posting's message; empty: nothing
  const char* reason;
};

void PrintTo(const DeviceFailure& c, std::ostream* out) { *out << c.name; }

class ReceiptCallFails : public PostingDrill, public testing::WithParamInterface<DeviceFailure> {};

TEST_P(ReceiptCallFails, TheSaleStaysUnpostedAndTheNextReceiptHoldsOnlyItsOwnLines) {
  const DeviceFailure& c = GetParam();
  useRegister(c.newer);
  script(QString::fromUtf8(c.fail));
  twoLines();

  const sale::PostingResult failed = post();
  EXPECT_EQ(failed.status, PostingStatus::Failed);
  EXPECT_EQ(failed.last_posted_number, QStringLiteral("error!!"));
  EXPECT_TRUE(failed.fiscalNumber.isEmpty());
  const QString number = document.documentNumber();
  QStringList expected;
  if (*c.told) expected << QString::fromUtf8(c.told);
  expected << kNotPosted + QString::fromUtf8(c.reason) + QStringLiteral("\nПродажа № ") + number +
                  QStringLiteral(
                      " сохранена в журнале как непроведённая; строки остались на экране, новое проведение (F5) "
                      "заменит эту запись.");
  EXPECT_EQ(said, expected);
  // The lines stay on the desk as typed, for the next press.
  EXPECT_EQ(document.rowCount(), 3);
  EXPECT_EQ(document.e_numdoc, number);

  expectSavedUnposted(number);
  EXPECT_EQ(printedNumber(number), QString());
  // Nothing printed, and no receipt left open to take the next sale's lines.
  const fiscal::RegisterState left = registerState(c.newer);
  EXPECT_FALSE(left.receiptOpen);
  EXPECT_TRUE(left.lines.empty());
  EXPECT_EQ(left.receiptNumber, 0);
  EXPECT_EQ(paper(c.newer).count(kReceiptHeading), 0);

  // The register works again; the same sale is posted and printed once.
  script(QString());
  const sale::PostingResult posted = postAgain(number);
  expectPosted(posted);
  EXPECT_EQ(receiptsPrinted(c.newer), 1);
  const QString printed = paper(c.newer);
  ASSERT_EQ(printed.count(kReceiptHeading), 1) << printed.toStdString();
  const QString receipt = printed.mid(printed.indexOf(kReceiptHeading));
  EXPECT_EQ(receipt.count(QStringLiteral("Чай чёрный")), 1) << receipt.toStdString();
  EXPECT_EQ(receipt.count(QStringLiteral("Кофе")), 1) << receipt.toStdString();
  const fiscal::RegisterState after = registerState(c.newer);
  EXPECT_FALSE(after.receiptOpen);
  EXPECT_EQ(after.salesCount, 1);
  EXPECT_EQ(after.grandTotal, money("350"));
}

const char kPrintFailed[] = "Ошибка печати чека ККМ";

INSTANTIATE_TEST_SUITE_P(
    EveryCall, ReceiptCallFails,
    testing::Values(
        // The first family: the link, the first item (which opens the receipt), the second, the close.
        DeviceFailure{"FirstConnect", false, "fail Connect", "", "Ошибка печати чека ККМ: Нет связи"},
        DeviceFailure{"FirstOpeningItem", false, "fail FNOperation 1 code 115", "",
                      "Ошибка печати чека ККМ: Команда не поддерживается в данном режиме"},
        DeviceFailure{"FirstSecondItem", false, "fail FNOperation 2 code 107", "",
                      "Ошибка печати чека ККМ: Нет чековой ленты"},
        DeviceFailure{"FirstClose", false, "fail FNCloseCheckEx code 88",
                      "Ошибка печати чека-88. Сбросьте состояние ККМ через тест-драйвер. ", kPrintFailed},
        // The newer driver: the link, the opening, each item, the total, the payment, the close.
        // The first "open" is the status query that notes the register's count before the receipt.
        DeviceFailure{"NewerOpen", true, "fail open 2", "Нет связи с ККТ", kPrintFailed},
        DeviceFailure{"NewerOpenReceipt", true, "fail openReceipt text Смена превысила 24 часа",
                      "Смена превысила 24 часа", kPrintFailed},
        DeviceFailure{"NewerFirstItem", true, "fail registration 1 text Неверная цена", "Неверная цена", kPrintFailed},
        DeviceFailure{"NewerSecondItem", true, "fail registration 2 text Нет бумаги", "Нет бумаги", kPrintFailed},
        DeviceFailure{"NewerTotal", true, "fail receiptTotal", "Нет связи с ККТ", kPrintFailed},
        DeviceFailure{"NewerPayment", true, "fail payment text Неверная сумма оплаты", "Неверная сумма оплаты",
                      kPrintFailed},
        DeviceFailure{"NewerClose", true, "fail closeReceipt text Ошибка ФН", "Ошибка ФН или неверный код маркировки",
                      kPrintFailed}),
    [](const testing::TestParamInfo<DeviceFailure>& info) { return std::string(info.param.name); });

// The older receipt format: its failure is told and the posting stands, but no receipt may stay open.
struct OlderFailure {
  const char* name;
  bool secondFamily;  // the second family's older driver; else the first family
  const char* fail;
};

void PrintTo(const OlderFailure& c, std::ostream* out) { *out << c.name; }

class OlderReceiptCallFails : public PostingDrill, public testing::WithParamInterface<OlderFailure> {
 protected:
  void useOlderRegister(bool secondFamily) {
    shell::Settings& s = services.settings;
    s.checkfr = true;
    s.checkformat = false;
    s.fr_type = secondFamily ? 1 : 0;
    s.atol_10 = false;
    services.session.smena_open = true;
    state.printfr_flag = true;
    if (secondFamily) {
      auto drv = devices.create(QStringLiteral("AddIn.FprnM45"));
      drv->set(QStringLiteral("DeviceEnabled"), 1);
      drv->set(QStringLiteral("Password"), 1);
      drv->set(QStringLiteral("Mode"), 1);
      drv->call(QStringLiteral("SetMode"));
      drv->call(QStringLiteral("OpenSession"));
    } else {
      useRegister(false);
      s.checkformat = false;
    }
  }
};

TEST_P(OlderReceiptCallFails, TellsAndLeavesNoReceiptOpenUnderTheNextSale) {
  const OlderFailure& c = GetParam();
  useOlderRegister(c.secondFamily);
  script(QString::fromUtf8(c.fail));
  twoLines();
  const sale::PostingResult first = post();
  EXPECT_EQ(first.status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_EQ(said, QStringList{QStringLiteral("Ошибка печати чека.")});
  const fiscal::RegisterState left = registerState(c.secondFamily);
  EXPECT_FALSE(left.receiptOpen);
  EXPECT_EQ(left.receiptNumber, 0);

  // The next sale prints one receipt with its own two lines.
  script(QString());
  said.clear();
  document.journalView = false;
  twoLines();
  ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
  const QString printed = paper(c.secondFamily);
  ASSERT_EQ(printed.count(kReceiptHeading), 1) << printed.toStdString();
  const QString receipt = printed.mid(printed.indexOf(kReceiptHeading));
  EXPECT_EQ(receipt.count(QStringLiteral("Чай чёрный")), 1) << receipt.toStdString();
  EXPECT_EQ(receipt.count(QStringLiteral("Кофе")), 1) << receipt.toStdString();
  const fiscal::RegisterState after = registerState(c.secondFamily);
  EXPECT_FALSE(after.receiptOpen);
  EXPECT_EQ(after.salesCount, 1);
  EXPECT_EQ(after.grandTotal, money("350"));
}

INSTANTIATE_TEST_SUITE_P(EveryCall, OlderReceiptCallFails,
                         testing::Values(OlderFailure{"FirstOpen", false, "fail OpenCheck"},
                                         OlderFailure{"FirstSecondItem", false, "fail Sale 2"},
                                         OlderFailure{"FirstClose", false, "fail CloseCheck code 88"},
                                         OlderFailure{"OlderDriverSecondItem", true, "fail Registration 2"},
                                         OlderFailure{"OlderDriverClose", true, "fail CloseCheck"}),
                         [](const testing::TestParamInfo<OlderFailure>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the register's count and the database agree

class UnwritablePaper : public PostingDrill, public testing::WithParamInterface<bool> {};

TEST_P(UnwritablePaper, CountsOnTheRegisterOnlyTheReceiptsOfPostedSales) {
  const bool newer = GetParam();
  useRegister(newer);
  const QString paperFile = devices.filePath(unit(newer) + QStringLiteral(".paper.txt"));
  twoLines();
  ASSERT_EQ(post().status, PostingStatus::Posted) << said.join(u'\n').toStdString();

  // Sales 2 and 3 meet a paper file that cannot be written (a folder in its
  // place), and are posted again from the journal once it can.
  for (int sale = 2; sale <= 3; ++sale) {
    said.clear();
    document.journalView = false;
    document.e_numdoc.clear();
    twoLines();
    ASSERT_TRUE(QFile::rename(paperFile, paperFile + QStringLiteral(".kept")));
    ASSERT_TRUE(QDir().mkpath(paperFile));
    const sale::PostingResult failed = post();
    EXPECT_EQ(failed.status, PostingStatus::Failed) << sale;
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().contains(paperFile)) << said.last().toStdString();
    ASSERT_TRUE(QDir(paperFile).removeRecursively());
    ASSERT_TRUE(QFile::rename(paperFile + QStringLiteral(".kept"), paperFile));
    ASSERT_EQ(postAgain(document.documentNumber()).status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  }

  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1 and FUD = 0")), 3);
  const fiscal::RegisterState after = registerState(newer);
  EXPECT_EQ(after.receiptNumber, 3);
  EXPECT_EQ(after.salesCount, 3);
  EXPECT_EQ(after.grandTotal, money("1050"));
  EXPECT_EQ(paper(newer).count(kReceiptHeading), 3);
}

INSTANTIATE_TEST_SUITE_P(BothFamilies, UnwritablePaper, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "NewerDriver" : "FirstFamily");
});

// The newer driver's close fails; the register tells by its document count whether it closed the receipt.
struct CloseCase {
  const char* name;
  bool shiftClosed;  // the receipt opens the shift first, a document of its own
  const char* fail;
  bool closed;  // the register closed the receipt before the failure
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseFails : public PostingDrill, public testing::WithParamInterface<CloseCase> {};

TEST_P(CloseFails, PostsWithTheReceiptTheRegisterCountedAndNeverPrintsASecond) {
  const CloseCase& c = GetParam();
  useRegister(true);
  if (c.shiftClosed) {
    auto drv = devices.create(QStringLiteral("AddIn.Fptr10"));
    drv->call(QStringLiteral("open"));
    drv->call(QStringLiteral("setParam"), {drv->get(QStringLiteral("LIBFPTR_PARAM_REPORT_TYPE")),
                                           drv->get(QStringLiteral("LIBFPTR_RT_CLOSE_SHIFT"))});
    ASSERT_EQ(drv->call(QStringLiteral("report")).toInt(), 0);
  }
  script(QString::fromUtf8(c.fail));
  twoLines();

  const sale::PostingResult first = post();
  const QString number = document.documentNumber();
  EXPECT_FALSE(QFile::exists(fiscal::pendingReceiptPath(devices)));
  if (c.closed) {
    expectPosted(first);
    EXPECT_EQ(first.fiscalNumber, QStringLiteral("1"));
    EXPECT_EQ(printedNumber(number), QStringLiteral("1"));
    EXPECT_TRUE(
        said.contains(QStringLiteral("ККМ сообщила об ошибке, но чек закрыла: продажа проводится с этим чеком.")))
        << said.join(u'\n').toStdString();
  } else {
    EXPECT_EQ(first.status, PostingStatus::Failed);
    expectSavedUnposted(number);
    EXPECT_EQ(receiptsPrinted(true), 0);
    script(QString());
    expectPosted(postAgain(number));
  }
  EXPECT_EQ(receiptsPrinted(true), 1);
  EXPECT_EQ(paper(true).count(kReceiptHeading), 1);
  EXPECT_EQ(registerState(true).salesCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    NewerDriver, CloseFails,
    testing::Values(CloseCase{"AnswerLost", false, "fail closeReceipt after text Нет связи с ККТ", true},
                    CloseCase{"AnswerLostOnANewShift", true, "fail closeReceipt after", true},
                    CloseCase{"RefusedOnANewShift", true, "fail closeReceipt text Ошибка ФН", false}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the register's line breaks at the close

// The register closes the receipt but its answer is lost, and the line may
// stay down for the count asked right after. Whatever the family, the sale
// pressed until posted (a new start between, or not) has one receipt: the
// register's count settles it where it tells one, else the cashier, who
// reads the tape.
struct LineBreak {
  const char* name;
  bool newer;
  const char* script;
  bool startBetween;  // the program starts again after the first press
};

void PrintTo(const LineBreak& c, std::ostream* out) { *out << c.name; }

class LineBreaksAtTheClose : public PostingDrill, public testing::WithParamInterface<LineBreak> {};

TEST_P(LineBreaksAtTheClose, OneReceiptForTheSalePressedUntilPosted) {
  const LineBreak& c = GetParam();
  useRegister(c.newer);
  context.ask = [this, &c](const QString& question) {
    asked << question;
    if (question.contains(QStringLiteral("есть на ленте?"))) return paper(c.newer).count(kReceiptHeading) > 0;
    return true;  // none on the tape: a new one prints
  };
  script(QString::fromUtf8(c.script));
  twoLines();
  sale::PostingResult result = post();
  for (int press = 2; press <= 4 && result.status != PostingStatus::Posted; ++press) {
    const QString number = document.documentNumber();
    if (c.startBetween && press == 2) {
      // The start has nobody to ask yet: the sale waits for its next press.
      const sale::SaleContext starting{services, [this](const QString& text) { said << text; }, {}};
      sale::recoverInterruptedPosting(starting, fiscalContext);
    }
    result = postAgain(number);
  }
  expectPosted(result);
  EXPECT_EQ(receiptsPrinted(c.newer), 1) << said.join(u'\n').toStdString();
  EXPECT_EQ(paper(c.newer).count(kReceiptHeading), 1);
  EXPECT_FALSE(printedNumber(result.last_posted_number).isEmpty());
  EXPECT_FALSE(QFile::exists(fiscal::pendingReceiptPath(devices)));
}

INSTANTIATE_TEST_SUITE_P(
    Families, LineBreaksAtTheClose,
    testing::Values(
        LineBreak{"NewerAnswerLostLineDown", true, "fail closeReceipt 1 after\nfail queryData 2", false},
        LineBreak{"NewerBrokenTwice", true,
                  "fail closeReceipt 1 after\nfail closeReceipt 2 after\nfail queryData 2\nfail queryData 4", false},
        LineBreak{"NewerRefusedLineDown", true, "fail closeReceipt text Нет связи с ККТ\nfail queryData 2", false},
        LineBreak{"FirstFamilyAnswerLost", false, "fail FNCloseCheckEx 1 after", false},
        LineBreak{"FirstFamilyRefused", false, "fail FNCloseCheckEx 1 code 88", false},
        LineBreak{"NewerStartBetween", true, "fail closeReceipt 1 after\nfail queryData 2", true},
        LineBreak{"FirstFamilyStartBetween", false, "fail FNCloseCheckEx 1 after", true}),
    [](const testing::TestParamInfo<LineBreak>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the database refuses the commit

struct CommitCase {
  const char* name;
  bool prints;  // the first family prints the receipt before the commit
};

class CommitRefused : public PostingDrill, public testing::WithParamInterface<CommitCase> {};

TEST_P(CommitRefused, LeavesTheSaleUnpostedAndAPrintedReceiptIsNeverPrintedTwice) {
  const CommitCase& c = GetParam();
  if (c.prints) useRegister(false);
  refuseCommitsOfPostings(db());
  twoLines();

  const sale::PostingResult failed = post();
  const QString number = document.documentNumber();
  const QString marker = QString::fromUtf16(sale::kPrintedMarker);
  if (c.prints) {
    EXPECT_EQ(failed.status, PostingStatus::PrintedNotPosted);
    EXPECT_EQ(failed.fiscalNumber, marker);
    EXPECT_EQ(printedNumber(number), marker);
    EXPECT_EQ(receiptsPrinted(false), 1);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().contains(QStringLiteral("но продажа не проведена"))) << said.last().toStdString();
    EXPECT_TRUE(said.last().contains(QStringLiteral("второй чек печататься не будет"))) << said.last().toStdString();
  } else {
    EXPECT_EQ(failed.status, PostingStatus::Failed);
    // The reason, then the database's words and what was kept.
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().startsWith(kNotPosted + QStringLiteral(" Ошибка записи проведения в БД;\nПричина: ")))
        << said.first().toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("Продажа № ") + number +
                                      QStringLiteral(" сохранена в журнале как непроведённая")))
        << said.first().toStdString();
    EXPECT_EQ(printedNumber(number), QString());
  }
  EXPECT_EQ(failed.last_posted_number, QStringLiteral("error!!"));
  EXPECT_FALSE(document.journalView);
  expectSavedUnposted(number);
  EXPECT_FALSE(operationsLog().contains(QStringLiteral("code=5")));

  db().exec(QStringLiteral("drop trigger DRILL_COMMIT_REFUSED"));
  db().commit();
  const sale::PostingResult posted = postAgain(number);
  expectPosted(posted);
  if (c.prints) {
    EXPECT_EQ(receiptsPrinted(false), 1);
    EXPECT_EQ(posted.fiscalNumber, marker);
    EXPECT_EQ(printedNumber(posted.last_posted_number), marker);
    // The first family does not tell the number: the seller reads it on the tape.
    const QStringList told = said.filter(QStringLiteral("Чек ККМ по этой продаже уже напечатан"));
    ASSERT_EQ(told.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("на ленте ККМ"))) << told.first().toStdString();
    EXPECT_FALSE(told.first().contains(u'(' + marker + u')')) << told.first().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheRegister, CommitRefused,
                         testing::Values(CommitCase{"NoReceipt", false}, CommitCase{"ReceiptPrinted", true}),
                         [](const testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the next start after a receipt for a replaced sale

// The note of a receipt on paper names a sale a later save replaced (one that
// did not move the note), or the new number of a save that never committed:
// the next start names the sale that stands, gives it the receipt, and the
// sale posts with no second one.
class ReplacedNotedSale : public PostingDrill, public testing::WithParamInterface<bool> {};

TEST_P(ReplacedNotedSale, TheNextStartNamesTheSaleThatStandsAndTheTapeForTheNumber) {
  const bool savedAgain = GetParam();
  useRegister(false);
  twoLines();
  ASSERT_EQ(sale::saveSale(context, document).status, sale::SaveStatus::Saved);
  const QString first = document.documentNumber();
  const QString marker = QString::fromUtf16(sale::kPrintedMarker);
  fiscal::PendingReceipt note;
  note.number = first;
  note.printed = true;
  note.fiscalNumber = marker;
  QString stands = first;
  if (savedAgain) {
    document.e_numdoc = first;
    document.e_osn.clear();  // the basis the save makes names the replaced sale
    twoLines();
    ASSERT_EQ(sale::saveSale(context, document).status, sale::SaveStatus::Saved);
    stands = document.documentNumber();
  } else {
    note.number = QStringLiteral("987654321");
    note.replaces = first;
  }
  ASSERT_TRUE(fiscal::writePendingReceipt(devices, note).isEmpty());

  said.clear();
  const sale::InterruptedPosting found = sale::recoverInterruptedPosting(context, fiscalContext);
  EXPECT_EQ(found.outcome, sale::InterruptedReceipt::PrintedKept);
  EXPECT_EQ(found.number, stands);
  EXPECT_EQ(printedNumber(stands), marker);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said.first().contains(QStringLiteral("продаже № ") + stands + u' ')) << said.first().toStdString();
  EXPECT_TRUE(said.first().contains(QStringLiteral("на ленте ККМ"))) << said.first().toStdString();
  EXPECT_FALSE(said.first().contains(u'(' + marker + u')')) << said.first().toStdString();
  EXPECT_FALSE(fiscal::readPendingReceipt(devices).has_value());

  expectPosted(postAgain(stands));
  EXPECT_EQ(receiptsPrinted(false), 0);
}

INSTANTIATE_TEST_SUITE_P(SavedAgainOrNot, ReplacedNotedSale, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SavedAgain" : "SaveNotCommitted");
                         });

// ------------------------------------------------------------ a closed shift under an open sale window

struct ClosedShiftCase {
  const char* name;
  bool newer;        // the second family's newer driver, which opens the shift itself
  bool checkformat;  // format 1.05; else the older receipt, which posts without a printed one
};

void PrintTo(const ClosedShiftCase& c, std::ostream* out) { *out << c.name; }

// The shift was closed (a Z) under an open sale window: the desk says so and
// how to open it before it writes anything or offers to go on without paper.
class ClosedShift : public PostingDrill, public testing::WithParamInterface<ClosedShiftCase> {};

TEST_P(ClosedShift, IsToldWithTheKeyToOpenItBeforeAnythingIsWritten) {
  const ClosedShiftCase& c = GetParam();
  useRegister(c.newer);
  services.settings.checkformat = c.checkformat;
  services.session.smena_open = false;
  twoLines();
  const int journalRows = count(QStringLiteral("TJRASCHOD"));

  const sale::PostingResult result = post();
  if (c.newer) {
    expectPosted(result);
    EXPECT_EQ(receiptsPrinted(true), 1);
    return;
  }
  EXPECT_NE(result.status, PostingStatus::Posted);
  EXPECT_EQ(said, QStringList{sale::shiftClosedText()});
  EXPECT_TRUE(said.value(0).contains(QStringLiteral("Insert")));
  EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD")), journalRows);
  EXPECT_EQ(count(QStringLiteral("TOSTATOK"), QStringLiteral("FCODEDOC = 2")), 0);
  EXPECT_EQ(document.rowCount(), 3);
  EXPECT_EQ(receiptsPrinted(false), 0);

  // The shift opened, the same lines post with their receipt.
  services.session.smena_open = true;
  said.clear();
  expectPosted(post());
  EXPECT_EQ(receiptsPrinted(false), 1);
}

INSTANTIATE_TEST_SUITE_P(Families, ClosedShift,
                         testing::Values(ClosedShiftCase{"FirstFamily105", false, true},
                                         ClosedShiftCase{"FirstFamilyOlder", false, false},
                                         ClosedShiftCase{"NewerOpensItsShift", true, true}),
                         [](const testing::TestParamInfo<ClosedShiftCase>& info) {
                           return std::string(info.param.name);
                         });

// ------------------------------------------------------------ a full disk under the Z file

// The process's file-size limit stands in for a full disk: the write stops
// part way, as it does when the disk fills. Nothing else may write meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Past the limit the kernel signals the process; the write is to fail instead.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

TEST_F(PostingDrill, ZFileOnAFullDiskFailsLeavesNoFileAndTheShiftMarkAsTheZReportMadeIt) {
  // The Z report marks the shift's cash rows closed before the file is chosen.
  const QDate today = QDate::currentDate();
  const fiscal::ShiftFigures figures = fiscal::shiftFigures(db(), today);
  fiscal::markShiftClosed(db(), today, figures);
  db().commit();
  ASSERT_EQ(count(QStringLiteral("TKASSAP"), QStringLiteral("FZ = 1")), 1);
  const QStringList lines = fiscal::shiftFigureLines(figures, services.messages) << QStringLiteral("Смена закрыта!");

  QTemporaryDir archive;
  const QString path = archive.filePath(fiscal::zReportFileName(QDateTime::currentDateTime(), today));
  const shell::ConnectionParams params = database.params();
  db().close();  // the database writes nothing while the disk is full
  QString error;
  fiscal::ZFileResult result = fiscal::ZFileResult::Written;
  {
    const FileSizeLimit full(40);
    result = fiscal::writeZReportFile(path, lines, &error);
  }
  db().open(params);

  EXPECT_EQ(result, fiscal::ZFileResult::Failed);
  EXPECT_TRUE(error.startsWith(QStringLiteral("Z-отчёт в файл не записан: "))) << error.toStdString();
  EXPECT_GT(error.size(), QStringLiteral("Z-отчёт в файл не записан: ").size());
  // No part of the report stands as the report.
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(QDir(archive.path()).isEmpty());
  // The file does not touch the mark: the rows stay closed, nothing else is.
  EXPECT_EQ(count(QStringLiteral("TKASSAP"), QStringLiteral("FZ = 1")), 1);
  EXPECT_EQ(count(QStringLiteral("TKASSAP"), QStringLiteral("coalesce(FZ, 0) <> 1")), 0);

  // With room on the disk again the same name is written whole, not taken for an existing report.
  ASSERT_EQ(fiscal::writeZReportFile(path, lines, &error), fiscal::ZFileResult::Written);
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\f\r\n")).toUtf8());
}

}  // namespace
}  // namespace saletest
