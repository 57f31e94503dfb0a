// The wholesale printed forms of a journal entry: its lines, its own firm and its own sum in words.
#include "wholesale_fixture.h"

#include "reports/prepared_report.h"
#include "wholesale/wholesale_forms.h"
#include "wholesale/wholesale_posting.h"
#include "wholesale/zp_form.h"

namespace wholesaletest {
namespace {

using namespace wholesale;

class WholesaleFormsTest : public WholesaleFixture {
 protected:
  QString printed(OptForm form, qint64 key) {
    reports::Report report;
    QString error;
    if (!loadOptForm(db(), services.messages, QStringLiteral(RUNTIME_FOLDER), form, key, report, &error))
      return QStringLiteral("refused: ") + error;
    reports::PreparedReport prepared;
    reports::ReportError prepareError;
    if (!report.prepare(&prepared, &prepareError)) return QStringLiteral("refused: ") + prepareError.text();
    return reports::exportText(prepared);
  }
};

TEST_F(WholesaleFormsTest, EachFormPrintsTheEntrysLinesFirmAndSum) {
  addLine(5, QStringLiteral("3"));
  addLine(6, QStringLiteral("2"));
  ASSERT_EQ(postButton(context, document).status, PostingStatus::Posted) << said.join(u'\n').toStdString();
  const qint64 posted = document.opt_doc_id;
  // Another document on the page: the forms still print the chosen entry and its sum.
  document.newDocumentButton();
  addLine(6, QStringLiteral("1"));

  struct Case {
    OptForm form;
    const char* title;
  };
  const Case cases[] = {{OptForm::Waybill, "Товарная накладная (ТОРГ-12)"},
                        {OptForm::SalesReceipt, "Товарный чек"},
                        {OptForm::Invoice, "Счёт-фактура"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const QString text = printed(c.form, posted);
    for (const char* expected : {"Моя фирма", "Чай чёрный", "Сахар", "100.00", "300.00", "140.00",
                                 "Сумма прописью: Четыреста сорок рублей 00 копеек"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << '\n' << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.title)));
  }
  // An entry without lines (a repricing) prints the form without lines.
  const QString empty = printed(OptForm::Waybill, 999);
  EXPECT_FALSE(empty.startsWith(QStringLiteral("refused"))) << empty.toStdString();
  EXPECT_FALSE(empty.contains(QStringLiteral("Чай")));
}

// Every wholesale form loads alike: a template that cannot be read stops the
// load before its data, and a failing statement of the data is the refusal.
TEST_F(WholesaleFormsTest, AFormsLoadRefusesAMissingTemplateAndAFailingStatement) {
  reports::Report report;
  QString error;
  bool bound = false;
  EXPECT_FALSE(loadFormWithData(QStringLiteral(RUNTIME_FOLDER), QStringLiteral("forms\\no_such_form.lrf"), report,
                                &error, [&] { bound = true; }));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(bound);

  error.clear();
  EXPECT_FALSE(loadFormWithData(QStringLiteral(RUNTIME_FOLDER), requestFormTemplate(), report, &error,
                                [&] { db().exec(QStringLiteral("select * from NO_SUCH_TABLE")); }));
  EXPECT_TRUE(error.contains(QStringLiteral("NO_SUCH_TABLE"), Qt::CaseInsensitive)) << error.toStdString();
}

}  // namespace
}  // namespace wholesaletest
