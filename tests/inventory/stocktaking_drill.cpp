// A stocktaking desk without a screen, for the drills: fills a count of warehouse 0 from the balances, counts, saves
// and posts it; or posts a saved stocktaking again.
//
//   stocktaking_drill post   --home F --database D [--host H --password P]
//   stocktaking_drill repost --home F --database D ... --number NUMBER
//
// It prints one line per result: "posted <number>", "failed <outcome>", and "told <text>" for every message.
#include "inventory/stocktaking_counting.h"
#include "inventory/stocktaking_list.h"
#include "inventory/stocktaking_posting.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// Each line is flushed at once because a process stopped dead loses what is still in its stdio
// buffer, and stdout into a pipe is normally buffered in blocks.
void out(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// The members are built in declaration order: services needs db, and context needs services, so
// they can't be reordered. Messages go to stdout, and every question is answered yes, so the drill
// never waits for a person.
struct StocktakingDesk {
  shell::Db& db;
  shell::ShellServices services{db};
  stock::StocktakingContext context{services, [](const QString& text) { out(QStringLiteral("told ") + text); },
                                    [](const QString&, const QString&) { return true; }};
  stock::StocktakingDocument document;

  StocktakingDesk(shell::Db& database, const QString& home) : db(database) {
    services.logs = shell::Logs(home);
    services.session.user_name = QStringLiteral("Кладовщик");
    services.session.rights = 7;
    services.settings.firm = QStringLiteral("1");
    services.settings.sklad = QStringLiteral("0");
  }

  // An outcome other than Done is printed as its enum number, so reordering the enumerators
  // changes what the drill prints. Database errors aren't caught here; they pass up to main.
  bool post() {
    const stock::StocktakingOutcome outcome = stock::postCommand(context, document);
    if (outcome == stock::StocktakingOutcome::Done) {
      out(QStringLiteral("posted %1").arg(document.header.id));
      return true;
    }
    out(QStringLiteral("failed %1").arg(static_cast<int>(outcome)));
    return false;
  }

  // Goods 5 counted 12 (book 10), goods 6 counted 1 (book 4).
  bool postNew() {
    stock::prepareNew(context, document);
    stock::fillFromBalances(db, document, {});
    // Lines are matched by goods key, so the order in which the fill returns them doesn't matter,
    // and goods other than 5 and 6 keep the count the fill gave them.
    for (stock::StocktakingLine& line : document.lines) {
      if (line.goods == 5) line.counted = shell::Currency::fromInt(12);
      if (line.goods == 6) line.counted = shell::Currency::fromInt(1);
    }
    // Called once the counts are final and before the post, so it works on 12 and 1, not on the
    // filled quantities.
    document.Itogo();
    return post();
  }

  // The saved stocktaking `number` as the window held it after its save.
  bool repost(qint64 number) {
    // The order matters: prepareNew starts a fresh document and clears inv_saved, so the flag and
    // the number are set after it.
    stock::prepareNew(context, document);
    services.session.inv_saved = true;
    document.header.id = number;
    // The value(0) to value(8) reads below follow this column order, so a column added in the
    // middle shifts them. Differences and retail sums are not read back.
    QSqlQuery lines = db.exec(QStringLiteral("select FID, FNS, FTOVAR, FDESCR, FKOLPC, FKOLF, FCENAR, FCENAZ, FSUMZS "
                                             "from TINVS where FNUMDOC = ? order by FID"),
                              {number});
    while (shell::Db::next(lines)) {
      stock::StocktakingLine line;
      line.id = lines.value(0).toLongLong();
      line.ns = lines.value(1).toInt();
      line.goods = lines.value(2).toInt();
      line.name = lines.value(3).toString().trimmed();
      line.book = shell::Currency::fromVariant(lines.value(4));
      line.counted = shell::Currency::fromVariant(lines.value(5));
      line.retailPrice = shell::Currency::fromVariant(lines.value(6));
      line.purchasePrice = shell::Currency::fromVariant(lines.value(7));
      line.purchaseSum = shell::Currency::fromVariant(lines.value(8));
      document.lines.push_back(line);
    }
    return post();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  shell::keepPointInNumbers();
  QCommandLineParser parser;
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("post or repost"));
  for (const char* name : {"home", "database", "host", "password", "number"})
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  parser.process(application);
  // With no positional argument this is an empty string, and anything other than "repost" runs
  // postNew.
  const QString command = parser.positionalArguments().value(0);
  QString home = parser.value(QStringLiteral("home"));
  if (!home.endsWith(u'/')) home += u'/';
  shell::ConnectionParams params;
  params.databaseName = parser.value(QStringLiteral("database"));
  params.hostName = parser.value(QStringLiteral("host"));
  // isSet is tested rather than the value, so a password given as empty stays empty and only an
  // absent option takes the default.
  params.password =
      parser.isSet(QStringLiteral("password")) ? parser.value(QStringLiteral("password")) : QStringLiteral("quartzfog");
  shell::Db db;
  try {
    db.open(params);
    StocktakingDesk desk(db, home);
    // A missing or non-numeric number becomes 0 through toLongLong.
    const bool ok =
        command == u"repost" ? desk.repost(parser.value(QStringLiteral("number")).toLongLong()) : desk.postNew();
    // Commits after a refused posting too, ending any transaction the reads left open. The exit
    // code is 0 for posted, 1 for refused and 2 for a database error, which skips this commit.
    db.commit();
    return ok ? 0 : 1;
  } catch (const shell::DbError& error) {
    out(QStringLiteral("failed ") + error.text());
    return 2;
  }
}
