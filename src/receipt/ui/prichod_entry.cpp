// The receipt window's entry line: the queued keys, the hot keys, the code dispatch and the line call-backs.
#include "receipt/ui/prichod.h"

#include "receipt/receipt_codes.h"
#include "receipt/receipt_line_adding.h"
#include "receipt/ui/entry_line.h"
#include "receipt/ui/receipt_lines_model.h"
#include "receipt/ui/vvod.h"
#include "sale/scanner_restart.h"
#include "sale/ui/vibor.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QKeyEvent>
#include <QTableView>

namespace receipt {

namespace {

// The entry line's hot keys: the posting window's, and Ctrl+F3 for the supplier.
std::vector<EntryKey> prichodEntryKeys() {
  std::vector<EntryKey> keys = entryKeys();
  keys.push_back({Qt::Key_F3, true, EntryCommand::Supplier});
  return keys;
}

}  // namespace

void Tf_prichod::routeEntryLine() {
  EntryLineRoutes routes = commonEntryRoutes(this, neighbours_);
  routes.enter = [this] { dispatchCode(); };
  routes.collects = collectsCodeCharacter;
  routes.supplier = [this] { ed_postClick(); };
  routes.scanner = [this] { restartScanner(); };
  routes.basis = [this] {
    if (neighbours_.showBasisDialog) neighbours_.showBasisDialog(false);
  };
  entry_.attach(Edit2, prichodEntryKeys(), std::move(routes));
  fields_ = {ed_kol, ed_cenaz, ed_proz, ed_cenar, ed_sum};
  editorEvents_ = commonEditorEvents(ed_osn, &entry_, neighbours_, [this](QObject* editor) { editorLeft(editor); });
}

void Tf_prichod::entryKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  entry_.key(key, modifiers, text);
}

bool Tf_prichod::Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers) { return entry_.hotKey(key, modifiers); }

// The scanner types into Edit2 as a keyboard; its port is only marked as
// read again, for a device layer that reads one.
void Tf_prichod::restartScanner() {
  sale::restartScanner(services_, neighbours_.fiscalContext, [this](const QString& text) { tell(text); });
}

void Tf_prichod::Edit2UTF8KeyPress(const QString& character) { entry_.type(character); }

void Tf_prichod::dispatchCode() {
  from_picker = false;
  const QString code = entry_.take();
  const bool article = CheckBox1->isChecked();
  if (article) CheckBox1->setChecked(false);
  if (beforeCodeLookup) beforeCodeLookup(code);
  try {
    const CodeLookup lookup = lookupCode(context_, code, article);
    switch (lookup.route) {
      case CodeRoute::Empty:
        ed_kol->setFocus();
        return;
      case CodeRoute::Refused:
        return;
      case CodeRoute::Group:
        openPicker(lookup.group);
        return;
      case CodeRoute::Goods:
        document_.scannedCode = code;
        vibor_n(lookup.goods.front(), lookup.row ? &*lookup.row : nullptr);
        return;
      case CodeRoute::Choose: {
        sale::Tf_vibor* chooser = neighbours_.chooser ? neighbours_.chooser() : nullptr;
        if (!chooser) return;
        const std::vector<sale::StockCandidate> rows = choiceRows(context_.db(), lookup.goods, document_.warehouse);
        const std::optional<size_t> picked = chooser->chooseForSale(rows, this);
        if (picked && *picked < rows.size()) {
          document_.scannedCode = code;
          vibor_n(QString::number(rows[*picked].goods));
        }
        return;
      }
    }
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

void Tf_prichod::vibor_n(const QString& id, const catalog::GoodsRecord* known) {
  const bool pieces = services_.settings.siz && CheckBox2->isChecked();
  LineStartResult started;
  try {
    started = startLine(context_, document_, id, pieces, known);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  document_.scannedCode.clear();
  model_->refresh();
  if (started.start == LineStart::Quantity || started.start == LineStart::Extra) {
    QuantityDialog* dialog = nullptr;
    if (started.start == LineStart::Extra)
      dialog = neighbours_.extraQuantityDialog ? neighbours_.extraQuantityDialog() : nullptr;
    else
      dialog = neighbours_.quantityDialog ? neighbours_.quantityDialog() : nullptr;
    if (dialog) {
      StringGrid2->selectRow(started.request.row - 1);
      // Asked over this window, which stays active, so that it does not
      // repaint whole as it would behind a window of its own.
      dialog->run(context_, document_, started.request, neighbours_.weigh, this);
    } else if (started.start == LineStart::Quantity) {
      // No one to ask the quantity: the line is not left half-made.
      document_.removeLine(started.request.row);
    }
  }
  // The line click next reads the side labels: the totals leave them.
  if (started.start != LineStart::Refused) Itogo(false);
  StringGrid2Click();
  // Back to front only when something else came there: raising a window
  // already active still costs the window system a round trip each scan.
  if (!isActiveWindow()) {
    raise();
    activateWindow();
  }
  Edit2->setFocus();
}

bool Tf_prichod::vibor_ex_in(Currency quantity, Currency purchase, Currency retail, const QString& id) {
  bool added = false;
  try {
    added = addLineWithPrices(context_, document_, quantity, purchase, retail, id);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  if (added) Itogo(false);
  StringGrid2Click();
  return added;
}

void Tf_prichod::Itogo(bool sideLabels) {
  // An emptied receipt has no line click to clear the labels.
  const bool labels = sideLabels || document_.isEmpty();
  try {
    const ReceiptTotals totals = receipt::Itogo(context_, document_, labels);
    if (labels) {
      Label19->setText(totals.Label19);
      Label20->setText(totals.Label20);
      Label23->setText(totals.Label23);
    }
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  showDocument();
}

void Tf_prichod::StringGrid2Click() {
  if (document_.isEmpty()) {
    model_->refresh();
    return;
  }
  const int row = document_.currentOrLastRow();
  try {
    showLineClick(receipt::StringGrid2Click(context_, document_, row));
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  model_->refresh();
  StringGrid2->selectRow(row - 1);
}

void Tf_prichod::showLineClick(const LineClick& click) {
  shell::showText(ed_kol, click.ed_kol);
  shell::showText(ed_cenaz, click.ed_cenaz);
  shell::showText(ed_proz, click.ed_proz);
  shell::showText(ed_cenar, click.ed_cenar);
  Label19->setText(click.Label19);
  Label20->setText(click.Label20);
  Label23->setText(click.Label23);
}

void Tf_prichod::MenuItem1Click() {
  // A posted document's lines are its record: nothing to delete.
  if (document_.doc_posted || document_.isEmpty()) return;
  int row = document_.currentRow;
  if (const QModelIndex current = StringGrid2->currentIndex(); current.isValid()) row = current.row() + 1;
  if (row <= 0 || row >= document_.rowCount()) return;
  document_.removeLine(row);
  document_.currentRow = std::min(row, document_.rowCount() - 1);
  Label23->clear();
  Label20->clear();
  Label19->clear();
  Itogo();
}

void Tf_prichod::MenuItem2Click() {
  if (loadTransferFileCommand(this, context_, document_, dialogs_.askOk, neighbours_.chooseTransferFile)) Itogo();
  showDocument();
}

}  // namespace receipt

namespace receipt {

int Tf_prichod::selectedRow() const { return selectedLine(StringGrid2, document_); }

// Enter moves along the editors, computing on the way; typed characters go
// through the editors' key filter.
bool Tf_prichod::editorKeyPress(QObject* editor, const QKeyEvent* key) {
  auto* field = qobject_cast<QLineEdit*>(editor);
  // A posted document's lines are its record: the editors change nothing.
  if (document_.doc_posted) return false;
  const bool numeric = editor == ed_kol || editor == ed_cenaz || editor == ed_proz || editor == ed_cenar ||
                       editor == ed_sum || editor == Edit1;
  if (!field || !numeric) return false;
  if (shell::isEnterKey(key->key())) {
    LineEditors values = fields_.values();
    if (editor == ed_kol) {
      ed_cenaz->setFocus();
    } else if (editor == ed_cenaz) {
      if (sumFromPrice(values, document_.decimalSeparator)) {
        fields_.show(values);
        ed_proz->setFocus();
      }
    } else if (editor == ed_sum) {
      if (priceFromSum(values, document_.decimalSeparator)) {
        fields_.show(values);
        ed_cenaz->setFocus();
      }
    } else if (editor == ed_proz) {
      if (markupEntered(context_, document_, selectedRow(), values, services_.settings.proc_nak)) {
        fields_.show(values);
        Itogo();
      }
      ed_cenar->setFocus();
    } else if (editor == ed_cenar) {
      Edit2->setFocus();
    } else if (editor == Edit1) {
      try {
        if (packagesEntered(context_, document_, selectedRow(), Edit1->text(), values)) {
          fields_.show(values);
          Itogo();
        }
      } catch (const shell::DbError& error) {
        tell(error.text());
      }
    }
    return true;
  }
  return filterEditorText(field, key->text(), [this](QChar c) { return editorKey(c, document_.decimalSeparator); });
}

void Tf_prichod::editorLeft(QObject* editor) {
  if (document_.isEmpty() || document_.save_error || document_.doc_posted) return;
  const int row = selectedRow();
  // The percent the editor holds now, not before its last key.
  const auto markup = [&](LineEditors& values) {
    return markupEntered(context_, document_, row, values, services_.settings.proc_nak);
  };
  if (fields_.left(editor, context_, document_, row, markup)) Itogo();
}

}  // namespace receipt
