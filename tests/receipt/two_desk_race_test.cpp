// Two desks on one Firebird server post the same saved document at once (a purchase, a transfer of either window,
// a posting, a stocktaking or repricing list, a wholesale shipment): one posts it, its rows are written once, and
// the other desk is told that another workplace posted it (or is posting it), never a bare journal failure. Each
// race is made deterministic: the second desk runs inside the first one's open posting unit, or holds a
// transaction begun before the first desk's posting.
#include "inventory/stocktaking_context.h"
#include "inventory/stocktaking_counting.h"
#include "inventory/stocktaking_document.h"
#include "inventory/stocktaking_posting.h"
#include "pricing/repricing_document.h"
#include "pricing/repricing_posting.h"
#include "receipt/posting_document.h"
#include "receipt/posting_posting.h"
#include "receipt/posting_saving.h"
#include "receipt/receipt_document.h"
#include "receipt/receipt_posting.h"
#include "receipt/receipt_saving.h"
#include "sale/sale_context.h"
#include "shell/shell_services.h"
#include "support/firebird_server.h"
#include "support/goods_rows.h"
#include "support/program_folder.h"
#include "support/test_database.h"
#include "wholesale/wholesale_document.h"
#include "wholesale/wholesale_opening.h"
#include "wholesale/wholesale_posting.h"
#include "wholesale/wholesale_saving.h"
#include "wholesale/wholesale_totals.h"

#include <gtest/gtest.h>
#include <QSqlQuery>
#include <functional>
#include <memory>

namespace receipttest {
namespace {

using shell::Currency;

// The second warehouse, where transfers take goods.
constexpr int kShop = 2;

// A desk of one kind on its own connection, holding one saved document in
// its window, with the messages it was told.
class Desk {
 public:
  explicit Desk(const shell::ConnectionParams& params) {
    db.open(params);
    services = std::make_unique<shell::ShellServices>(db);
    services->logs = shell::Logs(home.path());
    services->session.user_name = QStringLiteral("Кладовщик");
    services->session.rights = 7;
    services->settings.commit_it = true;
    services->settings.nowar = true;
  }
  virtual ~Desk() = default;

  // A new document of goods 5 and 6 saved unposted: its number, empty when it did not save.
  virtual QString saveNew() = 0;
  // The saved document opened in the window; its reading begins the desk's transaction.
  virtual void open(const QString& number) = 0;
  // The post command on the open document; `meanwhile` runs once inside the
  // posting unit when the kind has a point there, else after the posting.
  virtual bool post(const std::function<void()>& meanwhile = {}) = 0;
  // The bare failure of the kind's journal write, never the loser's message.
  virtual QString journalFailure() const = 0;
  // What the loser's repeated command says of the posted document.
  virtual QStringList repeatedTexts() const {
    return {QStringLiteral("уже проведён"), QStringLiteral("на другом рабочем месте")};
  }

  shell::Db db;
  std::unique_ptr<shell::ShellServices> services;
  testsupport::TemporaryProgramFolder home{false};
  QStringList told;
};

// What the receipt windows share: the context and the lines read back.
class ReceiptDesk : public Desk {
 public:
  explicit ReceiptDesk(const shell::ConnectionParams& params)
      : Desk(params),
        context(
            *services, [this](const QString& text) { told << text; },
            [](const receipt::ReceiptQuestion& q) { return !q.text.isEmpty(); }) {}

  QString journalFailure() const override { return context.mess(6); }

 protected:
  static void addLine(receipt::ReceiptDocument& document, int goods, const QString& quantity, const QString& purchase,
                      const QString& retail) {
    const int row = document.appendLine();
    const auto product = [&](const QString& price) {
      return document.amountText(Currency::parse(quantity)->multiplied(*Currency::parse(price)).rounded(2));
    };
    document.setCell(row, receipt::ColGoods, QString::number(goods));
    document.setCell(row, receipt::ColName, QStringLiteral("Товар %1").arg(goods));
    document.setCell(row, receipt::ColUnit, QStringLiteral("шт."));
    document.setCell(row, receipt::ColQuantity, quantity);
    document.setCell(row, receipt::ColPurchasePrice, purchase);
    document.setCell(row, receipt::ColRetailPrice, retail);
    document.setCell(row, receipt::ColPurchaseSum, product(purchase));
    document.setCell(row, receipt::ColRetailSum, product(retail));
    document.setCell(row, receipt::ColPackages, QStringLiteral("1"));
    document.setCell(row, receipt::ColPackSize, QStringLiteral("1"));
  }
  void readLines(receipt::ReceiptDocument& document, const QString& number) {
    document.ed_num = number;
    document.doc_saved = true;
    QSqlQuery lines = db.exec(
        QStringLiteral("select FTOVAR, FKOL, FCENAZ, FCENAR from TDDPRICHOD where FNUMDOC = ? order by FID"), {number});
    const auto amount = [&](int column) { return Currency::fromVariant(lines.value(column)).toString(); };
    while (shell::Db::next(lines)) addLine(document, lines.value(0).toInt(), amount(1), amount(2), amount(3));
  }
  receipt::PostingHooks hooksWith(const std::function<void()>& meanwhile, bool& once) {
    receipt::PostingHooks hooks;
    if (meanwhile)
      hooks.processEvents = [&once, meanwhile] {
        if (once) return;
        once = true;
        meanwhile();
      };
    return hooks;
  }

  receipt::ReceiptContext context;
};

// A receipt-type window over its document: a stored one read back, and its
// posting with the other desk's work done at the point the posting lets events through.
template <class Document>
class DocumentDesk : public ReceiptDesk {
 public:
  using ReceiptDesk::ReceiptDesk;

  void open(const QString& number) override {
    document = header();
    readLines(document, number);
  }
  bool post(const std::function<void()>& meanwhile) override {
    bool once = false;
    return receipt::ProvedPrichod(context, document, hooksWith(meanwhile, once)).status ==
           receipt::PostingStatus::Posted;
  }

 protected:
  virtual Document header() const = 0;
  // A new document of two lines, saved by `save`; its number, empty when refused.
  template <class Save>
  QString saveTwoLines(Save save, const QString& purchase, const QString& retail, const QString& secondPurchase,
                       const QString& secondRetail) {
    document = header();
    addLine(document, 5, QStringLiteral("2"), purchase, retail);
    addLine(document, 6, QStringLiteral("2"), secondPurchase, secondRetail);
    if (save(context, document, {}).status != receipt::SaveStatus::Saved) return {};
    return document.ed_num;
  }
  static void setFirm(receipt::ReceiptDocument& document) {
    document.setVle(receipt::VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
    document.setVle(receipt::VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
    document.ed_firm = QStringLiteral("Моя фирма");
    document.ed_date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
  }

  Document document;
};

// The purchase window: its save commits first, then the posting unit claims the journal row.
class PurchaseDesk : public DocumentDesk<receipt::ReceiptDocument> {
 public:
  explicit PurchaseDesk(const shell::ConnectionParams& params) : DocumentDesk(params) {
    services->settings.velokass = true;
    services->settings.avt_cena = QStringLiteral("1");
  }
  QString saveNew() override {
    return saveTwoLines(receipt::SavePrichod, QStringLiteral("61"), QStringLiteral("101"), QStringLiteral("61"),
                        QStringLiteral("101"));
  }

 private:
  receipt::ReceiptDocument header() const override {
    receipt::ReceiptDocument document;
    setFirm(document);
    document.setVle(receipt::VleSupplierCode, QStringLiteral("Postav"), QStringLiteral("17"));
    document.setVle(receipt::VleSupplierName, QStringLiteral("Namepostav"), QStringLiteral("Поставщик"));
    document.ed_post = QStringLiteral("Поставщик");
    return document;
  }
};

// The posting window (оприходование): its save and claim share one posting unit.
class PostingDesk : public DocumentDesk<receipt::PostingDocument> {
 public:
  using DocumentDesk::DocumentDesk;
  QString saveNew() override {
    return saveTwoLines(receipt::SavePostingDocument, QStringLiteral("60"), QStringLiteral("100"),
                        QStringLiteral("150"), QStringLiteral("250"));
  }

 private:
  receipt::PostingDocument header() const override {
    receipt::PostingDocument document;
    setFirm(document);
    document.setVle(receipt::VleWarehouseKey, QStringLiteral("sklad1"), QStringLiteral("0"));
    document.setVle(receipt::VleWarehouseName, QStringLiteral("Namesklad1"), QStringLiteral("Основной склад"));
    document.ed_sklad = QStringLiteral("Основной склад");
    document.ed_osn = QStringLiteral("Оприходование");
    return document;
  }
};

// The receipt window's transfer: from the main warehouse to the shop, chosen
// at the post command.
class ReceiptTransferDesk : public PurchaseDesk {
 public:
  explicit ReceiptTransferDesk(const shell::ConnectionParams& params) : PurchaseDesk(params) {
    services->settings.velokass = false;
  }

 private:
  receipt::ReceiptDocument header() const override {
    receipt::ReceiptDocument document;
    setFirm(document);
    document.cbx_s_p = receipt::Transfer;
    document.destinationWarehouse = kShop;
    return document;
  }
};

// The posting window's transfer: into the shop, out of the main warehouse.
class PostingTransferDesk : public DocumentDesk<receipt::PostingDocument> {
 public:
  using DocumentDesk::DocumentDesk;
  QString saveNew() override {
    return saveTwoLines(receipt::SavePostingDocument, QStringLiteral("60"), QStringLiteral("100"),
                        QStringLiteral("150"), QStringLiteral("250"));
  }

 private:
  receipt::PostingDocument header() const override {
    receipt::PostingDocument document;
    setFirm(document);
    document.setVle(receipt::VleWarehouseKey, QStringLiteral("sklad1"), QString::number(kShop));
    document.setVle(receipt::VleWarehouseName, QStringLiteral("Namesklad1"), QStringLiteral("Магазин"));
    document.ed_sklad = QStringLiteral("Магазин");
    document.ed_osn = QStringLiteral("Перемещение");
    document.ComboBox1 = static_cast<int>(receipt::PostingKind::Transfer);
    document.outflowWarehouse = 0;
    document.ed_sklad1 = QStringLiteral("Основной склад");
    return document;
  }
};

// The wholesale window: its save replaces the stored document by a new one
// and commits, then the posting claims the new journal row. It has no point
// inside the posting for the other desk: that desk posts after it.
class WholesaleDesk : public Desk {
 public:
  explicit WholesaleDesk(const shell::ConnectionParams& params)
      : Desk(params),
        context{*services, [this](const QString& text) { told << text; }, [](const QString&) { return true; }} {
    shell::Settings& s = services->settings;
    s.firm = QStringLiteral("1");
    s.sklad = QStringLiteral("0");
    s.okrug = 2;
  }

  QString saveNew() override {
    fill();
    if (wholesale::Save_Raschod_opt(context, document) != wholesale::SaveStatus::Saved) return {};
    return QString::number(document.opt_doc_id);
  }
  void open(const QString& number) override {
    fill();
    document.opt_doc_id = number.toLongLong();
    document.opt_saved = true;
    db.scalar(QStringLiteral("select FREG1 from TJOPT where FID = ?"), {number});
  }
  bool post(const std::function<void()>& meanwhile) override {
    const bool posted = wholesale::ProvedRaschod_opt(context, document).status == wholesale::PostingStatus::Posted;
    if (meanwhile) meanwhile();
    return posted;
  }
  QString journalFailure() const override { return context.mess(44, 2); }

 private:
  void fill() {
    document = wholesale::WholesaleDocument();
    wholesale::openNewDocument(context, document);
    document.clientId = 3;
    document.clientName = QStringLiteral("ООО Опт");
    for (const int goods : {5, 6}) {
      const int row = document.appendLine();
      document.setCell(row, wholesale::ColGoods, QString::number(goods));
      document.setCell(row, wholesale::ColName, QStringLiteral("Товар %1").arg(goods));
      document.setCell(row, wholesale::ColQuantity, QStringLiteral("2"));
      document.setCell(row, wholesale::ColPrice, QStringLiteral("100"));
      wholesale::OnCalcDS(db, document, row);
    }
  }

  sale::SaleContext context;
  wholesale::WholesaleDocument document;
};

// The stocktaking window: its post command saves the list again (the lines
// posted are the lines stored), then marks and posts it. It has no point
// inside the posting for the other desk: that desk posts after it.
class StocktakingDesk : public Desk {
 public:
  explicit StocktakingDesk(const shell::ConnectionParams& params)
      : Desk(params),
        context{*services, [this](const QString& text) { told << text; },
                [](const QString&, const QString&) { return true; }} {}

  QString saveNew() override {
    document = header();
    const std::vector<qint64> keys = stock::newLineKeys(db, 2);
    for (const int goods : {5, 6}) {
      stock::StocktakingLine line;
      line.id = keys[document.lines.size()];
      line.ns = static_cast<int>(document.lines.size()) + 1;
      line.goods = goods;
      line.name = QStringLiteral("Товар %1").arg(goods);
      line.book = Currency::fromInt(1000);
      line.counted = Currency::fromInt(1001);
      line.retailPrice = Currency::fromInt(100);
      line.purchasePrice = Currency::fromInt(60);
      line.purchaseSum = line.book.multiplied(line.purchasePrice);
      document.lines.push_back(line);
    }
    if (stock::SaveInv(context, document) != stock::StocktakingOutcome::Done) return {};
    return QString::number(document.header.id);
  }
  void open(const QString& number) override {
    document = header();
    document.header.id = number.toLongLong();
    QSqlQuery lines = db.exec(QStringLiteral("select FID, FNS, FTOVAR, FDESCR, FKOLPC, FKOLF, FCENAR, FCENAZ "
                                             "from TINVS where FNUMDOC = ? order by FNS"),
                              {document.header.id});
    while (shell::Db::next(lines)) {
      stock::StocktakingLine line;
      line.id = lines.value(0).toLongLong();
      line.ns = lines.value(1).toInt();
      line.goods = lines.value(2).toInt();
      line.name = lines.value(3).toString();
      line.book = Currency::fromVariant(lines.value(4));
      line.counted = Currency::fromVariant(lines.value(5));
      line.retailPrice = Currency::fromVariant(lines.value(6));
      line.purchasePrice = Currency::fromVariant(lines.value(7));
      line.purchaseSum = line.book.multiplied(line.purchasePrice);
      document.lines.push_back(line);
    }
    services->session.inv_saved = true;
    services->session.inv_posted = false;
  }
  bool post(const std::function<void()>& meanwhile) override {
    const bool posted = stock::postCommand(context, document, {}) == stock::StocktakingOutcome::Done;
    if (meanwhile) meanwhile();
    return posted;
  }
  QString journalFailure() const override { return stock::kNotSavedText; }

 private:
  stock::StocktakingDocument header() const {
    stock::StocktakingDocument fresh;
    fresh.header.date = QDate::currentDate();
    fresh.header.time = QTime::currentTime();
    fresh.header.firm = 1;
    fresh.header.firmCode = QStringLiteral("1");
    fresh.header.warehouse = 0;
    fresh.header.basis = QStringLiteral("Плановое мероприятие");
    fresh.header.author = services->session.user_name;
    return fresh;
  }

  stock::StocktakingContext context;
  stock::StocktakingDocument document;
};

// The repricing window: a list is stored only as its header, reserved by
// the first posting attempt; two desks hold the same list when that
// attempt's answer was lost. It has no point inside the posting for the
// other desk: that desk posts after it.
class RepricingDesk : public Desk {
 public:
  explicit RepricingDesk(const shell::ConnectionParams& params)
      : Desk(params),
        context{*services, [this](const QString& text) { told << text; }, [](const QString&) { return true; }} {}

  QString saveNew() override {
    const qint64 key = db.idCounter(QStringLiteral("GEN_TPCNDOC_ID"));
    db.exec(QStringLiteral("insert into TPCNDOC (FID, FPOSTED) values (?, 0)"), {key});
    db.commit();
    return QString::number(key);
  }
  void open(const QString& number) override {
    document = stock::RepricingDocument();
    document.appendLine(QStringLiteral("5"), QString(), QStringLiteral("110"), QStringLiteral("65"));
    document.appendLine(QStringLiteral("6"), QString(), QStringLiteral("260"), QStringLiteral("155"));
    document.setHeader(number.toInt());
    db.scalar(QStringLiteral("select FPOSTED from TPCNDOC where FID = ?"), {number});
  }
  bool post(const std::function<void()>& meanwhile) override {
    const stock::RepricingHeader header{QDate::currentDate(), 0, QStringLiteral("1"), QStringLiteral("Приказ 7")};
    const bool posted = stock::postRepricing(context, document, header).status == stock::RepricingStatus::Posted;
    if (meanwhile) meanwhile();
    return posted;
  }
  QString journalFailure() const override { return context.mess(26, 2); }
  // The window keeps the list posted after the first telling: the repeat
  // needs no second look.
  QStringList repeatedTexts() const override { return {QStringLiteral("Проведено ранее!")}; }

 private:
  sale::SaleContext context;
  stock::RepricingDocument document;
};

struct RaceCase {
  const char* name;
  std::function<std::unique_ptr<Desk>(const shell::ConnectionParams&)> desk;
  const char* postedJournal;  // counts the posted journal rows of the kind
  int cashOrders;             // the cash orders one posting writes
  int journalRows;            // the posted journal rows one posting leaves (a transfer's two warehouses)
  int ledgerRows;             // the ledger rows of its two lines
  // The losing desk opened the document before the other desk's posting
  // began (its transaction is older than that desk's save), or opens it
  // only while that posting stands open.
  bool openedFirst;
};

void PrintTo(const RaceCase& c, std::ostream* os) { *os << c.name; }

template <class Kind>
std::unique_ptr<Desk> deskOf(const shell::ConnectionParams& params) {
  return std::make_unique<Kind>(params);
}

class TwoDeskRace : public testing::TestWithParam<RaceCase> {};

int scalarInt(shell::Db& db, const QString& sql, const QVariantList& values = {}) {
  return db.scalar(sql, values).toInt();
}

TEST_P(TwoDeskRace, OneDeskPostsAndTheOtherIsToldAnotherWorkplacePostedIt) {
  const RaceCase& c = GetParam();
  testsupport::FirebirdServer server;
  ASSERT_TRUE(server.start()) << server.error().toStdString();
  const QString path = server.copyDatabase(QStringLiteral("shop.fdb"), testsupport::templateDatabasePath());
  shell::Db db;
  db.open(server.params(path));
  testsupport::addGoods(db, testsupport::GoodsRow(5, QStringLiteral("Чай чёрный"), 100).withCost(60));
  testsupport::addGoods(db, testsupport::GoodsRow(6, QStringLiteral("Кофе"), 250).withCost(150));
  testsupport::addFirm(db, 17, QStringLiteral("17"), QStringLiteral("Поставщик"), 0, 1);
  testsupport::addLedgerRow(db, 5, 0, 1, 1000);
  testsupport::addLedgerRow(db, 6, 0, 1, 1000);
  db.exec(QStringLiteral("insert into TCLIOPT (FID, FSHORTNAME, FUD) values (3, 'ООО Опт', 0)"));
  db.exec(QStringLiteral("insert into TSKLAD (FID, FKOD, FDESCR, FMOL) values (?, '2', 'Магазин', '')"), {kShop});
  db.commit();
  const int ledgerBefore = scalarInt(db, QStringLiteral("select count(*) from TOSTATOK"));
  db.rollback();

  const std::unique_ptr<Desk> a = c.desk(server.params(path));
  const std::unique_ptr<Desk> b = c.desk(server.params(path));
  const QString number = a->saveNew();
  ASSERT_FALSE(number.isEmpty()) << a->told.join(u'\n').toStdString();
  a->told.clear();

  if (c.openedFirst) b->open(number);
  a->open(number);
  bool postedByB = false;
  const bool postedByA = a->post([&] {
    if (!c.openedFirst) b->open(number);
    postedByB = b->post();
  });

  ASSERT_NE(postedByA, postedByB) << "A: " << a->told.join(u'|').toStdString()
                                  << "\nB: " << b->told.join(u'|').toStdString();
  Desk& loser = postedByA ? *b : *a;
  const auto toldElsewhere = [&] {
    const std::string said = loser.told.join(u'|').toStdString();
    EXPECT_FALSE(loser.told.isEmpty());
    for (const QString& text : loser.told) EXPECT_FALSE(text.startsWith(loser.journalFailure())) << said;
    EXPECT_TRUE(loser.told.join(u'|').contains(QStringLiteral("на другом рабочем месте"))) << said;
  };
  toldElsewhere();

  // Repeated, the command sees the posted document and says so.
  loser.told.clear();
  EXPECT_FALSE(loser.post());
  const std::string repeated = loser.told.join(u'|').toStdString();
  for (const QString& text : loser.told) EXPECT_FALSE(text.startsWith(loser.journalFailure())) << repeated;
  for (const QString& text : loser.repeatedTexts()) EXPECT_TRUE(loser.told.join(u'|').contains(text)) << repeated;

  // Written once: the journal rows, ledger rows and cash order of one posting.
  EXPECT_EQ(scalarInt(db, QString::fromLatin1(c.postedJournal)), c.journalRows);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TOSTATOK")), ledgerBefore + c.ledgerRows);
  EXPECT_EQ(scalarInt(db, QStringLiteral("select count(*) from TKASSAR")), c.cashOrders);
}

const char kReceiptJournal[] = "select count(*) from TJPRICHOD where FREG1 = 1";
const char kWholesaleJournal[] = "select count(*) from TJOPT where FREG1 = 1";
const char kStocktakingJournal[] = "select count(*) from TINV where FREG = 1";
const char kRepricingJournal[] = "select count(*) from TPCNDOC where FPOSTED = 1";

INSTANTIATE_TEST_SUITE_P(
    Kinds, TwoDeskRace,
    testing::Values(
        RaceCase{"PurchaseOpenedBeforeTheOtherSave", deskOf<PurchaseDesk>, kReceiptJournal, 1, 1, 2, true},
        RaceCase{"PurchaseOpenedDuringTheOtherPosting", deskOf<PurchaseDesk>, kReceiptJournal, 1, 1, 2, false},
        RaceCase{"ReceiptTransferOpenedBeforeTheOtherSave", deskOf<ReceiptTransferDesk>, kReceiptJournal, 0, 1, 4,
                 true},
        RaceCase{"ReceiptTransferOpenedDuringTheOtherPosting", deskOf<ReceiptTransferDesk>, kReceiptJournal, 0, 1, 4,
                 false},
        RaceCase{"PostingOpenedBeforeTheOtherSave", deskOf<PostingDesk>, kReceiptJournal, 0, 1, 2, true},
        RaceCase{"PostingOpenedDuringTheOtherPosting", deskOf<PostingDesk>, kReceiptJournal, 0, 1, 2, false},
        RaceCase{"PostingTransferOpenedBeforeTheOtherSave", deskOf<PostingTransferDesk>, kReceiptJournal, 0, 2, 4,
                 true},
        RaceCase{"PostingTransferOpenedDuringTheOtherPosting", deskOf<PostingTransferDesk>, kReceiptJournal, 0, 2, 4,
                 false},
        RaceCase{"StocktakingOpenedBeforeTheOtherPosting", deskOf<StocktakingDesk>, kStocktakingJournal, 0, 1, 2, true},
        RaceCase{"StocktakingOpenedAfterTheOtherPosting", deskOf<StocktakingDesk>, kStocktakingJournal, 0, 1, 2, false},
        RaceCase{"RepricingOpenedBeforeTheOtherPosting", deskOf<RepricingDesk>, kRepricingJournal, 0, 1, 2, true},
        RaceCase{"RepricingOpenedAfterTheOtherPosting", deskOf<RepricingDesk>, kRepricingJournal, 0, 1, 2, false},
        RaceCase{"WholesaleOpenedBeforeTheOtherPosting", deskOf<WholesaleDesk>, kWholesaleJournal, 0, 1, 2, true},
        RaceCase{"WholesaleOpenedAfterTheOtherPosting", deskOf<WholesaleDesk>, kWholesaleJournal, 0, 1, 2, false}),
    [](const testing::TestParamInfo<RaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace receipttest
