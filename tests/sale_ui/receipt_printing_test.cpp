// The posting's paper receipts through the print window (the goods receipt read back from its PDF, the text receipt at
// the port) and the cash-order button opening the order windows for a sale or a return.
#include "sale/ui/receipt_printing.h"

#include "fiscal/devices.h"
#include "fiscal/ui/kassa_p.h"
#include "fiscal/ui/kassa_r.h"
#include "reports/ui/print.h"
#include "reports/ui/report_output.h"
#include "sale_fixture.h"
#include "shell/code_pages.h"
#include "shell/program_folder.h"
#include "support/cash_rows.h"
#include "support/program_folder.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace saletest {
namespace {

using shell::Currency;

// The PDF's text without blanks: the font's spacing decides where pdftotext sees one.
QString pdfText(const reports::PreparedReport& report, const QString& path) {
  // A failure comes back as text in angle brackets instead of an error, so the contains() checks
  // that follow fail and their messages show the cause.
  QString error;
  if (!reports::exportPdf(report, path, &error)) return QStringLiteral("<no pdf: ") + error + u'>';
  QProcess pdftotext;
  // The closing "-" sends the text to standard output, which is read below, and the UTF-8 option
  // has to match the fromUtf8 there.
  pdftotext.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  // waitForFinished is also false when the program could not be started, so an absent pdftotext
  // ends here too.
  if (!pdftotext.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
  return QString::fromUtf8(pdftotext.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s")));
}
// Expected texts lose their blanks as the PDF's text does. Just the plain space is removed here,
// so an expected text must not hold tabs or line breaks.
QString blankless(QString text) { return text.remove(u' '); }

// Posts real documents against the test database with the printer replaced by a recorder. The
// goods receipt ends up in `printed`, the text receipt in a file of the temporary folder, and the
// posting's messages in the inherited `said`.
class ReceiptPrinting : public SaleFixture {
 protected:
  ReceiptPrinting() {
    shell::setProgramFolder(folder.path());
    // readFile gives empty bytes when it cannot open its file, so a wrong forms path shows up
    // later as an unusable form and not at this line.
    folder.write(QStringLiteral("forms/tovcheck.lrf"), readFile(QStringLiteral(DERADO7RE_FORMS_DIR "/tovcheck.lrf")));
    services.logs = shell::Logs(folder.path());
    shell::Settings& s = services.settings;
    s.nowar = true;
    s.avtokass = true;
    s.commit_it = true;
    s.l_strfr = 36;
    s.firm = QStringLiteral("1");
    services.session.user_name = QStringLiteral("Кассир");
    // A stock of 100 each for goods 5 and 6 in warehouse 0. The longest test sells 4 of the tea
    // and 2 of the coffee, so stock does not run out.
    testsupport::addLedgerRow(db(), 5, 0, 1, 100);
    testsupport::addLedgerRow(db(), 6, 0, 1, 100);
    db().commit();
    // Stands in for the printer: it keeps the report and reports success. Range "1-1" with one
    // copy is noted as "1-1 x1".
    print.output.print = [this](const reports::PreparedReport& report, const QString& range, int copies, QString*) {
      printed.push_back(report);
      ranges << range + QStringLiteral(" x") + QString::number(copies);
      return true;
    };
  }
  // The folder is set through a free function and would outlast the fixture, so it is reset before
  // `folder` itself goes.
  ~ReceiptPrinting() override { shell::setProgramFolder({}); }

  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Tea 2 x 100 and coffee 1 x 250.
  void twoLines() {
    // The total is 2 x 100 + 1 x 250 = 450, which fits the 500 received and 50 change below. The
    // change is a fixed text that nothing here computes, so other amounts need another `change`.
    addLine(QStringLiteral("5"), QStringLiteral("Чай чёрный"), QStringLiteral("2"), QStringLiteral("100"));
    addLine(QStringLiteral("6"), QStringLiteral("Кофе"), QStringLiteral("1"), QStringLiteral("250"));
    recalculateAll();
  }
  // A posted sale or return (CBx_v_p) of 250, tea 2.5 x 100, left on show
  // as the posting leaves it without automatic mode; its cash order
  // written by the posting or not.
  qint64 postedDocument(int kind, bool withCash) {
    // Overrides what the constructor set, and must come before the posting, which reads the
    // settings through `services`.
    services.settings.avtokass = withCash;
    services.settings.avtras = false;
    document.CBx_v_p = kind;
    // 2.5 x 100 = 250, the amount that the cash-order tests expect in the order and in the book
    // balance.
    addLine(QStringLiteral("5"), QStringLiteral("Чай чёрный"), QStringLiteral("2.5"), QStringLiteral("100"));
    recalculateAll();
    fiscal::FiscalContext fiscal{services, devices, deviceState, [this](const QString& t) { said << t; }, {}};
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns the key.
    EXPECT_EQ(sale::ProvedRaschod(context, fiscal, document).status, sale::PostingStatus::Posted);
    EXPECT_TRUE(document.saved);
    return document.sale_doc_id;
  }
  // "Кассовый ордер" with the main window's top left at (100, 200).
  sale::SaleCashOrderOpened pressCashOrder() {
    // Both buttons are shown first, so finding them hidden afterwards proves that this press hid
    // them. Without this a state left by an earlier press would pass as well.
    print.SpeedButton4->show();
    print.SpeedButton5->show();
    // The order windows are expected at (100, 250), 50 below the point passed here. The date and
    // time are fixed so that the run does not depend on the clock.
    return sale::openSaleCashOrder(context, document, state, kassaP, kassaR, print, QPoint(100, 200),
                                   QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
  }
  // Kind 0, a sale, is paid in through kassaP, and a return is paid out through kassaR. The cast
  // gives both branches the common base type.
  fiscal::CashOrderForm& orderWindow(int kind) {
    return kind == 0 ? static_cast<fiscal::CashOrderForm&>(kassaP) : kassaR;
  }
  static QString field(fiscal::CashOrderForm& window, const char* name) {
    return window.component<QLineEdit>(QString::fromLatin1(name))->text();
  }
  // In the order windows SpeedButton4 posts the order. It is unrelated to the SpeedButton4 of
  // `print`, which exportsHidden looks at.
  static QAbstractButton* postButton(fiscal::CashOrderForm& window) {
    return window.component<QAbstractButton>(QStringLiteral("SpeedButton4"));
  }
  // isHidden tells a button's own state. isVisible would be false for both whenever the print
  // window itself is not shown, and the check would prove nothing.
  bool exportsHidden() const { return print.SpeedButton4->isHidden() && print.SpeedButton5->isHidden(); }
  // The first row's cells joined by "|", or an empty text when there is no row. Doubles pass
  // through Currency so that an amount reads "250" however it is stored, and other values are
  // trimmed of padding.
  QString columns(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery query = db().exec(sql, values);
    QStringList cells;
    if (shell::Db::next(query))
      for (int i = 0; i < query.record().count(); ++i)
        cells << (query.value(i).typeId() == QMetaType::Double ? Currency::fromVariant(query.value(i)).toString()
                                                               : query.value(i).toString().trimmed());
    return cells.join(u'|');
  }

  // Posts the current document with the receipt hooks in the request. postedDocument passes no
  // hooks, so the cash-order tests print no receipts.
  sale::PostingResult post() {
    sale::PostingRequest request;
    request.hooks = sale::receiptPostingHooks(print, services, source);
    fiscal::FiscalContext fiscal{services, devices, deviceState, [this](const QString& t) { said << t; }, {}};
    return sale::ProvedRaschod(context, fiscal, document, request);
  }

  // The order of the members matters: `devices` is built from the folder's path, the windows take
  // `environment`, and both order windows take `state`, so each of these has to be declared before
  // its users.
  testsupport::TemporaryProgramFolder folder{false};
  fiscal::Devices devices{fiscal::DeviceEnvironment{folder.path() + QStringLiteral("devices/"), {}, {}}};
  fiscal::DeviceState deviceState;
  QStringList messages;
  // Messages of the windows are gathered here, apart from the posting's own in `said`.
  shell::FormEnvironment environment{false, [this](const QString& t) { messages << t; }};
  reports::Tf_print print{environment, services};
  std::vector<reports::PreparedReport> printed;
  QStringList ranges;
  // The source's lambdas read these two when they are called, so a test can change them up to the
  // moment of posting.
  QString received = QStringLiteral("500");
  QString change = QStringLiteral("50");
  sale::ReceiptSource source{[this] { return received; }, [this] { return change; }, u'.'};
  // One state shared by both order windows and by openSaleCashOrder, where the tests read what a
  // press has prepared.
  fiscal::CashOrderState state;
  fiscal::Tf_kassa_p kassaP{environment, services, state};
  fiscal::Tf_kassa_r kassaR{environment, services, state};
};

TEST_F(ReceiptPrinting, APostedSalePrintsItsGoodsReceiptAndItsTextReceipt) {
  services.settings.checkprint = true;
  services.settings.chlpt = QStringLiteral("1");
  // A plain file name serves as the port. It resolves inside the program folder, which lets the
  // test read back the bytes sent.
  services.settings.printport = QStringLiteral("receipt.prn");
  twoLines();
  const sale::PostingResult first = post();
  ASSERT_EQ(first.status, sale::PostingStatus::Posted) << said.join(u'|').toStdString();
  EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();

  ASSERT_EQ(printed.size(), 1U);
  // One page, one copy.
  EXPECT_EQ(ranges, QStringList{QStringLiteral("1-1 x1")});
  const QString text = pdfText(printed[0], folder.file(QStringLiteral("check.pdf")));
  // The goods receipt writes amounts with two decimals, while the text receipt below repeats the
  // received text as it stands: "500.00" here, "500" there.
  for (const QString& shown :
       {QStringLiteral("Моя фирма"), QStringLiteral("Товарный чек № ") + first.last_posted_number,
        QStringLiteral("Покупатель: Покупатель"), QStringLiteral("Чай чёрный"), QStringLiteral("Кофе"),
        QStringLiteral("Итого: 450.00"), QStringLiteral("Внесено: 500.00"), QStringLiteral("Сдача: 50.00")})
    EXPECT_TRUE(text.contains(blankless(shown))) << shown.toStdString() << "\nin: " << text.toStdString();

  // The bytes are compared undecoded, in CP866 with CR LF line ends, so a wrong code page or line
  // end fails as well.
  const QByteArray port = folder.read(QStringLiteral("receipt.prn"));
  EXPECT_TRUE(port.startsWith(shell::encodeCp866(QStringLiteral("        Моя фирма\r\n"))));
  EXPECT_TRUE(port.contains(shell::encodeCp866(QStringLiteral("Продажа") + first.last_posted_number + "\r\n")));
  EXPECT_TRUE(port.contains(shell::encodeCp866(QStringLiteral("ОПЛАТА Наличные: 500\r\nСДАЧА:50\r\n"))));

  // The next sale's receipt replaces the prepared pages of the last one.
  document.journalView = false;
  twoLines();
  const sale::PostingResult second = post();
  ASSERT_EQ(second.status, sale::PostingStatus::Posted);
  reports::PreparedReport stored;
  QString error;
  // The prepared pages are kept as tmp.frp in the program folder. Reading that file, and not
  // `printed`, shows that the second sale has overwritten the first.
  ASSERT_TRUE(stored.load(folder.file(QStringLiteral("tmp.frp")), &error)) << error.toStdString();
  QStringList items;
  for (const reports::PreparedItem& item : stored.pages.at(0).items) items << item.text;
  EXPECT_TRUE(items.join(u'|').contains(QStringLiteral("№ ") + second.last_posted_number))
      << items.join(u'|').toStdString();
}

// Both receipts are made to fail at once. The posting must still succeed, since the sale does not
// depend on its paper.
TEST_F(ReceiptPrinting, APrintThatFailsOnlyTellsItsMessage) {
  services.settings.checkprint = true;
  // The temporary folder holds no form but tovcheck.lrf, so this one cannot be loaded.
  services.settings.ftovcheck = QStringLiteral("forms\\missing.lrf");
  services.settings.chlpt = QStringLiteral("1");
  // The folder in this path does not exist, so the port's file cannot be created.
  services.settings.printport = QStringLiteral("no/such/folder/receipt.prn");
  twoLines();
  EXPECT_EQ(post().status, sale::PostingStatus::Posted);
  // The order counts: the goods receipt fails first, then the port, and the second is tried
  // although the first failed.
  EXPECT_EQ(said, (QStringList{QStringLiteral("Ошибка принтера"), QStringLiteral("Ошибка LPT порта")}));
  EXPECT_TRUE(printed.empty());
  // Why, for whoever mends the printer.
  QFile events(services.logs.eventLogPath());
  ASSERT_TRUE(events.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(events.readAll());
  EXPECT_TRUE(logged.contains(QStringLiteral("missing.lrf"))) << logged.toStdString();
  EXPECT_TRUE(logged.contains(QStringLiteral("Порт принтера «no/such/folder/receipt.prn»"))) << logged.toStdString();
  // The sale's row is there and registered despite both messages.
  EXPECT_EQ(count(QStringLiteral("TJRASCHOD"), QStringLiteral("FREG1 = 1")), 1);
}

// ---- The cash-order button ----------------------------------------------------

TEST_F(ReceiptPrinting, AnUnsavedSaleIsRefusedAndAnUnsavedReturnOpensAnEmptyOutflowOrder) {
  addLine(QStringLiteral("5"), QStringLiteral("Чай чёрный"), QStringLiteral("1"), QStringLiteral("100"));
  // A refusal opens neither order window, yet it still hides the print window's export buttons.
  EXPECT_EQ(pressCashOrder(), sale::SaleCashOrderOpened::Refused);
  EXPECT_EQ(said, QStringList{QStringLiteral("Проведите или сохраните")});
  EXPECT_FALSE(kassaP.isVisible());
  EXPECT_FALSE(kassaR.isVisible());
  EXPECT_TRUE(exportsHidden());

  // The last saved document stays behind a new return that is not saved:
  // its order must not be paid against that one.
  postedDocument(0, false);
  // Makes the document look like a new one while sale_doc_id still holds the posted sale's key.
  // That leftover key is what the press must not pick up.
  document.journalView = false;
  document.saved = false;
  document.CBx_v_p = 1;
  EXPECT_EQ(pressCashOrder(), sale::SaleCashOrderOpened::ByHand);
  EXPECT_TRUE(kassaR.isVisible());
  EXPECT_EQ(kassaR.pos(), QPoint(100, 250));
  // An empty document number shows that the leftover key was not used. With nothing prepared, the
  // post button stays off too.
  EXPECT_EQ(field(kassaR, "Edit1"), QString());
  EXPECT_FALSE(postButton(kassaR)->isEnabled());
  EXPECT_FALSE(state.kassar_prepared);
  EXPECT_TRUE(exportsHidden());
}

// What differs between a sale and a return: the window, the order's table and the direction in
// which the balance moves.
struct OrderCase {
  const char* name;
  int kind;  // CBx_v_p
  const char* table;
  const char* balance;  // after the order of 250 on a book at 1000
};
// GoogleTest finds this by argument-dependent lookup and names the case in its messages instead of
// dumping the struct's bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class CashOrderButton : public ReceiptPrinting, public testing::WithParamInterface<OrderCase> {};

// Goes in two steps: the press only fills the window, and the click on its post button writes the
// order, the book row and the link in the document.
TEST_P(CashOrderButton, PreparesTheOrderFromTheBookBalanceAndItsPostLinksIt) {
  const OrderCase& c = GetParam();
  // The newest book row, an outflow, leaves 1000.
  testsupport::addCash(db(), fiscal::CashDirection::Receipt, Currency::fromInt(1100), QDate(2026, 3, 1));
  // 1100 - 100 = 1000. The outflow must be added last, because the balance is taken from the
  // newest row.
  testsupport::addCash(db(), fiscal::CashDirection::Outflow, Currency::fromInt(100), QDate(2026, 3, 1));
  db().commit();
  // Posted without its cash order, otherwise the press would show the written one instead of
  // preparing a new one.
  const qint64 key = postedDocument(c.kind, false);

  EXPECT_EQ(pressCashOrder(), sale::SaleCashOrderOpened::Prepared);
  fiscal::CashOrderForm& window = orderWindow(c.kind);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.pos(), QPoint(100, 250));
  EXPECT_EQ(field(window, "Edit1"), QString::number(key));
  EXPECT_EQ(field(window, "DBEdit3"), QStringLiteral("250"));
  EXPECT_EQ(field(window, "DBEdit1"), QStringLiteral("Моя фирма"));
  EXPECT_EQ(field(window, "DBEdit2"), QStringLiteral("Покупатель"));
  EXPECT_TRUE(postButton(window)->isEnabled());
  EXPECT_EQ(state.kassa_itogo, Currency::fromInt(1000));
  // The link flag is raised for a return and stays off for a sale.
  EXPECT_EQ(state.kassar_link, c.kind == 1);
  EXPECT_TRUE(exportsHidden());
  EXPECT_EQ(count(QString::fromLatin1(c.table), QStringLiteral("FDOCSCLAD = ?"), {key}), 0);  // nothing written yet

  QTest::mouseClick(postButton(window), Qt::LeftButton);
  const QString balance = QString::fromLatin1(c.balance);
  EXPECT_EQ(columns(QStringLiteral("select FSUMDOC, FITOGO, FSCLAD from %1 where FDOCSCLAD = ?")
                        .arg(QString::fromLatin1(c.table)),
                    {key}),
            QStringLiteral("250|") + balance + QStringLiteral("|0"));
  // The highest FID is the book row just written. It must carry the new balance and the document's
  // key.
  EXPECT_EQ(columns(QStringLiteral("select first 1 FITOGO, FDOCSCLAD from TKASSA order by FID desc")),
            balance + u'|' + QString::number(key));
  // The document points back at its order, so the two are linked in both directions.
  EXPECT_EQ(columns(QStringLiteral("select FPORDER from TDRASCHOD where FID = ?"), {key}),
            QString::number(window.order().orderKey));
}

TEST_P(CashOrderButton, ShowsTheDocumentsWrittenOrderInsteadOfASecond) {
  const OrderCase& c = GetParam();
  // Here the posting itself writes the cash order, so the press finds one already there.
  const qint64 key = postedDocument(c.kind, true);
  const QString table = QString::fromLatin1(c.table);
  // The trailing blank is deliberate: Edit2 below must show the name trimmed.
  db().exec(QStringLiteral("update %1 set FFIO = 'Иванов ' where FDOCSCLAD = ?").arg(table), {key});
  db().commit();
  const QVariant orderKey = value(QStringLiteral("select FID from %1 where FDOCSCLAD = ?").arg(table), {key});

  EXPECT_EQ(pressCashOrder(), sale::SaleCashOrderOpened::Existing);
  fiscal::CashOrderForm& window = orderWindow(c.kind);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(field(window, "DBEdit4"), orderKey.toString());
  EXPECT_EQ(field(window, "DBEdit5"),
            value(QStringLiteral("select FDATE from %1 where FDOCSCLAD = ?").arg(table), {key})
                .toDate()
                .toString(QStringLiteral("dd.MM.yyyy")));
  EXPECT_EQ(field(window, "Edit1"), QString::number(key));
  EXPECT_EQ(field(window, "Edit2"), QStringLiteral("Иванов"));
  EXPECT_EQ(field(window, "DBEdit3"), QStringLiteral("250"));
  EXPECT_EQ(field(window, "DBEdit2"), QStringLiteral("Покупатель"));
  // With its post button off, the window cannot write the order a second time. The row count at
  // the end confirms there is still one.
  EXPECT_FALSE(postButton(window)->isEnabled());
  EXPECT_EQ(window.order().counterparty.code, QStringLiteral("77"));  // what its print opens
  EXPECT_TRUE(exportsHidden());
  EXPECT_EQ(count(table), 1);
}

// From a balance of 1000 the sale's 250 comes in, giving 1250, and the return's goes out, giving
// 750.
INSTANTIATE_TEST_SUITE_P(Windows, CashOrderButton,
                         testing::Values(OrderCase{"Sale", 0, "TKASSAP", "1250"},
                                         OrderCase{"Return", 1, "TKASSAR", "750"}),
                         [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

}  // namespace
}  // namespace saletest
