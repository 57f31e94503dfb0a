// The sale window's line grid: showing the document, the grid's keys and clicks, the quantity dialog and the totals.
#include "catalog/goods_list_query.h"
#include "fiscal/device_services.h"
#include "sale/ui/pokup.h"
#include "sale/ui/raschod.h"
#include "sale/ui/sale_lines_model.h"
#include "sale/ui/vvod2.h"
#include "shell/db_error.h"
#include "shell/main_commands.h"
#include "stock/ledger_rows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>

namespace sale {

using shell::showText;

// Wires the window's controls to its handlers. Qt does not merge repeated connections, so a second
// call would run each handler twice per click. The grid must already have its model, because
// selectionModel() below belongs to that model.
void Tf_raschod::connectHandlers() {
  for (QWidget* watched : std::initializer_list<QWidget*>{Edit2, Edit3, Edit4, Edit5, Edit6, Edit1, StringGrid2})
    watched->installEventFilter(this);
  connect(CBx_v_p, &QComboBox::activated, this, &Tf_raschod::CBx_v_pSelect);
  connect(ChkBx_avans, &QCheckBox::clicked, this, &Tf_raschod::ChkBx_avansClick);
  connect(ComboBox4, &QComboBox::activated, this, &Tf_raschod::ComboBox4CloseUp);
  // Toggled also fires when code changes the box, so the colours follow the resets in openNewSale
  // and SpeedButton3Click. The activated and clicked signals above come from the seller's own
  // action only, which is why openNewSale calls setKindColour itself.
  connect(ChBx_beznal, &QCheckBox::toggled, this, [this](bool on) {
    if (!services_.settings.beznal) return;
    e_sum_r->setStyleSheet(on ? QStringLiteral("color: rgb(255, 0, 0)") : QStringLiteral("color: rgb(0, 0, 128)"));
    Edit7->setStyleSheet(on ? QStringLiteral("background: rgb(192, 220, 192)") : QString());
  });
  // The document gets the new flag before Itogo remakes the totals. Setting the box to the value
  // it already has emits nothing, so openNewSale sets the visibility of the two fields itself.
  connect(chbx_nds_sale, &QCheckBox::toggled, this, [this](bool on) {
    e_sum_r_n->setVisible(on);
    e_sum_nds->setVisible(on);
    desk_->document.chbx_nds_sale = on;
    Itogo();
  });
  // CheckBoxSkidka1 alone decides whether Edit6 is open; toggling chbx_ks only applies that state
  // again.
  auto directPriceBox = [this] { Edit6->setEnabled(CheckBoxSkidka1->isChecked()); };
  connect(CheckBoxSkidka1, &QCheckBox::toggled, this, directPriceBox);
  connect(chbx_ks, &QCheckBox::toggled, this, directPriceBox);
  connect(SpeedButton3, &QAbstractButton::clicked, this, &Tf_raschod::SpeedButton3Click);
  connect(SpeedButton6, &QAbstractButton::clicked, this, &Tf_raschod::SpeedButton6Click);
  connect(SpeedButton11, &QAbstractButton::clicked, this, [this] { runHandler(shell::commands::salesJournalListed); });
  connect(SpeedButton7, &QAbstractButton::clicked, this, [this] {
    if (Tf_pokup* display = neighbours_.customerDisplay ? neighbours_.customerDisplay() : nullptr) display->hide();
    close();
  });
  connect(BitBtn1, &QAbstractButton::clicked, this, [this] {
    if (neighbours_.openGoodsPickerFromButton) neighbours_.openGoodsPickerFromButton();
  });
  connect(MenuItemDelete, &QAction::triggered, this, &Tf_raschod::deleteCurrentLine);
  connect(MenuItem7, &QAction::triggered, this, &Tf_raschod::MenuItem7Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_raschod::MenuItem2Click);
  connect(MenuItem3, &QAction::triggered, this, &Tf_raschod::MenuItem3Click);
  connect(MenuItem4, &QAction::triggered, this, &Tf_raschod::MenuItem4Click);
  connect(MenuItem5, &QAction::triggered, this, &Tf_raschod::MenuItem5Click);
  connect(MenuItem6, &QAction::triggered, this, &Tf_raschod::MenuItem6Click);
  connect(Menu_search, &QAction::triggered, this, [this] {
    if (neighbours_.openSearch) neighbours_.openSearch(2);
  });
  const std::pair<QAbstractButton*, void (Tf_raschod::*)()> buttons[] = {
      {SpeedButton9, &Tf_raschod::SpeedButton9Click},   {SpeedButton10, &Tf_raschod::SpeedButton10Click},
      {SpeedButton12, &Tf_raschod::SpeedButton12Click}, {SpeedButton13, &Tf_raschod::SpeedButton13Click},
      {SpeedButton14, &Tf_raschod::SpeedButton14Click}, {SpeedButton15, &Tf_raschod::SpeedButton15Click},
      {SpeedButton16, &Tf_raschod::SpeedButton16Click}, {SpeedButton4, &Tf_raschod::SpeedButton4Click},
      {SpeedButton17, &Tf_raschod::SpeedButton17Click}, {SpeedButton18, &Tf_raschod::SpeedButton18Click},
      {SpeedButton19, &Tf_raschod::SpeedButton19Click}, {SpeedButton1, &Tf_raschod::SpeedButton1Click}};
  for (const auto& [button, handler] : buttons) connect(button, &QAbstractButton::clicked, this, handler);
  connect(StringGrid2, &QTableView::clicked, this, &Tf_raschod::StringGrid2Click);
  connect(DBGrid1, &QTableView::clicked, this, &Tf_raschod::DBGrid1CellClick);
  connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tf_raschod::DBGrid1TitleClick);
  DBGrid1->installEventFilter(this);
  e_firm1->installEventFilter(this);
  e_pokup->installEventFilter(this);
  e_skl1->installEventFilter(this);
  model_->quantityTyped = [this](int row, const QString& text) {
    // Taken, the line is recalculated by the desk; the totals follow.
    const bool taken = desk_->editQuantity(row, text);
    if (taken) showTotals();
    return taken;
  };
  model_->edited = [this](int row) {
    // The cell is in; the line and the totals follow, the grid keeps its rows.
    desk_->recalculate(row);
    showTotals();
  };
  // Document rows count from 1 and grid rows from 0, so grid row 0 is stored as document row 1. An
  // invalid index is passed over, which leaves the last row for currentRow() to fall back on. The
  // connection belongs to the present selection model and is lost if the grid is given another
  // model.
  connect(StringGrid2->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) desk_->document.currentRow = current.row() + 1;
          });
}

// Gives the document row of the line being worked on, 0 when the sale has no lines. The grid's
// current cell comes first, the document's own number second. The number is not checked against
// rowCount(), so callers that change lines check it themselves.
int Tf_raschod::currentRow() const {
  if (desk_->document.isEmpty()) return 0;
  const QModelIndex current = StringGrid2->currentIndex();
  return current.isValid() ? current.row() + 1 : desk_->document.currentRow;
}

// The number is stored even when it is out of range; the grid moves only for rows 1 to rowCount()
// - 1. With three lines rowCount() is 4: row 3 goes to grid row 2, while row 4 is only recorded.
// The seller's column is kept if there is one.
void Tf_raschod::setCurrentRow(int row) {
  desk_->document.currentRow = row;
  if (row < 1 || row >= desk_->document.rowCount()) return;
  const QModelIndex current = StringGrid2->currentIndex();
  StringGrid2->setCurrentIndex(model_->index(row - 1, current.isValid() ? current.column() : ColQuantity));
}

// Brings the grid and the total fields into line with the document after a change. It shows the
// totals the desk holds and does not calculate them, so a caller that needs new ones runs Itogo
// first.
void Tf_raschod::refreshLines() {
  // Noted before the model refreshes: if the grid's current cell moves meanwhile, the
  // currentChanged handler overwrites document.currentRow.
  const int row = desk_->document.currentRow;
  // Only the lines that changed are told to the grid, so that a scan
  // repaints its own line, not the whole grid.
  const bool changed = model_->refresh();
  if (row >= 1 && row < desk_->document.rowCount()) {
    const QModelIndex current = model_->index(row - 1, ColQuantity);
    if (StringGrid2->currentIndex() != current) StringGrid2->setCurrentIndex(current);
    // Scrolling aims at the first column, so the line comes into view from its left edge although
    // the current cell is the quantity.
    StringGrid2->scrollTo(model_->index(row - 1, 0));
  }
  // Fitting the columns measures cell contents, so it is left out when no line changed.
  if (changed && services_.settings.avtsize) StringGrid2->resizeColumnsToContents();
  showTotals();
}

// Copies the desk's ready totals to the fields, the labels and the buyer's screen. Without totals
// only the four sums are emptied; the return then leaves labels, discount and buyer's screen as
// they were.
void Tf_raschod::showTotals() {
  const DeskState& state = desk_->state;
  if (!state.totals) {
    for (QLineEdit* field : {e_sum_r, e_sum_z, e_sum_r_n, e_sum_nds}) showText(field, QString());
    return;
  }
  const SaleTotals& totals = *state.totals;
  showText(e_sum_r, totals.e_sum_r);
  showText(e_sum_z, totals.e_sum_z);
  showText(e_sum_r_n, totals.e_sum_r_n);
  showText(e_sum_nds, totals.e_sum_nds);
  // The cost total is only ever shown here, never hidden; openNewSale sets its visibility by the
  // seller's rights.
  if (totals.showCostTotal) e_sum_z->show();
  if (services_.settings.view_ost) {
    showText(Label18, totals.Label18);
    showText(Label20, totals.Label20);
  }
  // The barcode label shows the scanned code when there is one.
  const bool scannedCode = !state.barcodeLabel.isEmpty() && services_.settings.view_shkod;
  if (services_.settings.view_shkod) {
    showText(Label19, totals.Label19);
    showText(Label21, scannedCode ? state.barcodeLabel : totals.Label21);
  }
  // The discount is written only when the desk has both its text and its flag. Otherwise the field
  // and the box stay as they are, and openNewSale is what resets them.
  if (!state.Edit5.isEmpty() && state.CheckBoxSkidka) {
    showText(Edit5, state.Edit5);
    CheckBoxSkidka->setChecked(true);
  }
  // The buyer's screen follows the lines and the total.
  Tf_pokup* display = neighbours_.customerDisplay ? neighbours_.customerDisplay() : nullptr;
  // Comes after the sums are written, because the buyer's total is read back from the field on
  // screen: e_sum_d with dubl_sklad on, e_sum_r otherwise.
  if (display && display->isVisible())
    display->showSale(desk_->document, services_.settings.dubl_sklad ? e_sum_d->text() : e_sum_r->text());
}

void Tf_raschod::StringGrid2Click() {
  const int row = currentRow();
  if (row < 1) return;
  // Clicking the cell that is already current emits no currentChanged, so the row is stored here
  // as well.
  desk_->document.currentRow = row;
  Tf_pokup* display = neighbours_.customerDisplay ? neighbours_.customerDisplay() : nullptr;
  if (services_.settings.y_pokup && display) display->selectRow(row);
  showStockLabels(row, catalog::parseGoodsKey(desk_->document.cell(row, ColGoods)));
}

// Fills the stock and barcode labels for one goods key. An empty key, or goods that are not found,
// blanks the fields that depend on them, so nothing from the previous line stays beside the new
// one.
void Tf_raschod::showStockLabels(int /*row*/, std::optional<int> fid) {
  const shell::Settings& s = services_.settings;
  const QString key = fid ? QString::number(*fid) : QString();
  try {
    const std::optional<catalog::GoodsRecord> goods = fid ? desk_->adder.goodsRow(*fid) : std::nullopt;
    if (s.view_ost) {
      showText(Label18, key);
      bool ok = false;
      // A warehouse key that is not a whole number leaves ok false: the stock is then not queried
      // and Label20 is emptied.
      const int warehouse = desk_->document.warehouseKey().toInt(&ok);
      const std::optional<Currency> stock =
          fid && ok ? stock::currentStock(services_.db(), warehouse, *fid) : std::optional<Currency>();
      showText(Label20, stock ? desk_->document.amountText(*stock) : QString());
    }
    if (s.view_shkod) {
      showText(Label19, goods ? desk_->document.amountText(goods->FMINOST) : QString());
      showText(Label21, goods ? goods->FSHKOD.trimmed() : QString());
    } else {
      showText(Label21, QString());
    }
    showText(e_sk_n, goods ? desk_->document.amountText(goods->FSKIDKA) : QString());
  } catch (const shell::DbError&) {
    // The labels only inform: a failed read leaves them as they were.
  }
}

// Returns true when the key was used up here. The keypad modifier separates the keypad's plus and
// minus from those of the main keys, which fall through to false.
bool Tf_raschod::StringGrid2KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool lines = !desk_->document.isEmpty();
  const bool keypad = modifiers & Qt::KeypadModifier;
  if (key == Qt::Key_Minus && keypad) {
    if (lines) openQuantityDialogForCurrentLine();
    Edit2->clear();
    return true;
  }
  if (key == Qt::Key_Tab || key == Qt::Key_Clear || key == Qt::Key_Return || key == Qt::Key_Enter) {
    Edit2->setFocus();
    return true;
  }
  // With no lines the posting key is still used up, but nothing is posted. The empty argument
  // leaves the register printing flag as it stands.
  if ((key == Qt::Key_Plus && keypad) || key == Qt::Key_F5) {
    if (lines) post(std::nullopt);
    return true;
  }
  if (key == Qt::Key_Delete && lines) {
    deleteCurrentLine();
    return true;
  }
  if (key == Qt::Key_F4) {
    Edit3->setFocus();
    return true;
  }
  return false;
}

void Tf_raschod::deleteCurrentLine() {
  SaleDocument& document = desk_->document;
  const int row = currentRow();
  if (row < 1 || row >= document.rowCount()) return;
  DeskState& state = desk_->state;
  // The desk's counters step back together with the document, and entryRow stops at 0.
  state.lineId -= 1;
  if (state.entryRow > 0) state.entryRow -= 1;
  document.removeLine(row);
  // The line below moves up into the place, or the new last line is taken. Of three lines,
  // deleting row 3 gives min(3, 2) = 2 and deleting row 1 stays at 1; deleting the only line gives
  // min(1, 0) = 0, no line.
  document.currentRow = std::min(row, document.rowCount() - 1);
  Label20->clear();
  // The totals are remade first, because refreshLines only shows what the desk last calculated.
  Itogo();
  refreshLines();
}

void Tf_raschod::openQuantityDialogForCurrentLine() {
  SaleDocument& document = desk_->document;
  const int row = currentRow();
  if (row < 1) {
    Edit2->clear();
    return;
  }
  desk_->state.repeatFlag = true;
  const QString unit = document.cell(row, ColUnit);
  // The colour follows letters found anywhere in the unit, in lower case: "кг" gives Fuchsia, "л"
  // and also "мл" give Olive, and "шт" keeps Tooltip.
  QuantityColour colour = QuantityColour::Tooltip;
  if (unit.contains(QStringLiteral("кг")))
    colour = QuantityColour::Fuchsia;
  else if (unit.contains(QStringLiteral("л")))
    colour = QuantityColour::Olive;
  runQuantityDialog({row, document.cell(row, ColGoods), document.cell(row, ColName), colour, false});
  Edit2->clear();
}

// Serves both the keypad minus on an existing line and the desk's quantityDialog hook. If no
// dialog is supplied, nothing happens and the line keeps its quantity.
void Tf_raschod::runQuantityDialog(const QuantityRequest& request) {
  Tf_vvod2* dialog = neighbours_.quantityDialog ? neighbours_.quantityDialog() : nullptr;
  if (!dialog) return;
  refreshLines();  // the line the quantity is for stands in the grid
  // The fiscal context is fetched anew at each weighing; with none to fetch, the dialog gets "E"
  // in place of a reading.
  auto weigh = [this]() -> QString {
    if (!neighbours_.fiscalContext) return QStringLiteral("E");
    fiscal::FiscalContext fiscal = neighbours_.fiscalContext();
    return fiscal::vesi_x(fiscal, services_.settings.vesi_modul);
  };
  // The window the seller worked in keeps the keys afterwards: the picker
  // hands over goods one after another.
  QPointer<QWidget> before = QApplication::activeWindow();
  dialog->run(request, desk_->adder, weigh, this);
  // A sale that was empty may have got its first line with currentRow still 0; refreshLines would
  // then select nothing.
  if (!desk_->document.isEmpty() && desk_->document.currentRow < 1) desk_->document.currentRow = 1;
  refreshLines();
  // The pointer empties itself if that window was destroyed while the dialog ran. In that case, or
  // when it is hidden or is this window, the keys go to Edit2.
  if (before && before != this && before->isVisible()) {
    before->activateWindow();
    before->raise();
  } else {
    Edit2->setFocus();
  }
}

}  // namespace sale
