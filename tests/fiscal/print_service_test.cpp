// The receipt print service on the emulators and the real database: what reaches the register and what it prints,
// which queued sale is taken, what becomes of a sale that did not print, a restart, and the owner of the shared
// transaction while a posting unit is open.
#include "fiscal/print_service.h"
#include "fiscal_fixture.h"
#include "shell/posting_unit.h"
#include "support/test_values.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

namespace {

using fiscaltest::FiscalFixture;

// Compared exactly, with the space at its end.
const QString kPrintError = QStringLiteral(
    "Ошибка печати чека. Временно, до устранения проблемы, отключите печать чеков из БД в меню "
    "Сервис/Система/Оборудование ");
// The two titles part right after the slash, so counting one never counts the other.
const QString kSaleReceipt = QStringLiteral("КАССОВЫЙ ЧЕК / ПРИХОД");
const QString kReturnReceipt = QStringLiteral("КАССОВЫЙ ЧЕК / ВОЗВРАТ ПРИХОДА");
// 45.50 x 2 + 89.90 x 1 = 180.90; the discount of 5 on the second line is not taken off.
const QRegularExpression kTotal(QStringLiteral("ИТОГ +=180\\.90"));

struct Line {
  QString name;
  double price;
  double quantity;
  double discount = 0;
};

// A sale as the sale writer leaves it in the journal and its lines.
struct Sale {
  QString number;
  std::vector<Line> lines = {};
  int freg1 = 1;   // posted
  int freg3 = 1;   // queued for the register
  int freg2 = 0;   // 0 sale, 1 return
  int beznal = 0;  // 1 paid by card
  qint64 key = 0;  // 0: the journal's generator
};

// The discount shows up on the older driver's slip as Сумма скидки=5 and nowhere in the expected
// totals.
const std::vector<Line> kTwoLines{{QStringLiteral("Хлеб ржаной"), 45.5, 2}, {QStringLiteral("Молоко"), 89.9, 1, 5}};

// Writes the sale and commits; its journal key.
qint64 addSale(shell::Db& db, const Sale& sale) {
  // A fixed key lets a test control queue order; 0 takes the next value of the generator.
  const qint64 key = sale.key != 0 ? sale.key : db.idCounter(QStringLiteral("GEN_TJRASCHOD_ID"));
  double sum = 0;
  for (const Line& line : sale.lines) sum += line.price * line.quantity;
  db.exec(QStringLiteral("insert into tjraschod (fid, fnumdoc, fsumr, fdate, ftime, freg1, freg2, freg3, fud, fbeznal) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
          {key, sale.number, sum, QDate(2026, 12, 12), QTime(9, 30), sale.freg1, sale.freg2, sale.freg3, sale.beznal});
  int ns = 0;
  for (const Line& line : sale.lines)
    db.exec(QStringLiteral("insert into tddraschod (fid, fns, fnumdoc, fdescr, fkol, fcenar, fskidkad, fmarka) "
                           "values (?, ?, ?, ?, ?, ?, ?, 'is not set')"),
            {db.idCounter(QStringLiteral("GEN_TDDRASCHOD_ID")), ++ns, sale.number, line.name, line.quantity, line.price,
             line.discount});
  // Committed so that a second connection and the service's own reads find the sale.
  db.commit();
  return key;
}

// 1 is queued and 3 printed; kReceiptBeingPrinted is the state between, when a desk has claimed
// the sale but not yet marked it. The value is read through the connection passed in, so an open
// transaction there sees its own changes.
int queueState(shell::Db& db, qint64 key) {
  return db.scalar(QStringLiteral("select freg3 from tjraschod where fid = ?"), {key}).toInt();
}

struct Family {
  const char* name;
  int frType;
  bool atol10;
  bool checkformat;
  const char* unit;
};

// The four combinations that print. In the second family atol10 and checkformat go together: both
// off is the older driver, both on the newer.
const Family kFirst100{"first_100", 0, false, false, "register1"};
const Family kFirst105{"first_105", 0, false, true, "register1"};
const Family kOlder{"second_older", 1, false, false, "register2"};
const Family kNewer{"second_newer", 1, true, true, "register2"};

// The print timer as the pass sees it: it ticks only while it runs.
struct TimerProbe {
  // Nothing here sets it back to true: after the service stops the timer, later ticks do nothing.
  bool running = true;
  int stops = 0;
  QList<int> intervals;
  int paperWarningHidden = 0;

  // The hooks capture this, so the probe has to outlive the passes run on the context.
  void watch(fiscal::FiscalContext& context) {
    context.hooks.stopPrintTimer = [this] {
      running = false;
      ++stops;
    };
    context.hooks.setPrintTimerInterval = [this](int ms) { intervals << ms; };
    context.hooks.hidePaperWarning = [this] { ++paperWarningHidden; };
  }
};

// The family's pass, as the main window's tick dispatches it.
void pass(fiscal::FiscalContext& context) {
  // Any type but 0 goes to the second family's pass.
  if (context.settings().fr_type == 0)
    fiscal::Button1Click(context);
  else
    fiscal::Button2Click(context);
}

// A tick of the timer: nothing while it is stopped.
void tick(fiscal::FiscalContext& context, const TimerProbe& timer) {
  if (timer.running) pass(context);
}

void useFamily(FiscalFixture& f, const Family& family) {
  f.useRegister(family.frType, family.atol10, family.checkformat);
  // The interval each pass is expected to set again, 250 ms.
  f.services.settings.i_kkm = 250;
  // Comes back as Department=3 in the first family's 1.05 steps; the older format sends 1.
  f.services.settings.nkas = 3;
  // Without it the second family's passes stop the timer and leave the sale queued.
  f.services.session.smena_open = true;
}

// ---------------------------------------------------------------- one pass per family and format

struct PassCase {
  const char* name;
  Family family;
  bool isReturn;
  bool card;
  QStringList members;  // the tape's steps of these members ...
  QStringList steps;    // ... as expected
};

class PrintPass : public testing::TestWithParam<PassCase> {};

// Runs two ticks over a single queued sale. The first has to print and mark it; the second must
// find the queue empty, which the title count of 1, the register's counters and the one hidden
// paper warning all confirm. The interval is set on both ticks, hence 250 twice.
TEST_P(PrintPass, PrintsTheQueuedSaleOnceAndMarksIt) {
  const PassCase& c = GetParam();
  FiscalFixture f;
  useFamily(f, c.family);
  TimerProbe timer;
  timer.watch(f.context);
  const qint64 key = addSale(
      f.database.db(),
      {.number = QStringLiteral("12"), .lines = kTwoLines, .freg2 = c.isReturn ? 1 : 0, .beznal = c.card ? 1 : 0});
  tick(f.context, timer);
  tick(f.context, timer);  // nothing is left to print

  const QString unit = QString::fromLatin1(c.family.unit);
  // The filter drops members the case does not name, so a step outside the list can change without
  // failing here.
  EXPECT_EQ(f.tape(unit).only(c.members), c.steps);
  const QString paper = f.paper(unit);
  EXPECT_EQ(paper.count(c.isReturn ? kReturnReceipt : kSaleReceipt), 1) << text(paper);
  EXPECT_TRUE(paper.contains(u"Хлеб ржаной") && paper.contains(u"Молоко")) << text(paper);
  EXPECT_TRUE(paper.contains(kTotal)) << text(paper);
  // The heading line is printed by every receipt but the first family's 1.05 one; a return's names the return.
  const QString heading =
      c.isReturn ? QStringLiteral("Возврат 12 12.12.2026 10:00") : QStringLiteral("Продажа 12 12.12.2026 10:00");
  // True for three families; with checkformat on and atol10 off, that is first_105, the heading
  // must be missing.
  EXPECT_EQ(paper.contains(heading), !c.family.checkformat || c.family.atol10) << text(paper);
  EXPECT_FALSE(paper.contains(c.isReturn ? u"Продажа 12" : u"Возврат 12")) << text(paper);

  const fiscal::RegisterState state = f.registerState(unit);
  EXPECT_FALSE(state.receiptOpen);
  const shell::Currency total = shell::Currency::parse(QStringLiteral("180.90")).value();
  const shell::Currency none;
  EXPECT_EQ(c.isReturn ? state.returnsCount : state.salesCount, 1);
  // The whole 180.90 has to be on one side, card or cash, and zero on the other.
  EXPECT_EQ(c.isReturn ? state.returnsCard : state.salesCard, c.card ? total : none);
  EXPECT_EQ(c.isReturn ? state.returnsCash : state.salesCash, c.card ? none : total);

  EXPECT_EQ(queueState(f.database.db(), key), 3);
  EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
  EXPECT_EQ(timer.stops, 0);
  EXPECT_EQ(timer.intervals, QList<int>({250, 250}));
  EXPECT_EQ(timer.paperWarningHidden, 1);
}

// Filters for Tape::only, matched without regard to case; the expected order comes from the tape,
// not from these lists.
const QStringList kFirstMembers{QStringLiteral("CheckType"), QStringLiteral("OpenCheck"),  QStringLiteral("Department"),
                                QStringLiteral("Sale"),      QStringLiteral("ReturnSale"), QStringLiteral("Summ1"),
                                QStringLiteral("Summ2"),     QStringLiteral("CloseCheck")};
const QStringList kOlderMembers{QStringLiteral("Mode"),    QStringLiteral("SetMode"),
                                QStringLiteral("Caption"), QStringLiteral("Registration"),
                                QStringLiteral("Return"),  QStringLiteral("CloseCheck")};
const QStringList kNewerMembers{QStringLiteral("openReceipt"), QStringLiteral("registration"),
                                QStringLiteral("payment"), QStringLiteral("closeReceipt"), QStringLiteral("setParam")};

// The newer driver's parameters by their emulated numbers: 65544 receipt type,
// 65545 text, 65546 name, 65547 price, 65548 quantity, 65549 tax type,
// 65550 department, 65554 payment type, 65555 payment sum.
QStringList newerSteps(int receiptType, int paymentType) {
  // Builds the expected calls for kTwoLines; receiptType 2 also changes the heading word to
  // Возврат. kNewerMembers is the filter, so the parameter carrying the heading appears without
  // the call that uses it.
  return {QStringLiteral("call setParam(65544,%1) -> 0").arg(receiptType),
          QStringLiteral("call openReceipt() -> 0"),
          QStringLiteral("call setParam(65546,%1 12 12.12.2026 10:00) -> 0")
              .arg(receiptType == 2 ? QStringLiteral("Возврат") : QStringLiteral("Продажа")),
          QStringLiteral("call setParam(65547,Хлеб ржаной) -> 0"),
          QStringLiteral("call setParam(65548,45.5) -> 0"),
          QStringLiteral("call setParam(65549,2) -> 0"),
          QStringLiteral("call setParam(65550,6) -> 0"),
          QStringLiteral("call setParam(65551,1) -> 0"),
          QStringLiteral("call registration() -> 0"),
          QStringLiteral("call setParam(65547,Молоко) -> 0"),
          QStringLiteral("call setParam(65548,89.9) -> 0"),
          QStringLiteral("call setParam(65549,1) -> 0"),
          QStringLiteral("call setParam(65550,6) -> 0"),
          QStringLiteral("call setParam(65551,1) -> 0"),
          QStringLiteral("call registration() -> 0"),
          QStringLiteral("call setParam(65556,180.9) -> 0"),
          QStringLiteral("call setParam(65555,%1) -> 0").arg(paymentType),
          QStringLiteral("call payment() -> 0"),
          QStringLiteral("call closeReceipt() -> 0")};
}

// Summ1 takes cash and Summ2 card, so one of them is 0 in each first-family row. The 1.05 format
// opens a return with CheckType 2, the older one with 0. A Caption step shows its value straight
// after the equals sign, which is why the thanks line, itself starting with four equals signs,
// shows five.
INSTANTIATE_TEST_SUITE_P(
    Families, PrintPass,
    testing::Values(
        PassCase{"first_100_sale",
                 kFirst100,
                 false,
                 false,
                 kFirstMembers,
                 {"set CheckType=0", "call OpenCheck() -> 0", "set Department=1", "call Sale() -> 0",
                  "set Department=1", "call Sale() -> 0", "set Summ1=180.9", "set Summ2=0", "call CloseCheck() -> 0"}},
        // The older format opens every receipt as a sale and registers the items as returns.
        PassCase{
            "first_100_return_by_card",
            kFirst100,
            true,
            true,
            kFirstMembers,
            {"set CheckType=0", "call OpenCheck() -> 0", "set Department=1", "call ReturnSale() -> 0",
             "set Department=1", "call ReturnSale() -> 0", "set Summ1=0", "set Summ2=180.9", "call CloseCheck() -> 0"}},
        PassCase{"first_105_sale_by_card",
                 kFirst105,
                 false,
                 true,
                 kFirstMembers,
                 {"set CheckType=0", "call OpenCheck() -> 0", "set Department=3", "call Sale() -> 0",
                  "set Department=3", "call Sale() -> 0", "set Summ1=0", "set Summ2=180.9", "call CloseCheck() -> 0"}},
        PassCase{
            "first_105_return",
            kFirst105,
            true,
            false,
            kFirstMembers,
            {"set CheckType=2", "call OpenCheck() -> 0", "set Department=3", "call ReturnSale() -> 0",
             "set Department=3", "call ReturnSale() -> 0", "set Summ1=180.9", "set Summ2=0", "call CloseCheck() -> 0"}},
        PassCase{
            "second_older_sale",
            kOlder,
            false,
            false,
            kOlderMembers,
            {"set Mode=1", "call SetMode() -> 0", "set Caption=Продажа 12 12.12.2026 10:00",
             "set Caption=----------------------------------", "call Registration() -> 0", "call Registration() -> 0",
             "set Caption=Сумма скидки=5", "set Caption===== СПАСИБО ЗА ПОКУПКУ ======", "call CloseCheck() -> 0"}},
        PassCase{"second_older_return",
                 kOlder,
                 true,
                 false,
                 {QStringLiteral("Registration"), QStringLiteral("Return"), QStringLiteral("CloseCheck")},
                 {"call Return() -> 0", "call Return() -> 0", "call CloseCheck() -> 0"}},
        // The payment kind is the document's, whatever a window shows.
        PassCase{"second_newer_sale_by_card", kNewer, false, true, kNewerMembers, newerSteps(1, 1)},
        PassCase{"second_newer_return", kNewer, true, false, kNewerMembers, newerSteps(2, 0)}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// In the second family atol_10 without checkformat, or the reverse, matches neither driver: no
// call reaches the tape, nothing is said and the sale stays at 1.
TEST(PrintPass, MixedSecondFamilySettingsAndTheThirdFamilyPrintNothing) {
  for (const Family family : {Family{"", 1, true, false, ""}, Family{"", 1, false, true, ""}}) {
    FiscalFixture f;
    useFamily(f, family);
    const qint64 key = addSale(f.database.db(), {.number = QStringLiteral("12"), .lines = kTwoLines});
    fiscal::Button2Click(f.context);
    EXPECT_EQ(queueState(f.database.db(), key), 1);
    EXPECT_TRUE(f.tape(QStringLiteral("register2")).lines.empty());
    EXPECT_TRUE(f.said.isEmpty());
  }
}

// ---------------------------------------------------------------- which sale is taken

TEST(PrintQueue, PostedSalesOnlyInKeyOrderOnePerPass) {
  // Five sales, of which two may print. Keys 10 and 20 are lower than 30 but have freg1 0 and 2,
  // so a query that skipped the posted check would take them first; 40 has freg3 0. What remains
  // is 30, then 50.
  FiscalFixture f;
  useFamily(f, kFirst105);
  shell::Db& db = f.database.db();
  // Written out of key order, so that the table's own order is not the keys'.
  const qint64 last =
      addSale(db, {.number = QStringLiteral("50"), .lines = {{QStringLiteral("Пятый"), 5, 1}}, .key = 50});
  const qint64 first =
      addSale(db, {.number = QStringLiteral("30"), .lines = {{QStringLiteral("Третий"), 3, 1}}, .key = 30});
  const qint64 saved = addSale(
      db, {.number = QStringLiteral("10"), .lines = {{QStringLiteral("Сохранён"), 1, 1}}, .freg1 = 0, .key = 10});
  const qint64 deleted =
      addSale(db, {.number = QStringLiteral("20"), .lines = {{QStringLiteral("Удалён"), 2, 1}}, .freg1 = 2, .key = 20});
  const qint64 notQueued = addSale(
      db, {.number = QStringLiteral("40"), .lines = {{QStringLiteral("Без печати"), 4, 1}}, .freg3 = 0, .key = 40});

  // Looks without claiming: the pass that follows still finds the sale free and prints it.
  EXPECT_EQ(fiscal::nextQueuedReceipt(db, false)->key, first);
  fiscal::Button1Click(f.context);
  EXPECT_EQ(queueState(db, first), 3);
  EXPECT_EQ(queueState(db, last), 1);  // one sale a pass
  fiscal::Button1Click(f.context);
  // The third pass finds nothing left, so two titles are expected.
  fiscal::Button1Click(f.context);

  const QString paper = f.paper(QStringLiteral("register1"));
  EXPECT_EQ(paper.count(kSaleReceipt), 2) << text(paper);
  // The paper is written in sequence, so position shows which sale printed first.
  EXPECT_LT(paper.indexOf(u"Третий"), paper.indexOf(u"Пятый")) << text(paper);
  for (const char* absent : {"Сохранён", "Удалён", "Без печати"})
    EXPECT_FALSE(paper.contains(QString::fromUtf8(absent))) << absent;
  EXPECT_EQ(queueState(db, last), 3);
  EXPECT_EQ(queueState(db, saved), 1);
  EXPECT_EQ(queueState(db, deleted), 1);
  EXPECT_EQ(queueState(db, notQueued), 0);
}

// ---------------------------------------------------------------- an empty document, a closed shift

struct WaitCase {
  const char* name;
  Family family;
  bool shiftOpen;
  int emptyState;    // the empty document's FREG3 afterwards (-1: none queued)
  bool salePrinted;  // the sale queued behind it
  QStringList said;
  int timerStops;
};

class QueueWaits : public testing::TestWithParam<WaitCase> {};

// Queues an empty document, unless emptyState is -1, and a full sale after it, then ticks twice so
// that a pass spent on the first still leaves one for the second. With a closed shift the first
// tick stops the timer and the second does nothing, so the message is expected once.
TEST_P(QueueWaits, AsTheRegisterAndTheShiftAllow) {
  const WaitCase& c = GetParam();
  FiscalFixture f;
  useFamily(f, c.family);
  f.services.session.smena_open = c.shiftOpen;
  TimerProbe timer;
  timer.watch(f.context);
  shell::Db& db = f.database.db();
  // Added first, so its generated key is the lower one and it stands ahead of the sale.
  const qint64 empty = c.emptyState >= 0 ? addSale(db, {.number = QStringLiteral("7")}) : 0;
  const qint64 sale = addSale(db, {.number = QStringLiteral("8"), .lines = kTwoLines});

  tick(f.context, timer);
  tick(f.context, timer);

  const QString unit = QString::fromLatin1(c.family.unit);
  if (c.emptyState >= 0) {
    EXPECT_EQ(queueState(db, empty), c.emptyState);
  }
  EXPECT_EQ(queueState(db, sale), c.salePrinted ? 3 : 1);
  EXPECT_EQ(f.paper(unit).count(kSaleReceipt), c.salePrinted ? 1 : 0) << text(f.paper(unit));
  EXPECT_EQ(f.said, c.said);
  EXPECT_EQ(timer.stops, c.timerStops);
}

const QStringList kShiftNotOpen{QStringLiteral("Смена не открыта!")};

// The drivers treat an empty document differently: the first family and the newer driver leave it
// at 1, the older one moves it to 3. No receipt title comes from it in either case, so the count
// stays at the sale's one.
INSTANTIATE_TEST_SUITE_P(Cases, QueueWaits,
                         testing::Values(
                             // The empty document stays queued and no longer holds back the sale behind it.
                             WaitCase{"first_empty_document_passed_over", kFirst100, true, 1, true, {}, 0},
                             WaitCase{"newer_empty_document_passed_over", kNewer, true, 1, true, {}, 0},
                             // The older driver prints its slip without a receipt and marks it.
                             WaitCase{"older_empty_document_slip", kOlder, true, 3, true, {}, 0},
                             // Both second-family drivers wait for the shift: the timer stops, the sale stays queued.
                             WaitCase{"older_shift_not_open", kOlder, false, -1, false, kShiftNotOpen, 1},
                             WaitCase{"newer_shift_not_open", kNewer, false, -1, false, kShiftNotOpen, 1}),
                         [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// The whole paper is compared: heading, dashes, a discount of 0 and the thanks line, with no
// receipt title or total. CloseCheck must not be called, as no line was registered.
TEST(QueueWaits, TheOlderDriversEmptySlipHasNoReceipt) {
  FiscalFixture f;
  useFamily(f, kOlder);
  addSale(f.database.db(), {.number = QStringLiteral("7")});
  fiscal::Button2Click(f.context);
  const fiscaltest::Tape tape = f.tape(QStringLiteral("register2"));
  EXPECT_EQ(tape.count(QStringLiteral("CloseCheck")), 0);
  EXPECT_EQ(f.paper(QStringLiteral("register2")),
            QStringLiteral("Продажа 7 12.12.2026 10:00\n----------------------------------\nСумма скидки=0\n"
                           "==== СПАСИБО ЗА ПОКУПКУ ======\n"));
  // The newer driver's object must not have been created.
  EXPECT_EQ(f.context.state.fptr10_obj, nullptr);
}

// ---------------------------------------------------------------- the buyer's contact

TEST(BuyerContact, ServesOneReceiptAndThePlaceholderIsNeverKept) {
  // The contact set before the first pass goes out trimmed with that receipt and is cleared. The
  // second receipt then sends the placeholder, and the state must stay empty so that the
  // placeholder is not taken for a buyer's contact later.
  FiscalFixture f;
  useFamily(f, kFirst105);
  shell::Db& db = f.database.db();
  addSale(db, {.number = QStringLiteral("1"), .lines = kTwoLines});
  addSale(db, {.number = QStringLiteral("2"), .lines = kTwoLines});
  f.state.buyerContact = QStringLiteral("  buyer@mail.ru ");
  fiscal::Button1Click(f.context);
  EXPECT_TRUE(f.state.buyerContact.isEmpty());
  fiscal::Button1Click(f.context);
  EXPECT_TRUE(f.state.buyerContact.isEmpty());
  EXPECT_EQ(f.tape(QStringLiteral("register1")).only({QStringLiteral("CustomerEmail")}),
            QStringList({QStringLiteral("set CustomerEmail=buyer@mail.ru"),
                         QStringLiteral("set CustomerEmail=") + fiscal::placeholderBuyerContact()}));
}

// ---------------------------------------------------------------- a failure in the middle and a restart

// The program started again on the same folder and database: new devices,
// a new connection, a fresh program-wide state.
struct Restarted {
  // Takes the settings from the old run but builds its own connection, services and state. The
  // devices open the same folder, so a receipt left open on the register is still there. The clock
  // lambda holds a reference to the fixture, which therefore has to outlive this object.
  explicit Restarted(FiscalFixture& f)
      : devices(fiscal::DeviceEnvironment{f.folder.path() + QStringLiteral("devices/"), [&f] { return f.clock; },
                                          f.folder.path() + QStringLiteral("devices/script.txt")}),
        context{services, devices, state, [this](const QString& t) { said << t; }, {}} {
    db.open(f.database.params());
    services.settings = f.services.settings;
    services.settingsWindow = f.services.settingsWindow;
    // The session is new, so the flag has to be set again or the second family would refuse to
    // print.
    services.session.smena_open = true;
  }

  shell::Db db;
  // db must stay declared above this, since members are built in declaration order.
  shell::ShellServices services{db};
  fiscal::Devices devices;
  fiscal::DeviceState state;
  QStringList said;
  fiscal::FiscalContext context;
};

struct FailureCase {
  const char* name;
  Family family;
  const char* script;  // a refusal in the middle of the receipt; empty: the program dies there
};

class FailureInThePass : public testing::TestWithParam<FailureCase> {};

// Leaves an open receipt with the sale's first line on the register, as a
// pass killed in the middle would.
void interruptAfterFirstLine(FiscalFixture& f, const Family& family) {
  // Drives the driver without the service, so the journal row stays at 1 while the register keeps
  // an open receipt.
  if (family.frType == 0) {
    auto drv = f.devices.create(QStringLiteral("Addin.DrvFR"));
    drv->set(QStringLiteral("Password"), 1);
    drv->call(QStringLiteral("Connect"));
    drv->set(QStringLiteral("CheckType"), 0);
    drv->call(QStringLiteral("OpenCheck"));
    drv->set(QStringLiteral("Price"), 45.5);
    drv->set(QStringLiteral("Quantity"), 2);
    drv->set(QStringLiteral("StringForPrinting"), QStringLiteral("Хлеб ржаной"));
    drv->call(QStringLiteral("Sale"));
  } else if (!family.atol10) {
    // No opening call here: registering a line in Mode 1 is enough to leave a receipt open, as the
    // caller checks.
    auto drv = f.devices.create(QStringLiteral("AddIn.FprnM45"));
    drv->set(QStringLiteral("DeviceEnabled"), 1);
    drv->set(QStringLiteral("Password"), QStringLiteral("1"));
    drv->set(QStringLiteral("Mode"), 1);
    drv->call(QStringLiteral("SetMode"));
    drv->set(QStringLiteral("Name"), QStringLiteral("Хлеб ржаной"));
    drv->set(QStringLiteral("Price"), 45.5);
    drv->set(QStringLiteral("Quantity"), 2);
    drv->call(QStringLiteral("Registration"));
  } else {
    auto drv = f.devices.create(QStringLiteral("AddIn.Fptr10"));
    drv->call(QStringLiteral("open"));
    drv->call(QStringLiteral("setParam"), {65544, 1});
    drv->call(QStringLiteral("openReceipt"));
    drv->call(QStringLiteral("setParam"), {65546, QStringLiteral("Хлеб ржаной")});
    drv->call(QStringLiteral("setParam"), {65547, 45.5});
    drv->call(QStringLiteral("setParam"), {65548, 2});
    drv->call(QStringLiteral("registration"));
  }
}

// Two ways into the same end: a script that refuses a step, or a receipt left open with no pass at
// all. After the restart the sale must print once and reach 3, and the register must hold one sale
// of 180.90, so the abandoned lines count for nothing.
TEST_P(FailureInThePass, TheSaleStaysQueuedAndPrintsOnceAfterARestart) {
  const FailureCase& c = GetParam();
  FiscalFixture f;
  useFamily(f, c.family);
  TimerProbe timer;
  timer.watch(f.context);
  const qint64 key = addSale(f.database.db(), {.number = QStringLiteral("12"), .lines = kTwoLines});
  const QString unit = QString::fromLatin1(c.family.unit);

  if (QString::fromLatin1(c.script).isEmpty()) {
    interruptAfterFirstLine(f, c.family);
    EXPECT_TRUE(f.registerState(unit).receiptOpen);
  } else {
    f.script(QString::fromLatin1(c.script));
    tick(f.context, timer);
    // Does nothing if the first tick stopped the timer, so a second message would mean that it
    // kept running.
    tick(f.context, timer);
    // Not printed, not marked, said once with the timer stopped.
    EXPECT_EQ(queueState(f.database.db(), key), 1);
    EXPECT_EQ(f.said, QStringList{kPrintError});
    EXPECT_GE(timer.stops, 1);
    EXPECT_EQ(f.paper(unit).count(kSaleReceipt), 0) << text(f.paper(unit));
  }
  // Clears the refusal before the restart, since the new devices read the same script file.
  f.script(QString());
  // Closing the old connection ends its transaction, as the end of the program would.
  f.database.db().close();

  Restarted again(f);
  TimerProbe restartedTimer;
  restartedTimer.watch(again.context);
  tick(again.context, restartedTimer);
  tick(again.context, restartedTimer);
  EXPECT_TRUE(again.said.isEmpty()) << text(again.said.join(u'|'));
  EXPECT_EQ(queueState(again.db, key), 3);
  const QString paper = f.paper(unit);
  EXPECT_EQ(paper.count(kSaleReceipt), 1) << text(paper);
  // The receipt holds the sale's two lines, not a line left over on top of them.
  const QString receipt = paper.mid(paper.indexOf(kSaleReceipt));
  EXPECT_EQ(receipt.count(u"Хлеб ржаной"), 1) << text(receipt);
  EXPECT_TRUE(receipt.contains(kTotal)) << text(receipt);
  const fiscal::RegisterState state = f.registerState(unit);
  EXPECT_FALSE(state.receiptOpen);
  EXPECT_EQ(state.salesCount, 1);
  EXPECT_EQ(state.grandTotal, shell::Currency::parse(QStringLiteral("180.90")).value());
}

// The rows cover a refused link, a refused second line, a refused close, missing paper and an
// interruption, though not every family has each.
INSTANTIATE_TEST_SUITE_P(Drivers, FailureInThePass,
                         testing::Values(FailureCase{"first_second_line_refused", kFirst100, "fail Sale 2"},
                                         FailureCase{"first_close_refused", kFirst105, "fail CloseCheck code 107"},
                                         FailureCase{"first_no_link", kFirst105, "fail Connect"},
                                         FailureCase{"first_interrupted", kFirst105, ""},
                                         FailureCase{"older_second_line_refused", kOlder, "fail Registration 2"},
                                         FailureCase{"older_no_paper", kOlder, "paper out"},
                                         FailureCase{"older_interrupted", kOlder, ""},
                                         FailureCase{"newer_second_line_refused", kNewer, "fail registration 2"},
                                         FailureCase{"newer_close_refused", kNewer, "fail closeReceipt"},
                                         FailureCase{"newer_interrupted", kNewer, ""}),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(FailureInThePass, ADriverErrorIsShownOnceAndTheSaleWaits) {
  FiscalFixture f;
  useFamily(f, kFirst100);
  TimerProbe timer;
  timer.watch(f.context);
  // Not an integer, so the pass fails on the conversion, and the operator sees that message in
  // place of the general print error.
  f.services.settingsWindow.E_pass_kas = QStringLiteral("1x");
  const qint64 key = addSale(f.database.db(), {.number = QStringLiteral("12"), .lines = kTwoLines});
  fiscal::Button1Click(f.context);
  EXPECT_EQ(f.said, QStringList{QStringLiteral("«1x» - неверное целое значение")});
  EXPECT_EQ(timer.stops, 1);
  EXPECT_EQ(queueState(f.database.db(), key), 1);
}

// A mark the database refuses after the register printed: the sale is not
// printed again, the next pass only marks it.
TEST(FailureInThePass, APrintedSaleWhoseMarkFailedIsMarkedNotPrintedAgain) {
  FiscalFixture f;
  useFamily(f, kNewer);
  TimerProbe timer;
  timer.watch(f.context);
  shell::Db& db = f.database.db();
  db.exec(QStringLiteral("create exception E_NO_MARK 'no mark'"));
  // Refuses just the step to 3; the earlier change to kReceiptBeingPrinted passes, so the receipt
  // prints and then cannot be marked.
  db.exec(
      QStringLiteral("create trigger T_NO_MARK for tjraschod before update as begin "
                     "if (new.freg3 = 3) then exception E_NO_MARK; end"));
  db.commit();
  const qint64 key = addSale(db, {.number = QStringLiteral("12"), .lines = kTwoLines});

  // Called directly, not through tick: the failed mark stops the timer, and the later passes have
  // to run all the same.
  fiscal::Button2Click(f.context);
  EXPECT_EQ(queueState(db, key), fiscal::kReceiptBeingPrinted);  // printed: still this desk's, not queued again
  ASSERT_EQ(f.said.size(), 1);
  // Said plainly: the statement and the server's words are for the event log.
  for (const char* raw : {"tjraschod", "Запрос", "E_NO_MARK"})
    EXPECT_FALSE(f.said.first().contains(QString::fromUtf8(raw), Qt::CaseInsensitive)) << text(f.said.first());
  EXPECT_EQ(timer.stops, 1);

  db.exec(QStringLiteral("drop trigger T_NO_MARK"));
  db.commit();
  // This pass finds the sale printed and writes the mark alone; the one after it has nothing to
  // do.
  fiscal::Button2Click(f.context);
  fiscal::Button2Click(f.context);
  EXPECT_EQ(queueState(db, key), 3);
  EXPECT_EQ(f.paper(QStringLiteral("register2")).count(kSaleReceipt), 1);
  EXPECT_EQ(f.registerState(QStringLiteral("register2")).salesCount, 1);
}

// ---------------------------------------------------------------- desks sharing the queue

// Another desk's service took the first queued sale, before or after this
// desk's transaction began: this desk reads the queue as committed, prints
// nothing for that sale, says nothing, and goes on with the queue.
TEST(SharedQueue, ASaleAnotherDeskTookIsSkipped) {
  // In the first round this desk reads before the other claims, so its transaction is the older
  // one; in the second its last step was a commit, and its next transaction starts after the
  // claim.
  for (const bool sinceThisTransaction : {true, false}) {
    SCOPED_TRACE(sinceThisTransaction);
    FiscalFixture f;
    useFamily(f, kNewer);
    TimerProbe timer;
    timer.watch(f.context);
    shell::Db& db = f.database.db();
    const qint64 taken = addSale(db, {.number = QStringLiteral("12"), .lines = kTwoLines});
    const qint64 next = addSale(db, {.number = QStringLiteral("13"), .lines = kTwoLines});
    if (sinceThisTransaction) {
      EXPECT_EQ(queueState(db, taken), 1);  // this desk's transaction begins
      // A retaining commit keeps the transaction's context instead of ending it, so the claim
      // below is newer than this desk's view.
      db.commitRetaining();
    }
    shell::Db other;
    other.open(f.database.params());
    ASSERT_TRUE(fiscal::claimQueuedReceipt(other, taken));
    other.close();

    fiscal::Button2Click(f.context);
    fiscal::Button2Click(f.context);
    EXPECT_TRUE(f.said.isEmpty()) << text(f.said.join(u'|'));
    EXPECT_EQ(timer.stops, 0);
    // Left as the other desk's claim; this desk neither prints nor finishes a sale it did not
    // claim itself.
    EXPECT_EQ(queueState(db, taken), fiscal::kReceiptBeingPrinted);
    EXPECT_EQ(queueState(db, next), 3);
    EXPECT_EQ(f.paper(QStringLiteral("register2")).count(kSaleReceipt), 1);
    // The space after 13 ends the number, so a longer one would not match.
    EXPECT_TRUE(f.paper(QStringLiteral("register2")).contains(QStringLiteral("Продажа 13 ")));
  }
}

// ---------------------------------------------------------------- one owner of the shared transaction

TEST(TransactionOwner, NoPassAndNoMarkWhileAPostingUnitIsOpen) {
  // One round for each pass and driver except the first family's older format.
  for (const Family& family : {kFirst105, kOlder, kNewer}) {
    FiscalFixture f;
    useFamily(f, family);
    TimerProbe timer;
    timer.watch(f.context);
    shell::Db& db = f.database.db();
    const qint64 key = addSale(db, {.number = QStringLiteral("12"), .lines = kTwoLines});
    const QString unit = QString::fromLatin1(family.unit);
    {
      shell::PostingUnit posting(db);
      // Leaves an uncommitted change in the shared transaction, which a commit by the print pass
      // would make permanent.
      db.exec(QStringLiteral("update tjraschod set fsumz = 1 where fid = ?"), {key});
      // The pass has to back out before its first step: no driver call, and not even the timer
      // interval is set.
      pass(f.context);
      EXPECT_TRUE(f.tape(unit).lines.empty()) << family.name;
      EXPECT_TRUE(timer.intervals.isEmpty()) << family.name;
      // The mark is refused before it writes: it would stand or fall with the posting.
      EXPECT_THROW(fiscal::markReceiptPrinted(db, key), shell::DbError);
      EXPECT_EQ(queueState(db, key), 1);
      // Undoes fsumz, so the sale is as addSale left it when the next pass runs.
      posting.rollback();
    }
    EXPECT_TRUE(f.said.isEmpty());
    pass(f.context);  // the posting is over: the sale prints
    EXPECT_EQ(queueState(db, key), 3) << family.name;
    EXPECT_EQ(f.paper(unit).count(kSaleReceipt), 1) << family.name;
  }
}

}  // namespace
