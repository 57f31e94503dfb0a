// The posting tests' fixture: the sale fixture with a program folder, the emulated registers and their script, the
// opening stock and cash balance, and readers of what the posting wrote.
#pragma once

#include "fiscal/devices.h"
#include "fiscal/fiscal_context.h"
#include "sale/sale_posting.h"
#include "sale_fixture.h"
#include "shell/currency.h"
#include "support/program_folder.h"
#include "support/test_values.h"

#include <QStringList>
#include <memory>

namespace saletest {

class PostingFixture : public SaleFixture {
 protected:
  PostingFixture();

  // One line of goods 5 at 50 (its catalogue price is 100), quantity 2.
  void oneLine(const QString& quantity = QStringLiteral("2"));

  sale::PostingResult post() { return sale::ProvedRaschod(context, fiscalContext, document, request); }

  // The register of the first family (format 1.05) or the second family's
  // newer driver, with its shift open and this sale to be printed.
  void useRegister(bool newer);
  int receiptsPrinted(bool newer);
  void script(const QString& text) { folder.write(QStringLiteral("devices/script.txt"), text.toUtf8()); }

  // The first row, each column as text; amounts to four places.
  QStringList row(const QString& sql, const QVariantList& values = {});
  QString text(const QString& sql, const QVariantList& values = {}) { return value(sql, values).toString().trimmed(); }
  int journal(const QString& column, const QString& number);
  QString operationsLog();
  // A second workstation on the same database.
  std::unique_ptr<shell::Db> secondDesk();

  testsupport::TemporaryProgramFolder folder{false};
  fiscal::Devices devices{fiscal::DeviceEnvironment{
      folder.path() + QStringLiteral("devices/"), {}, folder.path() + QStringLiteral("devices/script.txt")}};
  fiscal::DeviceState state;
  fiscal::FiscalContext fiscalContext{services, devices, state, [this](const QString& t) { said << t; }, {}};
  sale::PostingRequest request;
};

// The database refuses the commit of any transaction that marked a sale posted.
void refuseCommitsOfPostings(shell::Db& db);

}  // namespace saletest
