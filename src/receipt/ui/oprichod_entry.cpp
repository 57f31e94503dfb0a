// The posting window's entry line, its hot keys and line call-backs, and the line editors.
#include "receipt/ui/oprichod.h"

#include "catalog/goods_record.h"
#include "receipt/posting_saved.h"
#include "receipt/receipt_codes.h"
#include "receipt/receipt_line_adding.h"
#include "receipt/ui/entry_line.h"
#include "receipt/ui/posting_lines_model.h"
#include "receipt/ui/vvod.h"
#include "shell/db.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QKeyEvent>
#include <QTableView>

namespace receipt {

// Must run after the components are built: the widget pointers are copied here, and earlier they
// would still be null. The editors in fields_ are assigned by position, so their order has to
// follow the members of LineEditorFields.
void Tf_oprichod::routeEntryLine() {
  EntryLineRoutes routes = commonEntryRoutes(this, neighbours_);
  routes.enter = [this] { dispatchCode(); };
  routes.scanner = [this] {
    if (neighbours_.restartScanner) neighbours_.restartScanner();
  };
  routes.basis = [this] {
    if (neighbours_.showBasisDialog) neighbours_.showBasisDialog(true);
  };
  entry_.attach(Edit2, entryKeys(), std::move(routes));
  fields_ = {ed_kol, ed_cenaz, ed_proz, ed_cenar, ed_sum};
  editorEvents_ = commonEditorEvents(ed_osn, &entry_, neighbours_, [this](QObject* editor) { editorLeft(editor); });
}

// The order of the checks matters. Clicks on the picker fields come first, then the shared editor
// events, then the keys of DBGrid1, and only after them the scanner prefix and the line editors.
// So a "!" typed in a searchable column of DBGrid1 becomes search text instead of starting a scan.
bool Tf_oprichod::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == ed_firm) ed_firmClick();
    if (watched == ed_sklad) ed_skladClick();
    if (watched == ed_sklad1) ed_sklad1Click();
    // The press is swallowed, so these three fields act as buttons for their pickers and a click
    // never starts text editing in them.
    if (watched == ed_firm || watched == ed_sklad || watched == ed_sklad1) return true;
  }
  if (const std::optional<bool> taken =
          takeEditorEvent(editorEvents_, watched, event, palette().color(QPalette::Button)))
    return *taken;
  if (event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (watched == DBGrid1 && key->key() == Qt::Key_Delete) {
    DBGrid1Delete();
    return true;
  }
  // Only the numeric keypad's minus asks for weighing; the ordinary minus goes on to the column
  // search. Outside the quantity column the keypad minus is swallowed without effect.
  if (watched == DBGrid1 && key->key() == Qt::Key_Minus && (key->modifiers() & Qt::KeypadModifier)) {
    if (DBGrid1->currentIndex().column() == savedLineFields().indexOf(QStringLiteral("FKOL")) &&
        neighbours_.weighSavedLine)
      neighbours_.weighSavedLine();
    return true;
  }
  if (watched == DBGrid1 && DBGrid1KeyPress(key->text(), key->key())) return true;
  // A scanner's "!" in any editor hands the code that follows to the entry
  // line; the editor left this way does not write into the line.
  if (key->text() == QStringLiteral("!")) {
    // Moving the focus makes the left editor run editorLeft, which returns at once while
    // save_error is set. The flag is borrowed for just that moment and then put back, so a real
    // save error is not lost.
    const bool held = document_.save_error;
    document_.save_error = true;
    entry_.clear();
    Edit2->setFocus();
    document_.save_error = held;
    return true;
  }
  if (editorKeyPress(watched, key)) return true;
  return FormBase::eventFilter(watched, event);
}

bool Tf_oprichod::Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers) { return entry_.hotKey(key, modifiers); }

void Tf_oprichod::Edit2UTF8KeyPress(const QString& character) { entry_.type(character); }

// Takes the typed or scanned code out of the entry line and sends it down one of three routes. The
// Article and Short routes end in vibor_n when goods are found, Barcode goes through SHTRICH_V; a
// database error on the way is told once here.
void Tf_oprichod::dispatchCode() {
  from_picker = false;
  const EntryCode entry = entryCode(entry_.take(), CheckBox1->isChecked());
  try {
    switch (entry.route) {
      case EntryRoute::Barcode:
        SHTRICH_V(entry.code);
        return;
      case EntryRoute::Article: {
        // The article mode serves a single code: the box is cleared before the lookup, so it is
        // off afterwards even if nothing is found.
        CheckBox1->setChecked(false);
        const CodeLookup lookup = lookupCode(context_, entry.code, true);
        if (lookup.route == CodeRoute::Goods) vibor_n(lookup.goods.front());
        return;
      }
      case EntryRoute::Short: {
        const CodeLookup lookup = lookupCode(context_, entry.code, false);
        // An empty entry moves to the quantity editor, a group opens the goods picker, and goods
        // add a line. Any other result does nothing.
        if (lookup.route == CodeRoute::Empty) ed_kol->setFocus();
        if (lookup.route == CodeRoute::Group && neighbours_.openGoodsPicker) neighbours_.openGoodsPicker(lookup.group);
        if (lookup.route == CodeRoute::Goods) vibor_n(lookup.goods.front());
        return;
      }
    }
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

// 13/62 when the goods' card names another warehouse than the arrival one;
// the barcode entry spares a reserve arrival warehouse and goods of none.
void Tf_oprichod::warnOtherWarehouse(int goods, bool fromBarcode) {
  if (!services_.settings.msklad) return;
  const std::optional<catalog::GoodsRecord> record = catalog::loadGoods(context_.db(), goods);
  if (!record) return;
  const QString arrival = document_.vleValue(VleWarehouseKey);
  if (fromBarcode && (record->FSKLAD == 0 || arrivalProfile_.trimmed() == u"reserv")) return;
  // Compared as text, so the stored arrival key must be the plain number without spaces. The
  // result is only a message; the goods are not refused.
  if (QString::number(record->FSKLAD) == arrival) return;
  tell(context_.mess(62) + QString::number(goods));
}

void Tf_oprichod::SHTRICH_V(const QString& code) {
  try {
    // Codes under six characters are filled up with spaces on the right before the lookup: "123"
    // becomes "123" and three spaces.
    const CodeLookup lookup = lookupCode(context_, code.size() < 6 ? code.leftJustified(6, u' ') : code, false);
    if (lookup.route != CodeRoute::Goods && lookup.route != CodeRoute::Choose) return;
    // No chooser here: goods sharing a barcode give the first of them.
    const QString goods = lookup.goods.front();
    warnOtherWarehouse(goods.toInt(), true);
    // Only a code longer than 12 characters replaces the goods' own barcode.
    if (code.trimmed().size() > 12) document_.scannedCode = code.trimmed();
    vibor_n(goods);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

// Adds a line for the goods, or returns to the existing one, then gets its quantity. SHTRICH_V and
// dispatchCode both end here, so a posted document is refused at this point for scanned and typed
// codes alike.
void Tf_oprichod::vibor_n(const QString& id) {
  if (document_.doc_posted) {
    tell(context_.mess(21));
    return;
  }
  try {
    // With usn off, goods may stand in the document only once: the existing line is selected and
    // reported instead of a second being added. With usn on, repeats are allowed and the quantity
    // is prefilled with 1.
    if (!services_.settings.usn) {
      for (int row = document_.rowCount() - 1; row >= 1; --row) {
        if (document_.cell(row, ColGoods).trimmed() != id.trimmed()) continue;
        document_.currentRow = row;
        document_.scannedCode.clear();
        model_->refresh();
        // The grid counts lines from 0 and the document from 1, so document row 3 is grid row 2.
        StringGrid2->selectRow(row - 1);
        tell(context_.mess(46));
        StringGrid2Click();
        return;
      }
    }
    const int row = document_.appendLine();
    if (!stroka_tovara(context_, document_, row, id)) {
      // The row was appended before it could be filled, so a refusal has to take it out again.
      document_.removeLine(row);
      document_.scannedCode.clear();
      StringGrid2Click();
      return;
    }
    document_.scannedCode.clear();
    document_.currentRow = row;
    warnOtherWarehouse(id.toInt(), false);
    model_->refresh();
    StringGrid2->selectRow(row - 1);
    // Piece mode asks nothing: quantity and packages become 1, so each sum is simply its price,
    // rounded to 2 places for purchase and to the SpinEdit1 setting for retail.
    if (services_.settings.siz && CheckBox2->isChecked()) {
      document_.setCell(row, ColPackages, QStringLiteral("1"));
      document_.setCell(row, ColQuantity, QStringLiteral("1"));
      document_.setCell(row, ColPurchaseSum, document_.amountText(document_.amount(row, ColPurchasePrice).rounded(2)));
      document_.setCell(row, ColRetailSum,
                        document_.amountText(document_.amount(row, ColRetailPrice).rounded(document_.SpinEdit1)));
    } else {
      QuantityRequest request;
      request.row = row;
      request.name = document_.cell(row, ColName);
      // Goods count as weighed when their unit contains "кг".
      request.weighed = document_.cell(row, ColUnit).contains(QStringLiteral("кг"));
      request.prefill = services_.settings.usn ? QStringLiteral("1") : QString();
      QuantityDialog* dialog = neighbours_.quantityDialog ? neighbours_.quantityDialog() : nullptr;
      if (dialog)
        dialog->run(context_, document_, request, neighbours_.weigh);
      else
        document_.removeLine(row);  // no one to ask the quantity: no half-made line
    }
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  // Reached after a database error too, so the totals and the selection match whatever lines
  // remain, and the focus returns to Edit2 ready for the next code.
  Itogo();
  StringGrid2Click();
  raise();
  activateWindow();
  Edit2->setFocus();
}

void Tf_oprichod::Itogo() {
  try {
    // The qualifier is needed: inside the class, plain Itogo means this method, which takes no
    // arguments. If the calculation throws, the labels keep their old text, but the document is
    // still repainted below.
    showTotals(receipt::Itogo(context_, document_));
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  showDocument();
}

void Tf_oprichod::showTotals(const PostingTotals& totals) {
  Label18->setText(totals.Label18);
  Label19->setText(totals.Label19);
  Label20->setText(totals.Label20);
  Label23->setText(totals.Label23);
}

void Tf_oprichod::StringGrid2Click() {
  model_->refresh();
  if (document_.isEmpty()) return;
  const int row = document_.currentOrLastRow();
  // The editors' present contents go in, the core routine changes them for the row, and they are
  // shown only if it did not throw. The row is selected in the grid either way.
  LineEditors values = fields_.values();
  try {
    showTotals(receipt::StringGrid2Click(context_, document_, row, values));
    fields_.show(values);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  StringGrid2->selectRow(row - 1);
}

int Tf_oprichod::selectedRow() const { return selectedLine(StringGrid2, document_); }

// Enter moves along the editors, computing on the way; typed characters go
// through Klava (figures) or Klava2 (whole numbers).
bool Tf_oprichod::editorKeyPress(QObject* editor, const QKeyEvent* key) {
  auto* field = qobject_cast<QLineEdit*>(editor);
  // A posted document's lines are its record: the editors change nothing.
  if (document_.doc_posted) return false;
  const bool whole = editor == ed_proz || editor == Edit1;
  const bool figure = editor == ed_kol || editor == ed_cenaz || editor == ed_cenar || editor == ed_sum;
  if (!field || !(whole || figure)) return false;
  // Enter leads from ed_kol through ed_cenaz, ed_proz and ed_cenar back to Edit2, while ed_sum
  // leads to ed_cenaz. Computed values are shown before the focus moves, because leaving an editor
  // runs editorLeft, which works on the same fields.
  if (shell::isEnterKey(key->key())) {
    LineEditors values = fields_.values();
    if (editor == ed_kol) {
      ed_cenaz->setFocus();
    } else if (editor == ed_cenaz) {
      if (sumFromPrice(values, document_.decimalSeparator)) fields_.show(values);
      ed_proz->setFocus();
    } else if (editor == ed_sum) {
      if (priceFromSum(values, document_.decimalSeparator)) fields_.show(values);
      ed_cenaz->setFocus();
    } else if (editor == ed_proz) {
      ed_cenar->setFocus();
    } else if (editor == ed_cenar) {
      Edit2->setFocus();
    } else if (editor == Edit1 && !document_.doc_posted && !Edit1->text().trimmed().isEmpty()) {
      try {
        // The fields and totals are refreshed only when the package count was accepted; an empty
        // Edit1 is skipped, though its Enter is still consumed.
        if (packagesEntered(context_, document_, selectedRow(), Edit1->text(), values)) {
          fields_.show(values);
          Itogo();
        }
      } catch (const shell::DbError&) {
        // A package count that cannot be applied changes nothing.
      }
    }
    return true;
  }
  return filterEditorText(field, key->text(), [whole](QChar c) { return whole ? Klava2(c) : Klava(c); });
}

void Tf_oprichod::editorLeft(QObject* editor) {
  // Without lines there is nothing to write to, and save_error is also how the scanner prefix in
  // eventFilter suppresses this step.
  if (document_.isEmpty() || document_.save_error) return;
  const int row = selectedRow();
  const auto markup = [&](LineEditors& values) { return postingMarkupLeft(context_, document_, row, values); };
  // The recount runs only when the editor reports a change, so merely tabbing through the fields
  // does not recompute the document.
  if (fields_.left(editor, context_, document_, row, markup)) Itogo();
}

}  // namespace receipt
