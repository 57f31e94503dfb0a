// Times a scan at the receipt window: from the Enter of a scanned code typed into the entry line, through the
// quantity dialog answered at once, to the line and the totals shown, beside the raw indexed look-up of its goods;
// then codes typed as a scanner types them, 8 ms a character, while earlier codes are still being entered.
#include "bench/connection_kinds.h"
#include "bench/scan_timing.h"
#include "bench/shop_data.h"
#include "receipt/ui/prichod.h"
#include "receipt/ui/receipt_lines_model.h"
#include "receipt/ui/vvod.h"
#include "shell/number_locale.h"
#include "shell/shell_services.h"
#include "shell/ui/cached_frames_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <set>
#include <vector>

namespace {

// 400 codes keep both runs, server start included, inside a minute on two
// cores; DERADO7RE_FULL_BENCH=1 times the scan benchmarks' full 2,000.
int timedCodes() { return benchscan::timedCodes(400); }
constexpr int kTypedCodes = 20;
constexpr int kKeyGapMs = 8;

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
    if (watched == &dialog_ && event->type() == QEvent::Show)
      QTimer::singleShot(0, &dialog_, [this] {
        dialog_.Edit1->setText(QStringLiteral("1"));
        send(dialog_.Edit1, Qt::Key_Return, QStringLiteral("\r"));
      });
    return false;
  }

 private:
  receipt::QuantityDialog& dialog_;
};

bool measure(benchdata::ShopRun& run) {
  if (benchscan::skipped(run.kind)) return true;
  shell::Db& db = run.db;
  QTemporaryDir logs;
  shell::ShellServices services(db);
  services.logs = shell::Logs(logs.path());
  services.session.rights = 7;
  services.settings.sklad = QStringLiteral("1");
  services.settings.firm = QStringLiteral("1");

  receipt::Tf_vvod quantity;
  receipt::Tf_vvod_dop extra;
  AnswerAtOnce answerQuantity(quantity);
  AnswerAtOnce answerExtra(extra);
  receipt::Tf_prichod window({}, services);
  window.setDialogs({[](const QString&) {}, [](const QString&, const QString&) { return true; }});
  receipt::PrichodNeighbours neighbours;
  neighbours.quantityDialog = [&quantity] { return &quantity; };
  neighbours.extraQuantityDialog = [&extra] { return &extra; };
  window.setNeighbours(std::move(neighbours));
  window.resize(1024, 700);
  window.openNewReceipt();
  QApplication::processEvents();

  const std::vector<QString> codes = benchscan::plainCodes(timedCodes());
  benchscan::RawScan raw(db);

  // The digits go in untimed; the Enter, the look-up, the dialog, the line
  // and the totals are timed. A receipt of one line each time.
  int shown = 0;
  const auto typeDigits = [&](const QString& c) {
    window.document().clearLines();
    window.linesModel()->refresh();
    for (const QChar digit : c) send(window.Edit2, digit.unicode(), QString(digit));
    QApplication::processEvents();
  };
  // The raw look-ups timed twice: one code after another, and in turn with
  // the scans, each after the same untimed typing and painting as a scan's,
  // which leaves the database idle for as long. The scan is held to the second.
  const benchscan::Figures rawBackToBack = benchscan::timeEach(codes, [&](const QString& c) { raw.goodsRow(c); });
  benchscan::PaintWatch painted(nullptr);
  painted.counting = false;
  int entered = 0;
  const auto enter = [&](const QString&) {
    painted.counting = true;
    send(window.Edit2, Qt::Key_Return, QStringLiteral("\r"));
    QApplication::processEvents();  // the line and the totals painted, the panel gone
    painted.counting = false;
    ++entered;
    if (window.linesModel()->rowCount() == 1 && window.document().cell(1, receipt::ColQuantity) == u"1" &&
        !window.ed_itog_z->text().isEmpty())
      ++shown;
  };
  const benchscan::InTurn inTurn = benchscan::timeInTurn(
      codes,
      [&](const QString& c) {
        typeDigits(c);
        send(window.Edit2, Qt::Key_Backspace, QStringLiteral("\b"));
      },
      [&](const QString& c) { raw.goodsRow(c); }, typeDigits, enter);
  const benchscan::Figures& rawFigures = inTurn.first;
  const benchscan::Figures& scan = inTurn.second;
  std::printf("scan at the receipt window (%s), %d codes on %d goods:\n", run.kind, timedCodes(), benchdata::kGoods);
  std::printf(
      "Enter to the line and totals shown  median %8.1f us (raw %6.1f, +%6.1f), p99 %8.1f us (raw %6.1f, "
      "+%6.1f)\n",
      scan.medianUs, rawFigures.medianUs, scan.medianUs - rawFigures.medianUs, scan.p99Us, rawFigures.p99Us,
      scan.p99Us - rawFigures.p99Us);
  std::printf("  the raw look-ups one after another: median %6.1f us, p99 %6.1f us\n", rawBackToBack.medianUs,
              rawBackToBack.p99Us);
  std::printf("  painted a scan: %.1f widgets, %.0f px\n", double(painted.paints) / entered,
              double(painted.area) / entered);
  if (benchscan::PaintWatch::detailed()) painted.printDetail(entered);
  benchscan::saveScreen("receipt");
  std::printf("  lines shown: %d of %d\n", shown / 2, timedCodes());
  // The same line given its quantity and prices (the audit restore's call):
  // the look-ups, the line and the totals without the dialog.
  const benchscan::Figures direct = benchscan::timeEach(
      codes,
      [&](const QString& c) {
        window.vibor_ex_in(shell::Currency::fromInt(1), shell::Currency::fromInt(10), shell::Currency::fromInt(20),
                           QString::number(c.mid(2).toInt()));
      },
      [&](const QString&) {
        window.document().clearLines();
        window.linesModel()->refresh();
      });
  std::printf("  of which without the dialog (vibor_ex_in): median %8.1f us, p99 %8.1f us\n", direct.medianUs,
              direct.p99Us);

  // A scanner's keys come every 8 ms whatever the window is doing: every
  // code must end as its own line, none mixed with the next.
  window.document().clearLines();
  window.linesModel()->refresh();
  const std::vector<QString> typed = benchscan::plainCodes(kTypedCodes + 50);
  std::vector<QString> distinct;
  std::set<QString> seen;
  for (const QString& c : typed)
    if (distinct.size() < static_cast<size_t>(kTypedCodes) && seen.insert(c).second) distinct.push_back(c);
  QString keys;
  for (const QString& c : distinct) keys += c + u'\r';
  int sent = 0;
  QTimer scanner;
  scanner.setTimerType(Qt::PreciseTimer);
  scanner.setInterval(kKeyGapMs);
  QObject::connect(&scanner, &QTimer::timeout, &window, [&] {
    if (sent >= keys.size()) {
      scanner.stop();
      return;
    }
    const QChar c = keys[sent++];
    const int key = c == u'\r' ? int(Qt::Key_Return) : c.unicode();
    QApplication::postEvent(window.Edit2, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
  });
  scanner.start();
  QElapsedTimer typing;
  typing.start();
  // Every key sent and every code entered, or a generous bound.
  while (typing.elapsed() < 60000 &&
         (scanner.isActive() || window.document().rowCount() - 1 < static_cast<int>(distinct.size())))
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  QApplication::processEvents();
  int intact = 0;
  for (int row = 1; row < window.document().rowCount(); ++row) {
    const QString expected = QString::number(distinct[static_cast<size_t>(row - 1)].mid(2).toInt());
    if (window.document().cell(row, receipt::ColGoods).trimmed() == expected) ++intact;
  }
  std::printf("  %d codes typed at %d ms a character: %d lines, %d of them the goods typed\n", kTypedCodes, kKeyGapMs,
              window.document().rowCount() - 1, intact);

  // The ceiling leaves more than ten times the room of the p99 measured
  // above the raw look-up's on a loaded machine (up to about 10 ms through
  // the server); the typed codes must all arrive, each as its own line.
  return shown == 2 * timedCodes() && intact == kTypedCodes && window.document().rowCount() - 1 == kTypedCodes &&
         scan.p99Us <= rawFigures.p99Us + 100000.0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  shell::keepPointInNumbers();
  shell::installCachedFramesStyle();  // as the program styles itself
  return benchdata::onEmbeddedAndServer(measure) ? 0 : 1;
}
