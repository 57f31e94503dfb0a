// The receipt window's new-document reset, its kinds, header choices and closing.
#include "receipt/ui/prichod.h"

#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "receipt/ui/receipt_lines_model.h"
#include "shell/db.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableView>

namespace receipt {

namespace {

// An invalid colour leaves the widget as it is, and so does the colour it already has. Setting a
// palette repaints even when nothing changed, and showDocument comes here after every scan.
void paintText(QWidget* widget, const QColor& colour) {
  if (!colour.isValid() || widget->palette().color(QPalette::WindowText) == colour) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

// Sets the Base and Window roles together and skips the work only when both already match, so a
// widget with one of them right is still repainted.
void paintBase(QWidget* widget, const QColor& colour) {
  const QPalette& now = widget->palette();
  if (!colour.isValid() || (now.color(QPalette::Base) == colour && now.color(QPalette::Window) == colour)) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

}  // namespace

// Starts the window over on a fresh document. resetReceipt comes before the fields are touched: if
// the database fails, the error is told, the old contents stay on screen and false comes back.
bool Tf_prichod::openNewReceipt() {
  CheckBox2->setVisible(services_.settings.siz);
  offerToHideSale(context_, neighbours_.saleWindow, true);
  NewReceipt shown;
  try {
    shown = resetReceipt(context_, document_, now());
  } catch (const shell::DbError& error) {
    tell(error.text());
    return false;
  }
  if (shown.dateWarning) tell(services_.messages.mess(1, 27));

  // warehouses_ and the box's rows must keep the same order, because DBLookupComboBox1Select uses
  // the box's row as an index into warehouses_.
  warehouses_ = shown.warehouses;
  {
    const QSignalBlocker blocker(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    for (const ReceiptWarehouse& warehouse : warehouses_) DBLookupComboBox1->addItem(warehouse.name, warehouse.id);
    DBLookupComboBox1->setCurrentIndex(shown.warehouseRow);
  }
  Label6->setVisible(shown.packagesShown);
  Edit1->setVisible(shown.packagesShown);
  // The opener narrows columns and never widens one.
  if (!shown.packagesShown) {
    StringGrid2->setColumnHidden(ColPackages, true);
    StringGrid2->setColumnHidden(ColPackSize, true);
  }
  if (!shown.seriesShown) StringGrid2->setColumnHidden(ColSeries, true);

  for (QWidget* field : std::initializer_list<QWidget*>{ed_cenar, ed_cenaz, ed_kol, ed_proz, Label19, Label20, Label23})
    if (auto* edit = qobject_cast<QLineEdit*>(field))
      edit->clear();
    else if (auto* label = qobject_cast<QLabel*>(field))
      label->clear();
  ed_time->setText(now().time().toString(QStringLiteral("hh:mm:ss")));
  ed_user->setText(services_.session.user_name);
  StringGrid2->show();
  DBGrid1->hide();
  ed_itog_r->show();
  ed_itog_z->show();
  // Undoes what showDocument switches off for a posted document. The lines further down narrow
  // this again: SpeedButton5 needs a goods picker at hand, and the three price fields follow
  // pricesEditable, so they have to come after this loop.
  for (QWidget* field : std::initializer_list<QWidget*>{Edit2, ed_kol, ed_cenaz, ed_cenar, ed_proz, SpeedButton5})
    field->setEnabled(true);
  SpeedButton11->show();
  SpeedButton5->setEnabled(static_cast<bool>(neighbours_.openGoodsPicker));
  paintBase(Edit2, QColor(0x00, 0x80, 0x80));  // teal
  if (neighbours_.hideGoodsList) neighbours_.hideGoodsList();
  SpeedButton3->setEnabled(true);
  SpeedButton6->setEnabled(true);
  for (QWidget* field : std::initializer_list<QWidget*>{ed_cenar, ed_cenaz, ed_proz})
    field->setEnabled(shown.pricesEditable);
  if (QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr)
    move(main->geometry().left(), main->geometry().top() + 35);
  paintText(Label7, QColor(0x80, 0x00, 0x00));
  showDocument();
  show();
  raise();
  activateWindow();
  cbx_s_p->setEnabled(true);
  Edit2->setFocus();
  return true;
}

// The kind is set after openNewReceipt, which resets the document. The second showDocument is what
// locks the box, since openNewReceipt ends by enabling it. cbx_s_pSelect is called by hand because
// showDocument changes the box with its signals blocked.
void Tf_prichod::openWriteOff(bool lockKind) {
  openNewReceipt();
  document_.cbx_s_p = WriteOff;
  document_.kindLocked = lockKind;
  showDocument();
  cbx_s_pSelect(WriteOff);
}

// Copies one way, from document_ to the widgets, so a caller changes the document first and then
// calls this. The signal blockers keep the spin box and the kind box from reporting these writes
// as the user's own choices.
void Tf_prichod::showDocument() {
  model_->refresh();
  // Shown after every scan: only what changed is written.
  shell::showText(ed_num, document_.ed_num);
  shell::showText(ed_date, document_.ed_date);
  shell::showText(ed_osn, document_.ed_osn);
  shell::showText(ed_firm, document_.ed_firm);
  shell::showText(ed_post, document_.ed_post);
  shell::showText(ed_itog_z, document_.ed_itog_z);
  shell::showText(ed_itog_r, document_.ed_itog_r);
  // The same value set again still repaints the box.
  if (SpinEdit1->value() != document_.SpinEdit1) {
    const QSignalBlocker blocker(SpinEdit1);
    SpinEdit1->setValue(document_.SpinEdit1);
  }
  {
    const QSignalBlocker blocker(cbx_s_p);
    cbx_s_p->setCurrentIndex(document_.cbx_s_p);
  }
  paintBase(StringGrid2, kindGridColour(document_.cbx_s_p));
  paintText(Label22, kindLabelColour(document_.cbx_s_p));
  cbx_s_p->setEnabled(!document_.kindLocked && !document_.doc_posted);
  // This only switches fields off. They come back on in openNewReceipt, not when doc_posted turns
  // false.
  if (document_.doc_posted)
    for (QWidget* field : std::initializer_list<QWidget*>{Edit2, ed_kol, ed_cenaz, ed_cenar, ed_proz, SpeedButton5})
      field->setEnabled(false);
}

// By the time this runs the box already shows the new kind, so a refusal has to put the document's
// kind back, with signals blocked to avoid coming here again.
void Tf_prichod::cbx_s_pChange(int index) {
  if (document_.doc_posted || document_.kindLocked) {
    // A posted or locked kind stays as it is.
    const QSignalBlocker blocker(cbx_s_p);
    cbx_s_p->setCurrentIndex(document_.cbx_s_p);
    return;
  }
  document_.cbx_s_p = index;
  paintBase(StringGrid2, kindGridColour(index));
}

void Tf_prichod::cbx_s_pSelect(int index) {
  if (!document_.doc_posted) Edit2->setFocus();
  paintText(Label22, kindLabelColour(index));
}

void Tf_prichod::ed_postClick() {
  if (document_.doc_posted) return;
  catalog::Tf_post* picker = neighbours_.postPicker ? neighbours_.postPicker() : nullptr;
  if (!picker) return;
  picker->showFor(1, geometry().topLeft(), QStringLiteral("Tf_prichod"));
}

// Stores the warehouse even when the receipt has no lines yet; only the reading of stock labels
// needs a line. The editors are left alone, unlike in showLineClick, so a figure being typed is
// not overwritten.
void Tf_prichod::DBLookupComboBox1Select(int row) {
  if (row < 0 || row >= static_cast<int>(warehouses_.size())) return;
  document_.warehouse = warehouses_[static_cast<size_t>(row)].id;
  if (document_.isEmpty()) return;
  // The stock shown follows the new warehouse.
  try {
    // With no current row the last line is taken. Lines count from 1 and rowCount() is one more
    // than their number: with three lines it is 4, and the row used is 3.
    const int current = document_.currentRow > 0 ? document_.currentRow : document_.rowCount() - 1;
    const LineClick click = receipt::StringGrid2Click(context_, document_, current);
    Label19->setText(click.Label19);
    Label20->setText(click.Label20);
    Label23->setText(click.Label23);
    model_->refresh();
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

void Tf_prichod::SpeedButton7Click() { close(); }

void Tf_prichod::SpeedButton17Click() {
  hide();
  if (neighbours_.openNewSale) neighbours_.openNewSale();
}

void Tf_prichod::SpeedButton19Click() {
  if (neighbours_.openDrawer) neighbours_.openDrawer();
}

// mayClose has to judge the document before the two flags are cleared, because they decide whether
// lines would be lost: a receipt with lines that is neither saved nor posted. If it refuses,
// nothing here is changed.
void Tf_prichod::closeEvent(QCloseEvent* event) {
  if (!mayClose(event, !document_.isEmpty() && !document_.doc_saved && !document_.doc_posted)) return;
  setWindowState(Qt::WindowNoState);
  document_.doc_posted = false;
  document_.doc_saved = false;
  if (QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr) main->show();
  FormBase::closeEvent(event);
}

bool Tf_prichod::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ed_post && event->type() == QEvent::MouseButtonPress) {
    ed_postClick();
    return true;
  }
  // An empty result means the event was not an editor's and goes on to the checks below; a value
  // is the filter's final answer, even when it is false.
  if (const std::optional<bool> taken =
          takeEditorEvent(editorEvents_, watched, event, palette().color(QPalette::Button)))
    return *taken;
  if (event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // A scanner's "!" in any editor hands the code that follows to the entry
  // line; the editor left this way does not write into the line.
  if (key->text() == QStringLiteral("!")) {
    // setFocus delivers the editor's focus-out before it returns, and editorLeft does nothing
    // while save_error is set. The former value is put back rather than false, so an error already
    // standing is kept.
    const bool held = document_.save_error;
    document_.save_error = true;
    Edit2->clear();
    Edit2->setFocus();
    document_.save_error = held;
    return true;
  }
  if (editorKeyPress(watched, key)) return true;
  return FormBase::eventFilter(watched, event);
}

}  // namespace receipt
