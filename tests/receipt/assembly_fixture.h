// The assembly tests' fixture: the receipt fixture with an assembly document of our firm and the shop warehouse.
#pragma once

#include "receipt/assembly_document.h"
#include "receipt/assembly_lines.h"
#include "receipt/assembly_posting.h"
#include "receipt_fixture.h"
#include "support/goods_rows.h"

namespace receipttest {

constexpr int kRibbon = 8;  // wholesale 7, retail 10, cost 4

// Derived tests add lines with component(), put the box answers in `answers` and call post(). The
// document, the dialogs and the hooks are members, so a second post() in one test works on the
// state the first one left.
class AssemblyFixture : public ReceiptFixture {
 protected:
  AssemblyFixture() {
    services.settings.nowar = true;
    testsupport::addGoods(db(), testsupport::GoodsRow(kRibbon, QStringLiteral("Лента"), 10).withCost(4));
    // The wholesale price is written straight to the card, since the goods row above is given a
    // retail price and a cost but no wholesale price. The expected wholesale totals rest on 7 for
    // the ribbon and 80 for the tea.
    db().exec(QStringLiteral("update TNOMENKL set FCENAO = ? where FID = ?"), {7, kRibbon});
    db().exec(QStringLiteral("update TNOMENKL set FCENAO = ? where FID = ?"), {80, kTea});
    db().commit();
    using namespace receipt::assembly;
    assembly.setVle(VleFirmCode, QStringLiteral("Firm1"), QStringLiteral("1"));
    assembly.setVle(VleFirmName, QStringLiteral("Namefirm1"), QStringLiteral("Моя фирма"));
    assembly.setVle(VleWarehouseKey, QStringLiteral("sklad1"), QString::number(kShopWarehouse));
    assembly.setVle(VleWarehouseName, QStringLiteral("Namesklad1"), QStringLiteral("Магазин"));
    assembly.ed_firm = QStringLiteral("Моя фирма");
    assembly.ed_sklad = QStringLiteral("Магазин");
    assembly.ed_osn = QStringLiteral("Заказ от клиента");
    assembly.ed_date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    assembly.SpinEdit1 = 2;
    // Stands in for the input boxes. It records each box as caption|prompt|proposed before
    // answering, so a test can check the wording and the order even of a box it cancels.
    dialogs.input = [this](const QString& caption, const QString& prompt, const QString& proposed) {
      prompts << caption + u'|' + prompt + u'|' + proposed;
      std::optional<QString> reply;
      // Stays empty, which means cancelled, both for the "<cancel>" marker and when no answers are
      // left. The marker lets a test cancel at a chosen box: name, "<cancel>" cancels the second
      // one.
      if (!answers.isEmpty()) {
        const QString next = answers.takeFirst();
        if (next != u"<cancel>") reply = next;
      }
      return reply;
    };
    // Keeps the product key the posting hands to the cost sheet. A value of 0 means that the sheet
    // was not shown.
    hooks.showCostSheet = [this](int product) { costSheet = product; };
  }

  // A component line with its quantity typed, as the dialog leaves it.
  int component(int goods, const QString& quantity) {
    const int row = assembly.appendLine();
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function returning int.
    EXPECT_TRUE(receipt::FillLine(context, assembly, row, QString::number(goods)));
    EXPECT_EQ(receipt::setLineQuantity(assembly, row, quantity, false), std::nullopt);
    // Totals are worked out again after each line, so a test may post straight after its last
    // component().
    receipt::Itogo(context, assembly);
    return row;
  }
  receipt::PostingResult post() { return receipt::SpeedButton3Click(context, assembly, dialogs, card, hooks); }
  // What a posting may leave: cards, ledger rows, journal and header rows.
  std::string written() {
    // Joins the rows of five tables into one string, so that comparing it before and after shows
    // whether a posting left anything. Ordering by FID keeps the string the same for the same
    // rows.
    return rows(QStringLiteral("select FID from TNOMENKL order by FID")) + " / " +
           rows(QStringLiteral("select FTOVAR, FKODOB, FKOL from TOSTATOK order by FID")) + " / " +
           rows(QStringLiteral("select FNUMDOC, FREG1 from TJPRICHOD order by FID")) + " / " +
           rows(QStringLiteral("select FID from TDPRICHOD order by FID")) + " / " +
           rows(QStringLiteral("select FNUMDOC, FTOVAR from TDDPRICHOD order by FID"));
  }

  receipt::AssemblyDocument assembly;
  receipt::AssemblyDialogs dialogs;
  receipt::AssemblyCard card{QStringLiteral("компл"), 0};
  receipt::AssemblyPostingHooks hooks;
  // Consumed from the front, one per box. What a posting did not ask for stays here for the next
  // one.
  QStringList answers;
  // Grows over the whole test and is not cleared by post().
  QStringList prompts;
  int costSheet = 0;
};

}  // namespace receipttest
