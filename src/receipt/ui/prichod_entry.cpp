// The receipt window's entry line: the queued keys, the hot keys, the code dispatch and the line call-backs.
#include "receipt/ui/prichod.h"

#include "fiscal/device_services.h"
#include "receipt/receipt_codes.h"
#include "receipt/receipt_line_adding.h"
#include "receipt/ui/receipt_lines_model.h"
#include "receipt/ui/vvod.h"
#include "sale/ui/vibor.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QKeyEvent>
#include <QTableView>

namespace receipt {

namespace {

// The entry line's hot keys.
enum class PrichodKeyCommand { Search, Help, Hide, Supplier, Post, Picture, Picker, Basis, Clear, RestartScanner };

struct EntryHotKey {
  int key;
  Qt::KeyboardModifiers modifiers;  // exactly these (the keypad flag aside)
  PrichodKeyCommand command;
};

const EntryHotKey kEntryHotKeys[] = {
    {Qt::Key_F, Qt::ControlModifier, PrichodKeyCommand::Search},
    {Qt::Key_F1, Qt::NoModifier, PrichodKeyCommand::Help},
    {Qt::Key_F2, Qt::NoModifier, PrichodKeyCommand::Hide},
    {Qt::Key_F3, Qt::ControlModifier, PrichodKeyCommand::Supplier},
    {Qt::Key_F3, Qt::NoModifier, PrichodKeyCommand::RestartScanner},
    {Qt::Key_B, Qt::ControlModifier, PrichodKeyCommand::RestartScanner},
    {Qt::Key_F5, Qt::NoModifier, PrichodKeyCommand::Post},
    {Qt::Key_F7, Qt::NoModifier, PrichodKeyCommand::Picture},
    {Qt::Key_F8, Qt::NoModifier, PrichodKeyCommand::Picker},
    {Qt::Key_Return, Qt::ControlModifier, PrichodKeyCommand::Basis},
    {Qt::Key_Enter, Qt::ControlModifier, PrichodKeyCommand::Basis},
    {Qt::Key_Delete, Qt::NoModifier, PrichodKeyCommand::Clear},
    {Qt::Key_Escape, Qt::NoModifier, PrichodKeyCommand::Clear},
};

}  // namespace

void Tf_prichod::entryKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  pendingKeys_.push_back({key, modifiers, text});
  if (routing_) return;
  routing_ = true;
  while (!pendingKeys_.empty()) {
    const PendingKey next = pendingKeys_.front();
    pendingKeys_.pop_front();
    if (Edit2KeyDown(next.key, next.modifiers)) continue;
    if (shell::isEnterKey(next.key))
      Edit2UTF8KeyPress(QStringLiteral("\r"));
    else if (next.key == Qt::Key_Backspace)
      Edit2UTF8KeyPress(QStringLiteral("\b"));
    else if (!next.text.isEmpty() && next.text.front().isPrint())
      Edit2UTF8KeyPress(next.text);
  }
  routing_ = false;
}

bool Tf_prichod::Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
  for (const EntryHotKey& hotKey : kEntryHotKeys) {
    if (hotKey.key != key || hotKey.modifiers != held) continue;
    switch (hotKey.command) {
      case PrichodKeyCommand::Search:
        if (neighbours_.openSearch) neighbours_.openSearch();
        break;
      case PrichodKeyCommand::Help:
        if (neighbours_.showKeysHelp) neighbours_.showKeysHelp();
        Edit2->setFocus();
        break;
      case PrichodKeyCommand::Hide:
        code_buffer_.clear();
        Edit2->clear();
        hide();
        break;
      case PrichodKeyCommand::Supplier:
        ed_postClick();
        break;
      case PrichodKeyCommand::Post:
        SpeedButton3Click();
        break;
      case PrichodKeyCommand::Picture: {
        // The current line's goods: the stored view has no other source in a new receipt.
        const int row = document_.currentRow > 0 ? document_.currentRow : document_.rowCount() - 1;
        const QString goods = row > 0 ? document_.cell(row, ColGoods).trimmed() : QString();
        if (!goods.isEmpty() && neighbours_.showPicture) neighbours_.showPicture(goods);
        break;
      }
      case PrichodKeyCommand::Picker:
        SpeedButton5Click();
        break;
      case PrichodKeyCommand::RestartScanner:
        restartScanner();
        break;
      case PrichodKeyCommand::Basis:
        if (neighbours_.showBasisDialog) neighbours_.showBasisDialog(false);
        break;
      case PrichodKeyCommand::Clear:
        code_buffer_.clear();
        Edit2->clear();
        break;
    }
    return true;
  }
  return false;
}

// The scanner types into Edit2 as a keyboard; its port is only marked as
// read again, for a device layer that reads one.
void Tf_prichod::restartScanner() {
  const shell::Settings& s = services_.settings;
  if (s.comport.isEmpty() || s.comport == u"COM0" || !neighbours_.fiscalContext) return;
  fiscal::FiscalContext fiscal = neighbours_.fiscalContext();
  try {
    fiscal::StopReadCom(fiscal);
    fiscal::StartReadCom(fiscal, s.comport);
  } catch (const std::exception&) {
    tell(services_.messages.mess(3, 56) + s.comport);
    fiscal.state.com_reading = false;
  }
}

void Tf_prichod::Edit2UTF8KeyPress(const QString& character) {
  if (character == QStringLiteral("\r")) {
    dispatchCode();
  } else if (character == QStringLiteral("\b")) {
    code_buffer_.clear();
    Edit2->clear();
  } else {
    for (const QChar c : character) {
      if (!collectsCodeCharacter(c)) continue;
      code_buffer_ += c;
      Edit2->insert(QString(c));
    }
  }
}

void Tf_prichod::dispatchCode() {
  from_picker = false;
  // Emptied first: the next code starts afresh whatever this one does.
  const QString code = code_buffer_;
  code_buffer_.clear();
  Edit2->clear();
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
  int row = document_.currentRow;
  if (row <= 0 || row >= document_.rowCount()) row = document_.rowCount() - 1;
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

}  // namespace receipt

namespace receipt {

LineEditors Tf_prichod::editors() const {
  return {ed_kol->text(), ed_cenaz->text(), ed_proz->text(), ed_cenar->text(), ed_sum->text()};
}

void Tf_prichod::showEditors(const LineEditors& editors) {
  ed_kol->setText(editors.ed_kol);
  ed_cenaz->setText(editors.ed_cenaz);
  ed_proz->setText(editors.ed_proz);
  ed_cenar->setText(editors.ed_cenar);
  ed_sum->setText(editors.ed_sum);
}

int Tf_prichod::selectedRow() const {
  if (const QModelIndex current = StringGrid2->currentIndex(); current.isValid()) return current.row() + 1;
  return document_.currentRow;
}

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
    LineEditors values = editors();
    if (editor == ed_kol) {
      ed_cenaz->setFocus();
    } else if (editor == ed_cenaz) {
      if (sumFromPrice(values, document_.decimalSeparator)) {
        showEditors(values);
        ed_proz->setFocus();
      }
    } else if (editor == ed_sum) {
      if (priceFromSum(values, document_.decimalSeparator)) {
        showEditors(values);
        ed_cenaz->setFocus();
      }
    } else if (editor == ed_proz) {
      if (markupEntered(context_, document_, selectedRow(), values, services_.settings.proc_nak)) {
        showEditors(values);
        Itogo();
      }
      ed_cenar->setFocus();
    } else if (editor == ed_cenar) {
      Edit2->setFocus();
    } else if (editor == Edit1) {
      try {
        if (packagesEntered(context_, document_, selectedRow(), Edit1->text(), values)) {
          showEditors(values);
          Itogo();
        }
      } catch (const shell::DbError& error) {
        tell(error.text());
      }
    }
    return true;
  }
  if (key->text().isEmpty() || !key->text().front().isPrint()) return false;
  QString filtered;
  for (const QChar c : key->text()) filtered += editorKey(c, document_.decimalSeparator);
  if (filtered == key->text()) return false;
  field->insert(filtered);
  return true;
}

void Tf_prichod::editorLeft(QObject* editor) {
  if (document_.isEmpty() || document_.save_error || document_.doc_posted) return;
  LineEditors values = editors();
  const int row = selectedRow();
  bool changed = false;
  if (editor == ed_kol)
    changed = quantityLeft(context_, document_, row, values);
  else if (editor == ed_cenaz)
    changed = purchasePriceLeft(context_, document_, row, values);
  else if (editor == ed_cenar)
    changed = retailPriceLeft(context_, document_, row, values);
  else if (editor == ed_proz)
    // The percent the editor holds now, not before its last key.
    changed = markupEntered(context_, document_, row, values, services_.settings.proc_nak);
  if (!changed) return;
  showEditors(values);
  Itogo();
}

}  // namespace receipt
