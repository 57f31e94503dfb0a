// The goods pickers' keys: type-ahead, the barcode field's key filter and search, hiding and closing keys.
#include "receipt/ui/podbor.h"

#include "sale/sale_picker.h"
#include "shell/db_error.h"
#include "shell/message_table.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"

#include <QKeyEvent>

namespace receipt {

namespace {}  // namespace

// Takes back what DBGrid1KeyPress builds up: the text, the typing state and the whole-row
// highlight. bindGoodsGrid also hands it to core_, so that a search typed in one list can be
// dropped when another is bound.
void GoodsPicker::clearGoodsSearch() {
  searchText().clear();
  core_->endTyping(this);
  if (kind_.rowFeedback) DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
}

void GoodsPicker::DBGrid1KeyPress(const QString& typed) {
  if (typed.isEmpty()) return;
  // The search follows the column core_ names for typing, and that column's field decides whether
  // the first typed character is accepted. A refused one leaves the text and the row unchanged.
  const int column = core_->typingColumn();
  const QString field = shown().columnField(column);
  if (!sale::pickerAccepts(field, typed.front())) return;
  // A reference to the session's text, so the assignment below stores it and the next key extends
  // it.
  QString& text = searchText();
  text = sale::pickerSearchAppend(text, typed);
  core_->showTyping(this, services_.messages, text);
  // The search takes the query of the list shown, so a group or supplier filter limits it too.
  core_->seekTyped([&] { return typeAhead(services_.db(), shown().query(), field, text); }, column);
  if (kind_.rowFeedback) DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// Adds to the text without the character check of the goods grid: "ab" followed by "c" seeks the
// group by "abc".
void GoodsPicker::DBGrid2KeyPress(const QString& typed) {
  QString& text = searchText();
  text += typed;
  if (kind_.rowFeedback) DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  core_->seekGroup(text);
}

// ---- the barcode field ----------------------------------------------------------------------------

void GoodsPicker::typeIntoEdit1(const QString& typed) {
  // The characters go in one at a time because barcodeKey converts each by the document kind and
  // the decimal separator setting; a setting left null counts as a comma.
  for (const QChar c : typed) {
    const QChar separator = services_.settings.mydelimitter.isNull() ? QChar(u',') : services_.settings.mydelimitter;
    Edit1->insert(QString(barcodeKey(kind_.document, c, separator)));
  }
}

// The code is searched in the list shown, so that the row found is the one
// the operator sees; an unknown code leaves the list and says so.
void GoodsPicker::Edit1Enter() {
  const QString typed = Edit1->text().trimmed();
  if (typed.isEmpty()) return;
  // Selected before the search, so the field is ready for the next scan whether the code is found,
  // unknown or the database fails.
  if (kind_.scansIntoBarcodeField) Edit1->selectAll();
  std::optional<int> fid;
  try {
    fid = locateBarcode(services_.db(), shown().query(), typed);
  } catch (const shell::DbError& error) {
    say(error.text());
    return;
  }
  // A code that no item has and an item that moveToGoods can't reach end alike, with the message
  // in the status line and not in a dialog.
  if (!fid || !moveToGoods(*fid)) {
    setStatus(barcodeNotFound(typed));
    return;
  }
  // A hit wipes the "not found" text of an earlier code.
  setStatus({});
}

bool GoodsPicker::edit1Key(QKeyEvent* event) {
  const int key = event->key();
  if (shell::isEnterKey(key)) {
    Edit1Enter();
    return true;
  }
  // False leaves the key to the field itself, so erasing and Ctrl combinations such as copying
  // keep working. Printable characters are taken over below and reach the field through
  // typeIntoEdit1.
  if (key == Qt::Key_Backspace || (event->modifiers() & Qt::ControlModifier)) return false;
  const QString text = event->text();
  if (text.isEmpty() || !text.front().isPrint()) return false;
  typeIntoEdit1(text);
  return true;
}

// ---- the grids' keys --------------------------------------------------------------------------------

bool GoodsPicker::hideKey(const QKeyEvent& event) const {
  if (event.key() != Qt::Key_F8) return false;
  // Ctrl has to match the kind exactly: with controlHides Ctrl+F8 hides and plain F8 does not,
  // without it the other way round.
  return kind_.controlHides == static_cast<bool>(event.modifiers() & Qt::ControlModifier);
}

bool GoodsPicker::goodsGridKey(QKeyEvent* event) {
  const int key = event->key();
  if (shell::isEnterKey(key)) {
    handOverEnter();
    return true;
  }
  if (hideKey(*event)) {
    hidePicker();
    return true;
  }
  // The picker's own function keys are tried before the shared handling, which takes the
  // type-ahead and the rest.
  if (catalog::GoodsPickerCore::runKeyCommand(key, {{Qt::Key_F7, [this] { showPicture(); }},
                                                    {Qt::Key_F3, [this] { m_addClick(); }},
                                                    {Qt::Key_F4, [this] { m_editClick(); }},
                                                    {Qt::Key_F5, [this] { MenuItem1Click(); }},
                                                    {Qt::Key_F6, [this] { MenuItem2Click(); }}}))
    return true;
  return core_->sharedGoodsKey(
      *event, [this] { clearGoodsSearch(); }, [this](const QString& text) { DBGrid1KeyPress(text); });
}

bool GoodsPicker::groupGridKey(QKeyEvent* event) {
  if (hideKey(*event)) {
    // From the group list the key closes the picker instead of hiding it, so closeEvent closes the
    // models and runs afterClose before the entry line gets the focus.
    close();
    if (hooks.focusEntryLine) hooks.focusEntryLine();
    return true;
  }
  return core_->sharedGroupKey(
      *event, [this](int row) { DBGrid2CellClick(row); }, [this] { groupsEscape(); },
      [this](const QString& text) { DBGrid2KeyPress(text); });
}

// A key press in one of the three watched widgets ends with its handler's answer and does not
// reach FormBase::eventFilter, even when that answer is false. Other events are tried as a right
// click on the group list and then go to the base class.
bool GoodsPicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == DBGrid1) return goodsGridKey(key);
    if (watched == DBGrid2) return groupGridKey(key);
    if (watched == Edit1) return edit1Key(key);
  }
  const bool taken = catalog::GoodsPickerCore::rightClick(DBGrid2, watched, event, [this](const QModelIndex& cell) {
    // The row is selected first, so the highlighted group is the one whose stock is read.
    selectGroupRow(cell.row());
    DBGrid2RightClick(cell.row());
  });
  return taken || FormBase::eventFilter(watched, event);
}

}  // namespace receipt
