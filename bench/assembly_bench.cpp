// Times the assembly: a 50-component product posted from the window's post command (save, mark, outflows, card,
// inflow, one commit) beside a raw transaction of the same statements and generator reads; and a picked goods key
// through the quantity dialog to the line and the totals shown, beside the raw indexed look-ups of its goods.
#include "bench/connection_kinds.h"
#include "bench/scan_timing.h"
#include "bench/shop_data.h"
#include "receipt/assembly_lines.h"
#include "receipt/assembly_posting.h"
#include "receipt/ui/sborka.h"
#include "receipt/ui/sborka_vvod.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Sets the size of the document, the step by which the ledger generator is advanced and the check
// that a posting left kComponents + 1 ledger rows, so these three stay in step when it changes.
constexpr int kComponents = 50;
// The document's header, the raw inserts, the balance look-ups and the session's settings take the
// warehouse from here, so both sides of a comparison touch the same balances. The shown name
// "Склад 2" in header() is a literal and has to be changed along with it.
constexpr int kWarehouse = 2;
// The ceiling of the posting's ratio to the raw transaction: ten times the
// 1.5 it is to stay within.
constexpr double kCeiling = 15.0;

bool full() { return qEnvironmentVariableIntValue("DERADO7RE_FULL_BENCH") == 1; }
// One round by default; DERADO7RE_FULL_BENCH=1 times five.
int rounds() { return full() ? 5 : 1; }
// With 200 keys the 99th percentile rests on the two or three slowest look-ups, so the quick run's
// p99 is much rougher than its median.
int pickedKeys() { return full() ? benchscan::kCodes : 200; }

using shell::Currency;

// One line of the raw posting. randomComponents() fills only the goods key and the quantity;
// readCards() adds the rest, and only the raw side calls it, since the posting's own document gets
// its lines through FillLine.
struct Component {
  int goods = 0;
  Currency quantity;
  // The card's texts and prices, read before the raw writes are timed (the
  // posting too finds them in the document's lines).
  QString name, unit, code;
  Currency purchase, retail;
};

// Fills the components in place by column position, so the select's order (name, purchase price,
// retail price, unit, code) must match the value() indexes below.
void readCards(shell::Db& db, std::vector<Component>& components) {
  for (Component& c : components) {
    QSqlQuery card =
        db.exec(QStringLiteral("select FDESCR, FCENAZ, FCENAR, FIZM, FKOD from TNOMENKL where FID = ?"), {c.goods});
    // A key without a card keeps empty texts and default prices, and the loop goes on to the next
    // component.
    if (!shell::Db::next(card)) continue;
    c.name = card.value(0).toString();
    c.purchase = Currency::fromVariant(card.value(1));
    c.retail = Currency::fromVariant(card.value(2));
    c.unit = card.value(3).toString();
    c.code = card.value(4).toString();
  }
}

// Distinct live goods (neither marked nor deleted), one to seven of each.
std::vector<Component> randomComponents(std::mt19937& random) {
  std::vector<Component> components;
  std::vector<int> taken;
  // Draws until enough keys pass the filter. Multiples of 3 and of 50 are refused, which leaves
  // about 65 keys of every 100, and repeats are refused too; the loop ends only if kGoods holds at
  // least kComponents keys that pass.
  while (components.size() < static_cast<size_t>(kComponents)) {
    const int goods = std::uniform_int_distribution<int>(1, benchdata::kGoods)(random);
    if (goods % 3 == 0 || goods % 50 == 0 || std::find(taken.begin(), taken.end(), goods) != taken.end()) continue;
    taken.push_back(goods);
    // The quantity follows from the key, so the same goods get the same quantity in every draw:
    // key 10 gives 1 + 10 % 7 = 4, key 13 gives 7.
    components.push_back({goods, Currency::fromInt(1 + goods % 7), {}, {}, {}, {}, {}});
  }
  return components;
}

// Fills both the coded values (setVle) and the texts of the edit fields, as a document made here
// has no window to fill them. The firm code "1" is the one that measure() puts in the settings and
// rawPosting() writes.
void header(receipt::AssemblyDocument& document) {
  using namespace receipt::assembly;
  document.setVle(VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
  document.setVle(VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
  document.setVle(VleWarehouseKey, QStringLiteral("sklad1"), QString::number(kWarehouse));
  document.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), QStringLiteral("Склад 2"));
  document.ed_firm = QStringLiteral("Моя фирма");
  document.ed_sklad = QStringLiteral("Склад 2");
  document.ed_osn = QStringLiteral("Заказ");
  document.ed_date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
  document.SpinEdit1 = 2;
}

// The raw writes of the same posting in one transaction: the generator
// reads, the save's deletes and inserts, the journal's mark, the goods'
// balance locks, the outflows, the card and the inflow; one commit.
void rawPosting(shell::Db& db, const std::vector<Component>& components) {
  const QDate date = QDate::currentDate();
  const QTime time = QTime::currentTime();
  // The generator's key serves twice: as the number FID of the document's row and, turned into
  // text, as the FNUMDOC that ties the lines, the journal row and the ledger rows together.
  const qint64 key = db.idCounter(QStringLiteral("GEN_TDPRICHOD_ID"));
  const QString number = QString::number(key);
  // The result is dropped on purpose of the comparison: the statement stands here only so that its
  // cost is part of the raw time, like the two deletes after it.
  db.scalarPrepared(QStringLiteral("select max(FREG1) from TJPRICHOD where FNUMDOC = ?"), {number});
  db.execPrepared(QStringLiteral("delete from TDPRICHOD where FID = ?"), {key});
  db.execPrepared(QStringLiteral("delete from TDDPRICHOD where FNUMDOC = ?"), {number});
  Currency purchase, retail;
  int line = 0;
  for (const Component& c : components) {
    // Each line's sum is rounded to two places before it is added up, so the document's totals
    // equal the sum of the stored lines. For example 3 x 1.234 = 3.702 is stored and added as
    // 3.70.
    const Currency purchaseSum = c.quantity.multiplied(c.purchase).rounded(2);
    const Currency retailSum = c.quantity.multiplied(c.retail).rounded(2);
    // The values follow the column list, where the retail price comes before the purchase price
    // but the purchase sum before the retail sum. ++line numbers the lines from 1 to kComponents,
    // and the read-back below sorts by that number.
    db.execPrepared(
        QStringLiteral("insert into TDDPRICHOD (FID, FTOVAR, FKOLUP, FNUMDOC, FDESCR, FCENAR, FCENAZ, FPROZ, FIZM, "
                       "FSHKOD, FKOD, FKOL, FNS, FSUMZS, FSUMRS, FUP) values "
                       "(?, ?, 1, ?, ?, ?, ?, 0, ?, '', ?, ?, ?, ?, ?, 1)"),
        {db.idCounter(QStringLiteral("GEN_TDDPRICHOD_ID")), c.goods, number, c.name, c.retail.toVariant(),
         c.purchase.toVariant(), c.unit, c.code, c.quantity.toVariant(), ++line, purchaseSum.toVariant(),
         retailSum.toVariant()});
    purchase += purchaseSum;
    retail += retailSum;
  }
  // Written after the lines because the two totals are known only once the loop has added them up.
  db.execPrepared(QStringLiteral("insert into TDPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FFIRM, FSCLAD, "
                                 "FRORDER, FOSN, FAVTOR, FPFIRM, FUD) values "
                                 "(?, ?, ?, ?, ?, ?, '1', ?, 0, 'Заказ', 'Сборщик', '1', 0)"),
                  {key, number, purchase.toVariant(), retail.toVariant(), date, time, kWarehouse});
  // The journal row goes in with FREG1 = 0, and the update that follows turns it to 1; the
  // condition on FREG1 = 0 there needs this order.
  db.execPrepared(
      QStringLiteral("insert into TJPRICHOD (FID, FNUMDOC, FSUMZ, FSUMR, FDATE, FTIME, FUD, FREG1, FREG2, FREG3, "
                     "FREG4, FPFIRM, FSKLAD) values (?, ?, ?, ?, ?, ?, 0, 0, 2, 0, 0, '1', ?)"),
      {db.idCounter(QStringLiteral("GEN_TJPRICHOD_ID")), number, purchase.toVariant(), retail.toVariant(), date, time,
       kWarehouse});
  db.execPrepared(QStringLiteral("update TJPRICHOD set FREG1 = 1 where FNUMDOC = ? and FREG1 = 0"), {number});
  // Setting FID to itself changes no value, but the update makes this transaction the holder of
  // the balance row until the commit, so another transaction cannot change it in between.
  for (const Component& c : components)
    db.execPrepared(QStringLiteral("update TOSTATOK_LAST set FID = FID where FSCLAD = ? and FTOVAR = ?"),
                    {kWarehouse, c.goods});
  // One text serves the outflows and the inflow; they differ in the bound values, with FKODOB 2
  // for an outflow and 1 for the inflow. The literals 1, '1' and 1 are not bound, so thirteen
  // values go with it.
  const auto ledger = QStringLiteral(
      "insert into TOSTATOK (FID, FSUMZS, FSUMRS, FCENAR, FCENAZ, FNUMDOC, FNS, FDATE, FTIME, FTOVAR, FCODEDOC, "
      "FSCLAD, FPFIRM, FKODOB, FKOL, FUP) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, '1', ?, ?, 1)");
  // Reserves all the outflow keys with one generator call. gen_id returns the value after the
  // step, so taking kComponents off gives the key just before the block: from 1000 it returns
  // 1050, ledgerKey starts at 1000, and the rows get 1001 to 1050.
  qint64 ledgerKey = db.scalarPrepared(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, cast(? as integer)) from "
                                                      "RDB$DATABASE"),
                                       {kComponents})
                         .toLongLong() -
                     kComponents;
  {
    // The outflows are built from the stored lines and not from the components in memory, so the
    // raw side pays for this read as well. The inner block ends the query's life before the
    // product is written.
    QSqlQuery lines = db.exec(QStringLiteral("select FTOVAR, FKOL, FCENAZ, FCENAR, FSUMZS, FSUMRS, FNS from "
                                             "TDDPRICHOD where FNUMDOC = ? order by FNS"),
                              {number});
    std::vector<QVariantList> rows;
    while (shell::Db::next(lines))
      rows.push_back({lines.value(0), lines.value(1), lines.value(2), lines.value(3), lines.value(4), lines.value(5),
                      lines.value(6)});
    // The indexes follow the select above, the values the ledger's column list: r[4] and r[5] are
    // the sums, r[3] the retail and r[2] the purchase price, r[6] the line number, r[0] the goods
    // and r[1] the quantity.
    for (const QVariantList& r : rows)
      db.execPrepared(ledger,
                      {++ledgerKey, r[4], r[5], r[3], r[2], number, r[6], date, time, r[0], kWarehouse, 2, r[1]});
  }
  const qint64 product = db.idCounter(QStringLiteral("GEN_TNOMENKL_ID"));
  // The new card takes the document's totals as its prices. Its barcode is "2" and the key padded
  // to 11 digits, so key 1234 gives 200000001234, twelve characters.
  db.execPrepared(
      QStringLiteral("insert into TNOMENKL (FID, FKOD, FGROUP, FDESCR, FCENAZ, FCENAR, FCENAO, FIZM, FKOLUP, "
                     "FSHKOD, FSKLAD, FDATAV, FSROK, FIZGOT, FSTRANA, FUD) values "
                     "(?, ?, 2, 'Набор', ?, ?, ?, 'компл', 1, ?, ?, ?, ?, ' ', ' ', 0)"),
      {product, QString::number(product), purchase.toVariant(), retail.toVariant(), retail.toVariant(),
       QStringLiteral("2") + QString::number(product).rightJustified(11, u'0'), kWarehouse, number, number});
  // With a step of 1 the returned value is itself the new key, so nothing is taken off as was done
  // for the block of outflows.
  const qint64 inflowKey =
      db.scalarPrepared(QStringLiteral("select gen_id(GEN_TOSTATOK_ID, cast(? as integer)) from RDB$DATABASE"), {1})
          .toLongLong();
  // The quantity is 1, so the sums and the prices of the inflow are the same two totals.
  db.execPrepared(ledger, {inflowKey, purchase.toVariant(), retail.toVariant(), retail.toVariant(),
                           purchase.toVariant(), number, 1, date, time, product, kWarehouse, 1, 1});
  // The only commit of the function: until here the whole posting is one transaction, and the cost
  // of making it durable falls inside the caller's timer.
  db.commit();
}

// Takes a copy to sort and needs at least one value. Five values give the third smallest; an even
// count would give the upper of the two middle ones.
double median(std::vector<long long> values) {
  std::sort(values.begin(), values.end());
  return static_cast<double>(values[values.size() / 2]);
}

// sendEvent runs the handlers before it returns, so the events can live on the stack and the press
// is fully handled before the release goes out.
void send(QWidget* widget, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// Answers the quantity dialog with 1 as soon as it shows.
class AnswerAtOnce : public QObject {
 public:
  explicit AnswerAtOnce(receipt::QuantityDialog& dialog) : dialog_(dialog) { dialog.installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // At the Show event the dialog is still being opened, so the answer is put off with a zero
    // timer until the event loop runs again, which for a modal dialog is its own loop. Without the
    // answer the timed call would wait for a user.
    if (watched == &dialog_ && event->type() == QEvent::Show)
      QTimer::singleShot(0, &dialog_, [this] {
        dialog_.Edit1->setText(QStringLiteral("1"));
        send(dialog_.Edit1, Qt::Key_Return, QStringLiteral("\r"));
      });
    // The event is only watched: false lets the dialog handle it as usual.
    return false;
  }

 private:
  receipt::QuantityDialog& dialog_;
};

bool measurePosting(benchdata::ShopRun& run, shell::ShellServices& services) {
  shell::Db& db = run.db;
  // Collects the messages the posting would have shown to the user; they are printed only when a
  // posting does not end as Posted.
  QStringList said;
  receipt::ReceiptContext context{services, [&said](const QString& text) { said << text; },
                                  [](const receipt::ReceiptQuestion&) { return true; }};
  receipt::AssemblyDialogs boxes;
  QStringList answers;
  // Stands in for the input boxes: the prepared answers are handed out in the order of the
  // questions, and a question beyond them gets nullopt instead of a wait.
  boxes.input = [&answers](const QString&, const QString&, const QString&) -> std::optional<QString> {
    if (answers.isEmpty()) return std::nullopt;
    return answers.takeFirst();
  };
  // The fixed seed repeats the same goods from run to run. Both lambdas draw from this one
  // generator, so a raw round and a posted round use different components, and changing the order
  // of the calls changes the goods.
  std::mt19937 random(20261213);
  bool failed = false;
  int products = 0;
  // The shop's own ledger rows share document numbers with new ones.
  const qint64 ledgerTop = db.scalar(QStringLiteral("select max(FID) from TOSTATOK")).toLongLong();
  const auto post = [&] {
    receipt::AssemblyDocument document;
    header(document);
    for (const Component& c : randomComponents(random)) {
      const int row = document.appendLine();
      // The quantity is set only if the line was filled; a failed fill or a true result from
      // setLineQuantity fails the whole measurement, though the round still goes on.
      if (!receipt::FillLine(context, document, row, QString::number(c.goods)) ||
          receipt::setLineQuantity(document, row, c.quantity.toString(), false))
        failed = true;
    }
    receipt::Itogo(context, document);
    // Refilled for each posting, as the input box takes the answers out of the list.
    answers = {QStringLiteral("Набор"), QStringLiteral("2"), QStringLiteral("1")};
    // The timer starts after the lines and totals are ready, so the figure covers the post command
    // alone.
    QElapsedTimer timer;
    timer.start();
    const receipt::PostingResult result =
        receipt::SpeedButton3Click(context, document, boxes, receipt::AssemblyCard{QStringLiteral("компл"), 0});
    const long long us = timer.nsecsElapsed() / 1000;
    if (result.status != receipt::PostingStatus::Posted) {
      std::printf("posting failed: %s\n", qUtf8Printable(said.join(u'\n')));
      failed = true;
    } else if (db.scalar(QStringLiteral("select count(*) from TOSTATOK where FNUMDOC = ? and FID > ?"),
                         {result.number, ledgerTop})
                   .toInt() == kComponents + 1) {
      // Counts a product only if its number has exactly 51 new ledger rows, 50 outflows and one
      // inflow.
      ++products;
    }
    return us;
  };
  const auto raw = [&] {
    std::vector<Component> components = randomComponents(random);
    readCards(db, components);
    QElapsedTimer timer;
    timer.start();
    rawPosting(db, components);
    return timer.nsecsElapsed() / 1000;
  };
  // One untimed round of each side first, so that first-use costs stay out of the medians. This
  // posting still counts in products, hence the rounds() + 1 below.
  raw();
  post();
  std::vector<long long> rawUs, postedUs;
  for (int i = 0; i < rounds(); ++i) {
    rawUs.push_back(raw());
    postedUs.push_back(post());
  }
  const double rawMedian = median(rawUs);
  const double postedMedian = median(postedUs);
  std::printf("[%s] a %d-component assembly posted, %d round(s), medians:\n", run.kind, kComponents, rounds());
  std::printf("raw transaction, same statements, one commit   %9.0f us\n", rawMedian);
  std::printf("SpeedButton3Click (sborka2 + sborka)            %9.0f us (x%4.2f raw)\n", postedMedian,
              postedMedian / rawMedian);
  std::printf("  products with all their rows: %d of %d\n", products, rounds() + 1);
  // Needs three things: no failed line or posting, complete rows for every product including the
  // first untimed one, and a ratio within the ceiling.
  return !failed && products == rounds() + 1 && postedMedian / rawMedian <= kCeiling;
}

bool measurePicking(benchdata::ShopRun& run, shell::ShellServices& services) {
  shell::Db& db = run.db;
  // The dialog is declared before its event filter and before the window, so it is destroyed after
  // both of them, and their references to it stay valid.
  receipt::Tf_vvod_sborka quantity;
  AnswerAtOnce answer(quantity);
  receipt::Tf_sborka window({}, services);
  window.setDialogs({[](const QString&) {}, [](const QString&, const QString&) { return true; }, {}, {}});
  receipt::SborkaNeighbours neighbours;
  // The window is handed this same dialog at every request, which is the one the filter watches.
  neighbours.quantityDialog = [&quantity] { return &quantity; };
  window.setNeighbours(std::move(neighbours));
  window.openNewDocument();
  // Handles the events still pending from opening the document, so that they do not land in the
  // first key's time.
  QApplication::processEvents();

  std::vector<QString> keys;
  // Cuts the two-character prefix and the leading zeros off: 4600000001234 becomes the goods key
  // 1234.
  for (const QString& code : benchscan::plainCodes(pickedKeys())) keys.push_back(QString::number(code.mid(2).toInt()));
  QSqlQuery goodsRow = db.prepare(QStringLiteral("select * from TNOMENKL where FID = ?"));
  QSqlQuery balance = db.prepare(QStringLiteral("select FITOGO from TOSTATOK_LAST where FSCLAD = ? and FTOVAR = ?"));
  const benchscan::Figures raw = benchscan::timeEach(keys, [&](const QString& key) {
    benchscan::firstValue(goodsRow, key.toInt());
    balance.bindValue(0, kWarehouse);
    balance.bindValue(1, key.toInt());
    if (balance.exec())
      while (balance.next()) {
      }
  });
  // Counts over both passes of timeEach, the warming one and the timed one, so 200 keys must give
  // 400; the printed line halves it.
  int shown = 0;
  const benchscan::Figures picked = benchscan::timeEach(
      keys,
      [&](const QString& key) {
        window.vibor_n(key);
        if (window.document().rowCount() == 2 && !window.ed_itog_z->text().isEmpty()) ++shown;
      },
      [&](const QString&) { window.openNewDocument(); });
  std::printf("[%s] a picked key to its line and totals shown, %d keys on %d goods:\n", run.kind, pickedKeys(),
              benchdata::kGoods);
  std::printf("vibor_n + quantity dialog  median %8.1f us (raw %6.1f, +%6.1f), p99 %8.1f us (raw %6.1f, +%6.1f)\n",
              picked.medianUs, raw.medianUs, picked.medianUs - raw.medianUs, picked.p99Us, raw.p99Us,
              picked.p99Us - raw.p99Us);
  std::printf("  lines shown: %d of %d\n", shown / 2, pickedKeys());
  // The same line without the window and its dialog: the look-ups, the line
  // and the totals of the core.
  receipt::ReceiptContext context{services, [](const QString&) {},
                                  [](const receipt::ReceiptQuestion&) { return true; }};
  receipt::AssemblyDocument document;
  const benchscan::Figures core = benchscan::timeEach(
      keys,
      [&](const QString& key) {
        // A key that yields no request leaves the document without a quantity or totals, and the
        // step just ends.
        if (const auto request = receipt::vibor_n(context, document, key)) {
          receipt::setLineQuantity(document, request->row, QStringLiteral("1"), false);
          receipt::Itogo(context, document);
        }
      },
      [&](const QString&) {
        document = receipt::AssemblyDocument();
        header(document);
      });
  std::printf("  of which the core (vibor_n, the quantity, Itogo): median %8.1f us, p99 %8.1f us\n", core.medianUs,
              core.p99Us);
  // Ten times the median measured above the raw look-ups on a loaded machine (about 14 ms).
  return shown == 2 * pickedKeys() && picked.medianUs <= raw.medianUs + 150000.0;
}

bool measure(benchdata::ShopRun& run) {
  QTemporaryDir folder;
  shell::ShellServices services(run.db);
  // The logs go to the temporary folder, which is removed with everything in it when measure()
  // returns.
  services.logs = shell::Logs(folder.path() + u'/');
  services.session.user_name = QStringLiteral("Сборщик");
  services.session.rights = 7;
  services.settings.commit_it = true;
  services.settings.nowar = true;
  services.settings.firm = QStringLiteral("1");
  services.settings.sklad = QString::number(kWarehouse);
  // Both measurements are run before their results are joined, so a failed posting does not hide
  // the figures of the picking.
  const bool posting = measurePosting(run, services);
  const bool picking = measurePicking(run, services);
  std::fflush(stdout);
  return posting && picking;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  return benchdata::onEmbeddedAndServerInFullRun(measure) ? 0 : 1;
}
