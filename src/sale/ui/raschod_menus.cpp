// The sale window's pop-up menus and tool buttons: file loads, the goods name and description, the printed forms, the
// register receipt again, the weight for a paid sum, the write-off switch, the deferral, the drawer and the size help.
#include "catalog/goods_list_query.h"
#include "catalog/goods_record.h"
#include "catalog/ui/siz_count.h"
#include "fiscal/device_services.h"
#include "reports/ui/print.h"
#include "sale/paper_receipts.h"
#include "sale/sale_commands.h"
#include "sale/ui/osnr.h"
#include "sale/ui/raschod.h"
#include "sale/ui/receipt_printing.h"
#include "sale/ui/sale_lines_model.h"
#include "sale/ui/webdescr.h"
#include "shell/db_error.h"
#include "shell/main_commands.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "stock/ui/ost_invoice_export.h"

#include <QFile>
#include <QTableView>

namespace sale {

// Gives the stored line picked in the journal view's grid, or null outside that view and when it
// has no lines. With no current cell the first line is taken. The pointer leads into the model's
// own list, so use it at once and do not keep it past a reload.
const ShownSaleLine* Tf_raschod::shownLine() const {
  const QModelIndex current = DBGrid1->currentIndex();
  const int row = current.isValid() ? current.row() : 0;
  if (!desk_->document.journalView || row >= shownModel_->rowCount()) return nullptr;
  return &shownModel_->lines().at(static_cast<size_t>(row));
}

void Tf_raschod::MenuItem7Click() {
  if (!ask(QStringLiteral(" "), context_.mess(3, 57))) return;
  OpenDialog2->setInitialDir(services_.settings.changfolder);
  if (OpenDialog2->execute()) loadShipmentFile(OpenDialog2->fileName());
}

void Tf_raschod::MenuItem2Click() {
  if (!ask(QStringLiteral(" "), context_.mess(3, 57))) return;
  OpenDialog1->setInitialDir(services_.settings.changfolder);
  if (OpenDialog1->execute()) loadStoreSalesFile(OpenDialog1->fileName());
}

// A file's lines join the sale only when the whole file reads well.
bool Tf_raschod::loadFile(const std::function<void()>& load) {
  try {
    // The callers pass the reading and the appending as one step. A failure in it skips the
    // refresh below and is told to the seller, and the result is false.
    load();
  } catch (const LoadRefused& refused) {
    tell(refused.text());
    return false;
  } catch (const shell::DbError& error) {
    tell(error.text());
    return false;
  }
  refreshLines();
  return true;
}

bool Tf_raschod::loadShipmentFile(const QString& path) {
  // The list is an argument of the append, so it is read to the end, or throws, before the append
  // starts. Appending row by row while reading would leave half a file in the sale.
  return loadFile([&] { appendShipmentLines(*desk_, readShipmentList(services_.db(), path)); });
}

bool Tf_raschod::loadStoreSalesFile(const QString& path) {
  return loadFile([&] { appendStoreSales(*desk_, readStoreSales(services_.db(), path)); });
}

// In the journal view the text is the stored line's FDESCR, and with no line there nothing is
// told. Otherwise it is the goods name from the line being entered.
void Tf_raschod::MenuItem3Click() {
  if (desk_->document.journalView) {
    if (const ShownSaleLine* line = shownLine()) tell(line->FDESCR);
    return;
  }
  tell(desk_->document.cell(currentRow(), ColName));
}

void Tf_raschod::MenuItem4Click() {
  if (stampNewPackage(desk_->document, currentRow(), services_.settings.usn, QDateTime::currentDateTime()))
    refreshLines();
}

void Tf_raschod::MenuItem5Click() {
  // With siz on the command ends here, before the seller is asked anything.
  if (services_.settings.siz) return;
  if (!ask(context_.mess(3, 70), context_.mess(3, 69))) return;
  if (const ShownSaleLine* line = shownLine()) {
    try {
      deleteSoldBarcodes(services_.db(), line->FSHKOD);
    } catch (const shell::DbError& error) {
      // Nothing was deleted: the seller is told why, not that it was done.
      tell(error.text());
      return;
    }
  }
  tell(context_.mess(3, 71));
}

// Shows the web description of the current line's goods. A cell without a valid key ends it
// quietly and a failed read ends it with a message, both before the window opens; goods that are
// not found open it with an empty text.
void Tf_raschod::MenuItem6Click() {
  const std::optional<int> key = catalog::parseGoodsKey(desk_->document.cell(currentRow(), ColGoods).trimmed());
  if (!key) return;
  QString text;
  try {
    if (const std::optional<catalog::GoodsRecord> goods = catalog::loadGoods(services_.db(), *key))
      text = goods->FWEBDESCR;
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  // The picture is named after the goods key: key 125 gives images/125.jpg. The folder is joined
  // without a separator, so it must end in one. Without a description no picture is passed either.
  const QString picture =
      text.isEmpty() ? QString() : shell::programFolder() + QStringLiteral("images/") + QString::number(*key) + ".jpg";
  if (Tf_webdescr* window = neighbours_.description ? neighbours_.description() : nullptr)
    window->showDescription(text, picture);
}

void Tf_raschod::SpeedButton9Click() {
  reports::Tf_print* print = neighbours_.print ? neighbours_.print() : nullptr;
  fiscal::Tf_kassa_p* receipt = neighbours_.receiptOrder ? neighbours_.receiptOrder() : nullptr;
  fiscal::Tf_kassa_r* outflow = neighbours_.outflowOrder ? neighbours_.outflowOrder() : nullptr;
  fiscal::CashOrderState* state = neighbours_.cashOrders ? neighbours_.cashOrders() : nullptr;
  // The cash order needs all four parts, so nothing is opened if one is lacking.
  if (!print || !receipt || !outflow || !state) return;
  const QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : this;
  // Only an order that already existed enables SpeedButton4; the other outcomes leave the button
  // as it is.
  if (openSaleCashOrder(context_, desk_->document, *state, *receipt, *outflow, *print, main->pos()) ==
      SaleCashOrderOpened::Existing)
    SpeedButton4->setEnabled(true);
}

// The sale's printed forms: the saved document of the number on screen with
// its buyer and selling firm, through the print window.
void Tf_raschod::printForm(const QString& templatePath) {
  reports::Tf_print* print = neighbours_.print ? neighbours_.print() : nullptr;
  if (!print) return;
  const QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : this;
  print->move(main->x(), main->y() + 50);
  try {
    // The statements are built from the number on screen, and all four data sets must open before
    // the template is loaded. Any failure is told and ends the method, so the window is not
    // brought up with part of the data.
    const GoodsReceiptStatements statements = goodsReceiptStatements(services_.db(), e_numdoc->text());
    print->SQL_d1.open(statements.header.sql, statements.header.values);
    print->SQL_ds1.open(statements.lines.sql, statements.lines.values);
    print->SQL_firm1.open(statements.buyer.sql, statements.buyer.values);
    print->SQL_firm2.open(statements.seller.sql, statements.seller.values);
  } catch (const ReceiptError& error) {
    tell(error.text());
    return;
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  print->loadDocument(QStringLiteral("fr_raschods"), shell::resolveProgramPath(templatePath), 3);
  print->show();
  print->raise();
  // Only the invoice goes to the office programs.
  const bool invoice = templatePath == services_.settings.schet;
  // The invoice is recognised by its template path as written in the settings, compared before the
  // path is resolved.
  print->SpeedButton4->setVisible(invoice);
  print->SpeedButton5->setVisible(invoice);
  // The print window can come back from an earlier form with its connections in place. Without
  // this, every invoice would add one more export per press, and a form that is no invoice would
  // keep the last invoice's export. Only connections to this sale window are cut.
  QObject::disconnect(print, &reports::Tf_print::writerExportRequested, this, nullptr);
  QObject::disconnect(print, &reports::Tf_print::wordExportRequested, this, nullptr);
  if (!invoice) return;
  // Runs when an export button is pressed, not when the form opens, so it takes the fields and
  // lines as they stand at that moment. It copies the print pointer, which is why the connections
  // below hang on the print window's own signals.
  const auto exportInvoice = [this, print](stock::InvoiceFormat format) {
    stock::SaleInvoiceSource source;
    source.firm = e_firm1->text();
    source.buyer = e_pokup->text();
    source.number = e_numdoc->text();
    source.date = e_date->text();
    source.total = e_sum_r->text();
    // A sale opened from the journal is already stored, so it counts as saved like one just
    // written.
    source.saved = desk_->document.saved || desk_->document.journalView;
    for (int row = 0; row < model_->rowCount(); ++row) {
      QStringList cells;
      // These are column positions in the sale grid's model, in the order the export receives
      // them; a change of the model's columns must be carried over here.
      for (int column : {0, 2, 3, 5, 6, 7}) cells << model_->index(row, column).data().toString();
      source.gridRows.push_back(cells);
    }
    source.storedLines = print->SQL_ds1.source();
    // A separator that is not set becomes a comma; one that is set, such as a point, is passed on
    // unchanged.
    source.decimalSeparator = services_.settings.mydelimitter.isNull() ? u',' : services_.settings.mydelimitter;
    for (const QString& text : stock::exportSaleInvoice(services_.db(), services_.messages, source, format)) tell(text);
  };
  connect(print, &reports::Tf_print::writerExportRequested, this,
          [exportInvoice] { exportInvoice(stock::InvoiceFormat::Writer); });
  connect(print, &reports::Tf_print::wordExportRequested, this,
          [exportInvoice] { exportInvoice(stock::InvoiceFormat::Word); });
}

// These four buttons differ only in the template. The path is read at each click, so a changed
// setting counts from the next print.
void Tf_raschod::SpeedButton10Click() { printForm(services_.settings.ftovcheck); }
void Tf_raschod::SpeedButton15Click() { printForm(services_.settings.sfactura); }
void Tf_raschod::SpeedButton16Click() { printForm(services_.settings.schet); }
void Tf_raschod::SpeedButton4Click() { printForm(services_.settings.fraschodreport); }

// Works out the weight that the sum in Edit3 pays for at the shown line's price. Without a line
// from the journal view the price passed is zero. The result lands in Edit4, the field
// ProvedRaschod reads as the change.
void Tf_raschod::SpeedButton12Click() {
  const ShownSaleLine* line = shownLine();
  const Currency weight = weightForSum(Edit3->text(), line ? line->FCENAR : Currency());
  Edit4->setText(desk_->document.amountText(weight));
}

void Tf_raschod::SpeedButton13Click() {
  if (!ask(QStringLiteral("Повторная печать чека ФР"),
           QStringLiteral("Вам действительно нужно произвести  вывод данных этой операции на ККМ с отправкой чека в "
                          "ОФД? Продолжить?")))
    return;
  if (!neighbours_.fiscalContext) return;
  fiscal::FiscalContext fiscal = neighbours_.fiscalContext();
  try {
    // The second entry of the kind list, index 1, is passed to the repeat as a flag. The print
    // timer starts only if the result asks for it.
    const ReceiptRepeat repeat = repeatRegisterReceipt(fiscal, e_numdoc->text(), CBx_v_p->currentIndex() == 1);
    if (repeat.startPrintService) runHandler(shell::commands::startPrintTimer);
  } catch (const shell::DbError& error) {
    tell(error.text());
  } catch (const std::exception& error) {
    tell(QString::fromUtf8(error.what()));
  }
}

void Tf_raschod::SpeedButton14Click() {
  const QString path = shell::resolveProgramPath(services_.settings.fgar);
  // A missing file or an absent print routine ends this quietly; only a print that was tried and
  // failed is told.
  if (!QFile::exists(path) || !neighbours_.printText) return;
  if (!neighbours_.printText(path)) tell(context_.mess(3, 51));
}

void Tf_raschod::SpeedButton17Click() {
  // Refused only when both hold: rights of 3 or less and spis off. Rights 3 with spis on pass, and
  // rights 4 pass either way.
  if (services_.session.rights <= 3 && !services_.settings.spis) {
    tell(QStringLiteral("Запрещено администратором"));
    return;
  }
  // Checked before hide(), or the sale window would vanish with nothing opened in its place.
  if (!neighbours_.openWriteOff) return;
  hide();
  neighbours_.openWriteOff();
}

void Tf_raschod::SpeedButton18Click() {
  // A reference to the shared settings, so switching avtokass off here holds for the whole
  // program. It happens even if no deferral window is supplied, and openNewSale may switch it on
  // again.
  shell::Settings& s = services_.settings;
  if (s.avtokass) {
    s.avtokass = false;
    tell(context_.mess(3, 73));
  }
  if (Tf_osnr* window = neighbours_.deferral ? neighbours_.deferral() : nullptr) {
    // The basis goes to the field and the document together, because posting and deferral copy the
    // field back over the document. Both callbacks hold this window's pointer, so they must not be
    // called after it is destroyed.
    window->writeBasis = [this](const QString& basis) {
      e_osn->setText(basis);
      desk_->document.e_osn = basis;
    };
    window->backToSale = [this] {
      activateWindow();
      Edit2->setFocus();
    };
    window->showBeside(frameGeometry(), QDate::currentDate());
  }
}

void Tf_raschod::SpeedButton19Click() {
  if (!neighbours_.fiscalContext) return;
  fiscal::FiscalContext fiscal = neighbours_.fiscalContext();
  try {
    // A drawer that fails to open is only reported; the sale is not touched.
    fiscal::openbox(fiscal);
  } catch (const std::exception& error) {
    tell(QString::fromUtf8(error.what()));
  }
}

void Tf_raschod::SpeedButton1Click() {
  catalog::Tf_siz_count* sizes = neighbours_.sizes ? neighbours_.sizes() : nullptr;
  if (!sizes) return;
  // The row comes from the entry grid, so the size help is about the line being sold, not one
  // picked in the journal view.
  const int row = currentRow();
  sizes->showFor(desk_->document.cell(row, ColName), desk_->document.cell(row, ColGoods), pos() + QPoint(50, 50));
}

}  // namespace sale
