// A desk without a screen, for the drills: posts sales through the sale window's posting, on a database file or a
// server, with the emulated register of its own folder; and runs the start-up check of a posting cut short.
//
//   desk_drill post    --home F --database D [--host H --password P] [--sales N] [--goods 5,6] [--register R]
//                      [--lines L] [--popular K] [--seconds S] [--wait-for FILE] [--warehouse W]
//   desk_drill recover --home F --database D ...
//   desk_drill repost  --home F --database D ... --number NUMBER
//   desk_drill defer   --home F --database D ...
//   desk_drill reopen  --home F --database D ... --number NUMBER --stage listed|loaded [--keep-transaction]
//   desk_drill print   --home F --database D ...
//   desk_drill cash    --home F --database D ... --orders N
//   desk_drill services --home F --database D ... [--stage post|recover|oneoff]
//   desk_drill backup  --home F --database D ... --archive A       (the backup command, answering OK)
//   desk_drill delete-group --home F --database D ... --archive A --number GROUP
//
// R is "newer" (the second family's newer driver, the default), "first" or "none". It prints one line per result:
// "posted <number> <receipt> <attempts> <ms>", "failed <status> <reasons>", "recovered <outcome> <number>",
// "saved <number>", "refused <state>", "printed <passes>", "cash <order> <tries>", "service <status> <number>",
// "recovered-service <posted> <number>", and "told <text>" for every
// message; post ends with "prepares <n>": the statements it prepared on the server from its first sale on. With
// --wait-for FILE the desk says "waiting" at its step and goes on once FILE exists: the test holds two desks there to
// make them meet.
//
// post: sale i has L lines (1 by default; "3-5" a number between), the goods taken in turn from the list from its
// i-th on, or with --popular K at random: three lines in ten from the list's first K, the rest from the others; each
// line quantity 1 at 50; with --seconds the desk sells until that time has passed (N sales at most, without a limit
// when
// --sales is not given), and a posting's <ms> is its time from the press to the end.
//
// reopen: the seller's journal lists the sale unposted (listed) or the sale is already open for editing (loaded)
// when the desk stops; then, unless --keep-transaction, the desk's transaction ends as another window's commit
// would end it, and the seller opens it from the journal (listed) or posts it (loaded).
#include "admin/backup.h"
#include "admin/desk_names.h"
#include "admin/maintenance.h"
#include "desk_setup.h"
#include "fiscal/cash_book.h"
#include "fiscal/desk_identity.h"
#include "fiscal/devices.h"
#include "fiscal/fiscal_context.h"
#include "fiscal/print_service.h"
#include "sale/interrupted_posting.h"
#include "sale/sale_document.h"
#include "sale/sale_posting.h"
#include "sale/sale_saving.h"
#include "sale/sale_totals.h"
#include "sale/sales_journal.h"
#include "sale/shown_sale.h"
#include "services/interrupted_service.h"
#include "services/oneoff_service.h"
#include "services/service_posting.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

void out(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

struct Desk {
  shell::Db& db;
  shell::ShellServices services{db};
  fiscal::Devices devices;
  fiscal::DeviceState state;
  fiscal::FiscalContext fiscal{
      services, devices, state, [](const QString& text) { out(QStringLiteral("told ") + text); }, {}};
  sale::SaleContext context{services, [](const QString& text) { out(QStringLiteral("told ") + text); },
                            [](const QString&) { return false; }};

  Desk(shell::Db& database, const QString& home, const QString& kind)
      : db(database),
        devices(fiscal::DeviceEnvironment{
            home + QStringLiteral("devices/"), {}, home + QStringLiteral("devices/script.txt")}) {
    services.logs = shell::Logs(home);
    services.session.user_name = QStringLiteral("Кассир");
    services.session.rights = 7;
    shell::Settings& s = services.settings;
    s.nowar = true;
    s.avtokass = true;
    s.commit_it = true;
    s.l_strfr = 36;
    services.settingsWindow.E_pass_kas = QStringLiteral("1");
    if (kind != u"none") saletest::useEmulatedRegister(services, devices, state, kind != u"first");
    // Named as the main window names a desk at log-in and at each connect:
    // its id kept in its own folder, and its readable name.
    const auto name = [this, home] {
      admin::nameDesk(db, fiscal::deskIdentity(home, fiscal::thisWorkplace()),
                      fiscal::formerDeskName(services.settings.nkas));
    };
    name();
    QObject::connect(&db, &shell::Db::afterConnect, name);
  }

  void report(const sale::PostingResult& result, qint64 ms = 0) {
    if (result.status == sale::PostingStatus::Posted)
      out(QStringLiteral("posted %1 %2 %3 %4")
              .arg(result.last_posted_number.trimmed(),
                   result.fiscalNumber.isEmpty() ? QStringLiteral("-") : result.fiscalNumber)
              .arg(result.attempts)
              .arg(ms));
    else
      out(QStringLiteral("failed %1").arg(static_cast<int>(result.status)));
  }

  // One line of each of `goods`, quantity 1 at 50.
  int warehouse = 0;  // the sales' warehouse

  void fill(sale::SaleDocument& document, const QStringList& goods) {
    saletest::setRetailHeader(document, services.settings.osnprod, warehouse);
    for (const QString& item : goods) addLine(document, item);
  }
  void fill(sale::SaleDocument& document, const QString& goods) { fill(document, QStringList{goods}); }

  void addLine(sale::SaleDocument& document, const QString& goods) {
    const int row = document.appendLine();
    document.setCell(row, sale::ColGoods, goods);
    document.setCell(row, sale::ColName, QStringLiteral("Товар ") + goods);
    document.setCell(row, sale::ColUnit, QStringLiteral("шт."));
    document.setCell(row, sale::ColQuantity, QStringLiteral("1"));
    document.setCell(row, sale::ColPrice, QStringLiteral("50"));
    document.setCell(row, sale::ColCost, QStringLiteral("30"));
    document.currentRow = row;
    sale::recalculateLine(context, document, row, 4);
  }

  // The sale posted; a refused posting is posted again from its saved
  // document, as the seller presses the button again.
  bool sell(const QStringList& goods) {
    sale::SaleDocument document;
    fill(document, goods);
    QElapsedTimer press;
    press.start();
    const sale::PostingResult result = sale::ProvedRaschod(context, fiscal, document);
    report(result, press.elapsed());
    if (result.status == sale::PostingStatus::Posted) return true;
    // Refused: the sale waits saved in the journal, and the seller posts it
    // from there. Each refused press saves it again under a new number, the
    // one the journal lists next.
    QString number = document.documentNumber();
    // A receipt printed for a sale left unposted is not printed again.
    const bool refused =
        result.status == sale::PostingStatus::Failed || result.status == sale::PostingStatus::PrintedNotPosted;
    for (int press = 1; press <= 5 && refused; ++press)
      if (repost(number)) return true;
    return false;
  }

  bool defer(const QString& goods) {
    sale::SaleDocument document;
    fill(document, goods);
    if (sale::deferSale(context, document).status != sale::SaveStatus::Saved) return false;
    out(QStringLiteral("saved ") + QString::number(document.sale_doc_id));
    return true;
  }

  // The journal's way to a saved sale, with another desk posting it while
  // this one waits at `stage`.
  bool reopen(const QString& number, const QString& stage, bool keepTransaction, const QString& waitFor) {
    const qint64 key = db.scalar(QStringLiteral("select FID from TJRASCHOD where FNUMDOC = ?"), {number}).toLongLong();
    sale::SaleDocument document;
    if (stage == u"listed") {
      sale::SalesJournalModel journal(db);
      sale::SalesJournalRequest unposted;
      unposted.unpostedOnly = true;
      journal.open(unposted);
      if (journal.rowOfKey(key) < 0) {
        out(QStringLiteral("failed not listed ") + number);
        return false;
      }
    } else {
      const std::optional<sale::StoredSaleHeader> stored = sale::readStoredSaleHeader(db, number);
      if (!stored || sale::committedPostingState(db, key) != 0) {
        out(QStringLiteral("failed not unposted ") + number);
        return false;
      }
      sale::loadSaleForEditing(db, *stored, document);
    }
    if (!waitForGo(waitFor)) return false;
    if (!keepTransaction) db.rollback();
    if (stage == u"listed") {
      // The journal reads the row again before it reopens it.
      const std::optional<int> state = sale::committedPostingState(db, key);
      if (state != 0) {
        out(QStringLiteral("refused %1").arg(state.value_or(-1)));
        return true;
      }
      const std::optional<sale::StoredSaleHeader> stored = sale::readStoredSaleHeader(db, number);
      if (!stored) return false;
      sale::loadSaleForEditing(db, *stored, document);
    }
    const sale::PostingResult result = sale::ProvedRaschod(context, fiscal, document);
    report(result);
    return true;
  }

  // The print service's timer ticks until this desk finds nothing queued in
  // a transaction begun after the other desks' claims.
  bool printQueue(const QString& waitFor) {
    if (!waitForGo(waitFor)) return false;
    for (int pass = 1; pass <= 2000; ++pass) {
      if (services.settings.fr_type == 0)
        fiscal::Button1Click(fiscal);
      else
        fiscal::Button2Click(fiscal);
      if (fiscal::nextQueuedReceipt(db, false)) continue;
      db.rollback();
      if (fiscal::nextQueuedReceipt(db, false)) continue;
      out(QStringLiteral("printed %1").arg(pass));
      return true;
    }
    out(QStringLiteral("failed the queue never emptied"));
    return false;
  }

  // Cash receipt orders of 10 each; one that met another desk's cash is
  // written again, as the cashier repeats it when told to. Each conflict
  // means that the other desk committed an order meanwhile, so the repeats
  // end once it is done: the limit only stops a desk that never gets on.
  bool writeCash(int orders, const QString& waitFor) {
    if (!waitForGo(waitFor)) return false;
    for (int order = 1; order <= orders; ++order) {
      for (int tries = 1;; ++tries) {
        try {
          fiscal::CashDocument cash;
          cash.amount = shell::Currency::fromInt(10);
          cash.date = QDate::currentDate();
          cash.time = QTime::currentTime();
          cash.directionWord = QStringLiteral("Приход");
          fiscal::writeCashDocument(db, cash);
          out(QStringLiteral("cash %1 %2").arg(order).arg(tries));
          // A cashier's next order is not at once: the other desk gets its turn.
          QThread::msleep(static_cast<unsigned long>(10 + QRandomGenerator::global()->bounded(20)));
          break;
        } catch (const shell::DbError& error) {
          if (!error.isUpdateConflict() || tries == 100) {
            out(QStringLiteral("failed ") + error.text());
            return false;
          }
          QThread::msleep(static_cast<unsigned long>(10 + QRandomGenerator::global()->bounded(20)));
        }
      }
    }
    return true;
  }

  // A service sale of services 101 and 102 to client 1 by firm 7 and master
  // 1, paid in cash; or, at the next start, the services' recovery and then
  // the sale's, as the log-in runs them.
  bool sellServices(const QString& stage) {
    if (stage == u"recover") {
      const services::InterruptedService found = services::recoverInterruptedService(context, fiscal);
      out(QStringLiteral("recovered-service %1 %2").arg(found.posted ? 1 : 0).arg(found.number));
      sale::recoverInterruptedPosting(context, fiscal);
      return true;
    }
    if (stage == u"oneoff") {
      const services::OneOffResult result = services::postOneOffService(
          context, fiscal,
          {QStringLiteral("Стрижка"), QStringLiteral("150"), QStringLiteral("2"), QString(), QString(), false});
      out(QStringLiteral("oneoff %1 %2").arg(static_cast<int>(result.status)).arg(result.number));
      return result.status == services::OneOffStatus::Posted;
    }
    services::ServiceSale lines;
    for (int key : {101, 102}) lines.add(db, *services::readService(db, key), 7, 1);
    services::ServicePostingInput input;
    input.lines = lines.lines();
    input.amountText = lines.sum().toString();
    input.client = 1;
    input.firm = 7;
    input.master = 1;
    db.commit();
    const services::ServicePostingResult result = services::postServiceSale(context, fiscal, input);
    out(QStringLiteral("service %1 %2").arg(static_cast<int>(result.status)).arg(result.number));
    return result.status == services::ServicePostingStatus::Posted;
  }

  static bool waitForGo(const QString& path) {
    if (path.isEmpty()) return true;
    out(QStringLiteral("waiting"));
    for (int i = 0; i < 6000; ++i) {
      if (QFile::exists(path)) return true;
      QThread::msleep(20);
    }
    out(QStringLiteral("failed no go"));
    return false;
  }

  // Posts the saved sale `number`; a refused posting leaves `number` at the
  // sale saved in its place.
  bool repost(QString& number) {
    const std::optional<sale::StoredSaleHeader> stored = sale::readStoredSaleHeader(db, number);
    if (!stored) {
      out(QStringLiteral("failed no sale ") + number);
      return false;
    }
    sale::SaleDocument document;
    sale::loadSaleForEditing(db, *stored, document);
    const sale::PostingResult result = sale::ProvedRaschod(context, fiscal, document);
    report(result);
    if (document.sale_doc_id != 0) number = document.documentNumber();
    return result.status == sale::PostingStatus::Posted;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("post, recover or repost"));
  for (const char* name : {"home", "database", "host", "password", "sales", "goods", "register", "number", "stage",
                           "wait-for", "orders", "archive", "lines", "seconds", "popular", "warehouse"})
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  parser.addOption(QCommandLineOption(QStringLiteral("keep-transaction")));
  parser.process(application);
  const QString command = parser.positionalArguments().value(0);
  QString home = parser.value(QStringLiteral("home"));
  if (!home.endsWith(u'/')) home += u'/';

  shell::ConnectionParams params;
  params.databaseName = parser.value(QStringLiteral("database"));
  params.hostName = parser.value(QStringLiteral("host"));
  params.password =
      parser.isSet(QStringLiteral("password")) ? parser.value(QStringLiteral("password")) : QStringLiteral("quartzfog");
  shell::Db db;
  try {
    db.open(params);
    if (command == u"backup") {
      admin::BackupListener answersOk;
      const admin::BackupOutcome done =
          admin::runBackupCommand(db, {parser.value(QStringLiteral("archive")), true, false}, answersOk);
      out((done.ok ? QStringLiteral("saved ") : QStringLiteral("failed ")) + done.message);
      return done.ok ? 0 : 1;
    }
    if (command == u"delete-group") {
      const admin::MaintenanceOutcome done = admin::deleteGoodsGroup(
          db, parser.value(QStringLiteral("number")), {parser.value(QStringLiteral("archive")), false, false});
      out((done.ok() ? QStringLiteral("deleted ") : QStringLiteral("failed ")) + done.message);
      return done.ok() ? 0 : 1;
    }
    Desk desk(
        db, home,
        parser.isSet(QStringLiteral("register")) ? parser.value(QStringLiteral("register")) : QStringLiteral("newer"));
    desk.warehouse = parser.value(QStringLiteral("warehouse")).toInt();
    if (command == u"recover") {
      const sale::InterruptedPosting found = sale::recoverInterruptedPosting(desk.context, desk.fiscal);
      out(QStringLiteral("recovered %1 %2").arg(static_cast<int>(found.outcome)).arg(found.number));
      return 0;
    }
    if (command == u"repost") {
      QString number = parser.value(QStringLiteral("number"));
      return desk.repost(number) ? 0 : 1;
    }
    const QString waitFor = parser.value(QStringLiteral("wait-for"));
    if (command == u"defer") return desk.defer(QStringLiteral("5")) ? 0 : 1;
    if (command == u"reopen")
      return desk.reopen(parser.value(QStringLiteral("number")), parser.value(QStringLiteral("stage")),
                         parser.isSet(QStringLiteral("keep-transaction")), waitFor)
                 ? 0
                 : 1;
    if (command == u"print") return desk.printQueue(waitFor) ? 0 : 1;
    if (command == u"cash") return desk.writeCash(parser.value(QStringLiteral("orders")).toInt(), waitFor) ? 0 : 1;
    if (command == u"services") return desk.sellServices(parser.value(QStringLiteral("stage"))) ? 0 : 1;
    if (command != u"post") {
      out(QStringLiteral("failed unknown command ") + command);
      return 2;
    }
    const QStringList goods = parser.isSet(QStringLiteral("goods")) ? parser.value(QStringLiteral("goods")).split(u',')
                                                                    : QStringList{QStringLiteral("5")};
    const qint64 seconds = parser.value(QStringLiteral("seconds")).toLongLong();
    const int sales = parser.isSet(QStringLiteral("sales")) ? parser.value(QStringLiteral("sales")).toInt()
                      : seconds > 0                         ? std::numeric_limits<int>::max()
                                                            : 1;
    // "3-5": each sale takes a number of lines between the two.
    const QStringList lineRange = parser.value(QStringLiteral("lines")).split(u'-');
    const int fewestLines = std::max(1, lineRange.value(0).toInt());
    const int mostLines = std::max(fewestLines, lineRange.value(1).toInt());
    const int popular = std::clamp(parser.value(QStringLiteral("popular")).toInt(), 0, int(goods.size()) - 1);
    QRandomGenerator* random = QRandomGenerator::global();
    if (!waitFor.isEmpty() && !Desk::waitForGo(waitFor)) return 4;
    QElapsedTimer running;
    running.start();
    const quint64 preparesBefore = shell::Db::serverStatementPrepares();
    bool all = true;
    for (int i = 0; i < sales && (seconds <= 0 || running.elapsed() < seconds * 1000); ++i) {
      QStringList sold;
      const int lines = fewestLines + int(random->bounded(mostLines - fewestLines + 1));
      for (int line = 0; line < lines; ++line) {
        if (popular == 0) {
          sold << goods.at((i + line) % goods.size());
        } else if (random->bounded(10) < 3) {
          // Three lines in ten from the goods every desk sells.
          sold << goods.at(random->bounded(popular));
        } else {
          sold << goods.at(popular + random->bounded(int(goods.size()) - popular));
        }
      }
      all = desk.sell(sold) && all;
    }
    out(QStringLiteral("prepares %1").arg(shell::Db::serverStatementPrepares() - preparesBefore));
    return all ? 0 : 1;
  } catch (const shell::DbError& error) {
    out(QStringLiteral("failed ") + error.text());
    return 3;
  }
}
