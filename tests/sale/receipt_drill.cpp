// A receipt desk without a screen, for the drills: posts purchases through the receipt's posting (with the supplier's
// cash order and the catalogue prices), on a database file or a server, and posts a saved receipt again.
//
//   receipt_drill post   --home F --database D [--host H --password P] [--receipts N] [--goods 5,6]
//   receipt_drill save   --home F --database D ...
//   receipt_drill repost --home F --database D ... --number NUMBER
//
// It prints one line per result: "posted <number> <attempts>", "saved <number>", "failed <status> <reason>", and
// "told <text>" for every message.
#include "receipt/receipt_document.h"
#include "receipt/receipt_posting.h"
#include "receipt/receipt_saving.h"
#include "sale/sale_posting.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <cstdio>

namespace {

void out(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

struct ReceiptDesk {
  shell::Db& db;
  shell::ShellServices services{db};
  receipt::ReceiptContext context{services, [](const QString& text) { out(QStringLiteral("told ") + text); },
                                  [](const receipt::ReceiptQuestion& q) {
                                    // Yes to the confirmation; the follow-up closes the window.
                                    return !q.text.isEmpty();
                                  }};

  ReceiptDesk(shell::Db& database, const QString& home) : db(database) {
    services.logs = shell::Logs(home);
    services.session.user_name = QStringLiteral("Кладовщик");
    services.session.rights = 7;
    shell::Settings& s = services.settings;
    s.commit_it = true;
    s.velokass = true;
    s.avt_cena = QStringLiteral("1");
  }

  // A purchase of our firm "1" from supplier "17" into warehouse 0.
  static receipt::ReceiptDocument purchase() {
    receipt::ReceiptDocument document;
    document.setVle(receipt::VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
    document.setVle(receipt::VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
    document.setVle(receipt::VleSupplierCode, QStringLiteral("Postav"), QStringLiteral("17"));
    document.setVle(receipt::VleSupplierName, QStringLiteral("Namepostav"), QStringLiteral("Поставщик"));
    document.ed_firm = QStringLiteral("Моя фирма");
    document.ed_post = QStringLiteral("Поставщик");
    document.ed_date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    return document;
  }

  // Another desk winning every attempt leaves the receipt saved and unposted,
  // and the operator is told to post it again: the drill does, a few times.
  bool post(receipt::ReceiptDocument& document) {
    for (int press = 1;; ++press) {
      const receipt::PostingResult result = receipt::ProvedPrichod(context, document);
      if (result.status == receipt::PostingStatus::Posted) {
        out(QStringLiteral("posted %1 %2").arg(result.number).arg(result.attempts));
        return true;
      }
      const bool lostToAnotherDesk =
          result.status == receipt::PostingStatus::Failed && result.attempts >= sale::kPostingAttempts;
      if (!lostToAnotherDesk || press >= kPresses) {
        out(QStringLiteral("failed %1 %2").arg(static_cast<int>(result.status)).arg(result.reason));
        return false;
      }
      out(QStringLiteral("again %1").arg(result.number));
    }
  }
  static constexpr int kPresses = 5;

  // One line per goods: quantity 2 at 61 / 101.
  static receipt::ReceiptDocument newPurchase(const QStringList& goods) {
    receipt::ReceiptDocument document = purchase();
    for (const QString& key : goods) {
      const int row = document.appendLine();
      document.setCell(row, receipt::ColGoods, key);
      document.setCell(row, receipt::ColName, QStringLiteral("Товар ") + key);
      document.setCell(row, receipt::ColQuantity, QStringLiteral("2"));
      document.setCell(row, receipt::ColPurchasePrice, QStringLiteral("61"));
      document.setCell(row, receipt::ColRetailPrice, QStringLiteral("101"));
      document.setCell(row, receipt::ColPurchaseSum, QStringLiteral("122"));
      document.setCell(row, receipt::ColRetailSum, QStringLiteral("202"));
    }
    return document;
  }

  bool postNew(const QStringList& goods) {
    receipt::ReceiptDocument document = newPurchase(goods);
    return post(document);
  }

  // Saved unposted, for desks to open.
  bool saveNew(const QStringList& goods) {
    receipt::ReceiptDocument document = newPurchase(goods);
    const receipt::SaveOutcome outcome = receipt::SavePrichod(context, document);
    if (outcome.status != receipt::SaveStatus::Saved) {
      out(QStringLiteral("failed %1 %2").arg(static_cast<int>(outcome.status)).arg(outcome.detail));
      return false;
    }
    out(QStringLiteral("saved ") + document.ed_num);
    return true;
  }

  // The saved receipt `number` opened again with its lines, and posted.
  bool repost(const QString& number) {
    receipt::ReceiptDocument document = purchase();
    document.ed_num = number;
    document.doc_saved = true;
    QSqlQuery lines = db.exec(QStringLiteral("select FTOVAR, FDESCR, FKOL, FCENAZ, FCENAR, FSUMZS, FSUMRS from "
                                             "TDDPRICHOD where FNUMDOC = ? order by FID"),
                              {number});
    while (shell::Db::next(lines)) {
      const int row = document.appendLine();
      const auto amount = [&](int column) { return shell::Currency::fromVariant(lines.value(column)).toString(); };
      document.setCell(row, receipt::ColGoods, lines.value(0).toString());
      document.setCell(row, receipt::ColName, lines.value(1).toString().trimmed());
      document.setCell(row, receipt::ColQuantity, amount(2));
      document.setCell(row, receipt::ColPurchasePrice, amount(3));
      document.setCell(row, receipt::ColRetailPrice, amount(4));
      document.setCell(row, receipt::ColPurchaseSum, amount(5));
      document.setCell(row, receipt::ColRetailSum, amount(6));
    }
    return post(document);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("post or repost"));
  for (const char* name : {"home", "database", "host", "password", "receipts", "goods", "number"})
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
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
    ReceiptDesk desk(db, home);
    if (command == u"repost") return desk.repost(parser.value(QStringLiteral("number"))) ? 0 : 1;
    const QStringList goods = parser.isSet(QStringLiteral("goods"))
                                  ? parser.value(QStringLiteral("goods")).split(u',')
                                  : QStringList{QStringLiteral("5"), QStringLiteral("6")};
    if (command == u"save") return desk.saveNew(goods) ? 0 : 1;
    const int receipts =
        parser.isSet(QStringLiteral("receipts")) ? parser.value(QStringLiteral("receipts")).toInt() : 1;
    for (int i = 0; i < receipts; ++i)
      if (!desk.postNew(goods)) return 1;
    return 0;
  } catch (const shell::DbError& error) {
    out(QStringLiteral("failed ") + error.text());
    return 2;
  }
}
