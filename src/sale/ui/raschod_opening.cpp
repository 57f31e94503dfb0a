// The sale window's new sale, its posting and deferral, and the routines it publishes to the other windows.
#include "fiscal/document_opening.h"
#include "fiscal/ui/document_window.h"
#include "reports/ui/print.h"
#include "sale/sale_saving.h"
#include "sale/ui/raschod.h"
#include "sale/ui/receipt_printing.h"
#include "sale/ui/sale_lines_model.h"
#include "sale/ui/tablo.h"
#include "sale/ui/vibor.h"
#include "shell/db_error.h"
#include "shell/main_commands.h"
#include "shell/shell_services.h"
#include "shell/ui/alarm.h"
#include "shell/ui/document_steps.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>

namespace sale {

namespace {
// A screen too small for the rule still leaves the grid some lines.
constexpr int kMinimumMaximisedHeight = 300;
}  // namespace

void Tf_raschod::tell(const QString& text) { say(tellHook, text); }

bool Tf_raschod::ask(const QString& caption, const QString& text, bool okCancel) {
  if (askHook) return askHook(caption, text);
  const QMessageBox::StandardButton yes = okCancel ? QMessageBox::Ok : QMessageBox::Yes;
  const QMessageBox::StandardButton no = okCancel ? QMessageBox::Cancel : QMessageBox::No;
  return QMessageBox::question(this, caption.isEmpty() ? windowTitle() : caption, text, yes | no, yes) == yes;
}

bool Tf_raschod::askYesNo(const QString& caption, const QString& text) { return ask(caption, text); }

void Tf_raschod::sound(const QString& file) {
  if (neighbours_.playSound)
    neighbours_.playSound(file);
  else
    shell::Alarm(file);
}

void Tf_raschod::runHandler(const QString& handler) {
  if (neighbours_.runHandler) neighbours_.runHandler(handler);
}

DeskHooks Tf_raschod::deskHooks() {
  DeskHooks hooks;
  // The line a question is about is shown current before it is asked.
  hooks.ask = [this](const QString& caption, const QString& text) {
    refreshLines();
    return ask(caption, text);
  };
  hooks.sound = [this](const QString& file) { sound(file); };
  hooks.input = [this](const QString& caption, const QString& prompt) {
    if (inputBox) return inputBox(caption, prompt, QString());
    return QInputDialog::getText(this, caption, prompt);
  };
  hooks.choose = [this](const std::vector<StockCandidate>& rows) -> std::optional<size_t> {
    Tf_vibor* chooser = neighbours_.chooser ? neighbours_.chooser() : nullptr;
    if (!chooser) return std::nullopt;
    return saleChooser(*chooser, this)(rows);
  };
  hooks.quantityDialog = [this](const QuantityRequest& request) { runQuantityDialog(request); };
  return hooks;
}

fiscal::FiscalContext Tf_raschod::fiscalContext() { return neighbours_.fiscalContext(); }

void Tf_raschod::applyRightsToColumns() {
  const shell::Settings& s = services_.settings;
  const bool costs = services_.session.rights >= 5;
  StringGrid2->setColumnHidden(ColCodes, !s.usn);
  StringGrid2->setColumnHidden(ColCost, !costs);
  StringGrid2->setColumnHidden(ColCostSum, !costs);
  if (s.simpletable)
    for (int column :
         {ColUnit, ColPacks, ColCost, ColCostSum, ColCodes, ColWarehouse, ColPackSize, ColDiscount, ColMarking})
      StringGrid2->setColumnHidden(column, true);
}

// The new sale. The steps run in their fixed order; the notices (shift,
// parallel receipt, computer date) are shown one after the other before the
// window, and the opening always goes on after them.
bool Tf_raschod::openNewSale() {
  const shell::Settings& s = services_.settings;
  shell::Session& session = services_.session;
  chbx_nds_sale->setChecked(s.nds_sale);
  e_sum_r_n->setVisible(s.nds_sale);
  e_sum_nds->setVisible(s.nds_sale);
  if (s.checkfr && neighbours_.fiscalContext) neighbours_.fiscalContext().state.printfr_flag = true;
  Image1->clear();
  Memo1->clear();
  SpeedButton1->setVisible(s.siz);
  Label7->setVisible(s.checkfr && session.smena_open);
  // Both register families: the second one's closed shift is as worth a word as the first one's.
  if (s.checkfr && !session.smena_open && (s.fr_type == 0 || s.fr_type == 1)) tell(context_.mess(1, 44));

  if (neighbours_.settingsKassaChecked && neighbours_.settingsKassaChecked()) services_.settings.avtokass = true;
  NewSaleHeader header;
  try {
    header = desk_->newSale();
  } catch (const shell::DbError& error) {
    // The header could not be read: the window is not shown by this opening.
    tell(error.text());
    return false;
  }
  e_osn->setText(desk_->document.e_osn);
  e_numdoc->clear();
  e_date->clear();
  e_time->clear();
  if (s.beznal) ChBx_beznal->setChecked(true);
  StringGrid2->show();
  DBGrid1->hide();
  e_firm1->setText(header.e_firm1);
  e_skl1->setText(header.e_skl1);
  e_pokup->setText(header.e_pokup);
  e_prodav->setText(sellerName(neighbours_.loginListText ? neighbours_.loginListText() : session.user_name));
  if (neighbours_.receiptWindowShowing && neighbours_.receiptWindowShowing()) tell(context_.mess(1, 32));
  Edit6->setEnabled(!s.skidkaz);
  CheckBoxSkidka1->setEnabled(!s.skidkaz);
  SpeedButton6->setVisible(s.otl);
  if (s.view_ost) Label20->show();
  for (QLabel* label : {Label20, Label18, Label21}) label->clear();
  session.typeAheadText.clear();
  Edit3->clear();
  Edit4->clear();
  Edit4->setStyleSheet(QString());
  Edit2->clear();
  Edit5->setText(QStringLiteral("0"));
  CheckBoxSkidka->setChecked(false);
  ChkBx_avans->setChecked(false);
  Label15->clear();
  applyRightsToColumns();
  for (QWidget* button : {SpeedButton3, SpeedButton6, SpeedButton11}) button->setEnabled(true);
  CBx_v_p->setCurrentIndex(0);
  setKindColour();
  refreshLines();

  QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr;
  fiscal::FiscalContext* fiscal = nullptr;
  std::optional<fiscal::FiscalContext> context;
  if (neighbours_.fiscalContext) {
    context.emplace(neighbours_.fiscalContext());
    fiscal = &*context;
  }
  // Placing a window takes it out of its maximised state: noted first.
  const bool maximised = windowState() & Qt::WindowMaximized;
  if (main) fiscal::placeDocumentWindow(*this, *main, true);
  if (fiscal) fiscal::checkComputerDate(*fiscal, fiscal::DatedDocuments::Sales, QDateTime::currentDateTime());
  e_sum_d->hide();
  e_firm2->hide();
  e_skl2->hide();
  SpeedButton11->show();
  SpeedButton3->show();
  if (!s.fprod) fprod_i();
  if (main && maximised) placeMaximised(*main);
  shell::bringBack(this, Edit2);
  // With serial numbers kept the header stays in view.
  scrollHeader(s.usn);
  if (fiscal) fiscal::startScanner(*fiscal);
  e_sum_z->setVisible(session.rights >= 5);
  CheckBoxSkidka1->setEnabled(!s.skidkaz);
  if (s.y_pokup && session.rights < 5) showCustomerDisplay();
  activateWindow();
  return true;
}

// A maximised sale window gets the maximised sale's place: below the main
// window's bar, its width as created, its height down to 110 pixels above the
// screen's bottom (the placement has already taken it out of the maximised
// state). The shown-sale grid reaches down to the totals by the layout.
void Tf_raschod::placeMaximised(const QWidget& main) {
  const QScreen* screen = main.screen() ? main.screen() : QGuiApplication::primaryScreen();
  const int top = main.y() + 35;
  setWindowState(windowState() & ~Qt::WindowMaximized);
  move(x(), top);
  resize(designWidth_, std::max(kMinimumMaximisedHeight, screen->geometry().height() - top - 110));
}

// The post button: the lines are checked, the sale posted, and in automatic
// mode the next one prepared.
void Tf_raschod::SpeedButton3Click() {
  const shell::Settings& s = services_.settings;
  Tf_tablo* tablo = neighbours_.tablo ? neighbours_.tablo() : nullptr;
  if (s.beznal && tablo) tablo->showCardPayment(ChBx_beznal->isChecked());
  if (s.vbs_on && s.checkfr) runHandler(shell::commands::startPrintTimer);
  runHandler(shell::commands::hideSalePicker);
  Itogo();
  SaleDocument& document = desk_->document;
  if (document.isEmpty()) {
    // The lines on the screen may be a stored sale's, shown read-only: the
    // seller must hear why they do not count.
    const bool shownLines = document.journalView && document.shown && document.shown->hasLines;
    tell(shownLines ? context_.mess(3, 35) + shownSaleNotPostedText(shownNumber_) : context_.mess(3, 35));
  } else {
    bool valid = true;
    for (int row = 1; row < document.rowCount(); ++row) {
      const QString quantity = document.cell(row, ColQuantity).trimmed();
      if (quantity.isEmpty() || quantity == u"0") valid = false;
    }
    Edit2->setFocus();
    if (valid) {
      const QString kind = CBx_v_p->currentText();
      const PostingResult result = ProvedRaschod();
      if (result.status == PostingStatus::Posted && document.journalView)
        services_.logs.WriteLogP(saleSummaryLogLine(kind, result.last_posted_number, services_.session.user_name,
                                                    QDateTime::currentDateTime()));
    } else {
      if (s.s_warn) sound(s.fsound1);
      tell(context_.mess(3, 42));
    }
    // A sale that did not post keeps its lines, also in automatic mode: the
    // seller mends the line or posts again instead of scanning it all anew.
  }
  ChBx_beznal->setChecked(s.beznal);
  chbx_nds_sale->setChecked(s.nds_sale);
}

PostingResult Tf_raschod::ProvedRaschod() {
  SaleDocument& document = desk_->document;
  document.CBx_v_p = CBx_v_p->currentIndex();
  document.e_osn = e_osn->text();
  document.ChBx_beznal = ChBx_beznal->isChecked();
  document.ChkBx_avans = ChkBx_avans->isChecked();
  document.chbx_nds_sale = chbx_nds_sale->isChecked();
  runHandler(shell::commands::hideGoodsList);
  if (Tf_tablo* tablo = neighbours_.tablo ? neighbours_.tablo() : nullptr) tablo->clearDiscount();
  PostingRequest request;
  if (reports::Tf_print* print = neighbours_.print ? neighbours_.print() : nullptr)
    request.hooks = receiptPostingHooks(
        *print, services_,
        {[this] { return Edit3->text(); }, [this] { return Edit4->text(); }, desk_->document.decimalSeparator});
  if (desk_->state.card) request.clientCard = ClientCardDiscount{desk_->state.card->fid, desk_->state.card->raised};
  request.paid = Edit3->text();
  request.change = Edit4->text();
  fiscal::FiscalContext fiscal = fiscalContext();
  const QString sum = e_sum_r->text();  // the save empties the lines it comes from
  const PostingResult result = sale::ProvedRaschod(context_, fiscal, document, request);
  refreshLines();
  // A posting that lost the database after its save hands the lines back
  // with the number of the document they now replace.
  if (result.status != PostingStatus::Posted) {
    e_numdoc->setText(document.e_numdoc);
    return result;
  }
  runHandler(shell::commands::refreshSalesJournal);
  const shell::Settings& s = services_.settings;
  if (!s.usn) {
    hide();
    if (QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr) main->activateWindow();
  }
  if (s.avtras) {
    if (s.dop) showTabloAfterPosting(result, sum);
    runHandler(shell::commands::newSale);
    if (s.dop)
      placeAndShowTablo();
    else if (neighbours_.startTimer2)
      neighbours_.startTimer2();
    document.journalView = false;
    document.saved = false;
  }
  return result;
}

// "Отложить (F9)": saved without posting, and the next sale in automatic mode.
void Tf_raschod::SpeedButton6Click() {
  SaleDocument& document = desk_->document;
  document.CBx_v_p = CBx_v_p->currentIndex();
  document.e_osn = e_osn->text();
  document.ChBx_beznal = ChBx_beznal->isChecked();
  document.ChkBx_avans = ChkBx_avans->isChecked();
  // A receipt the pending-receipt note keeps for the sale goes with the save.
  const SaveOutcome outcome =
      deferSale(context_, document, neighbours_.fiscalContext ? &neighbours_.fiscalContext().devices : nullptr);
  refreshLines();
  if (outcome.status == SaveStatus::Saved && services_.settings.avtras) runHandler(shell::commands::newSale);
}

// The posting keys: the entry is emptied, the totals made, the post button pressed.
void Tf_raschod::post(std::optional<bool> printOnRegister) {
  Edit2->clear();
  desk_->entryBuffer.clear();
  Itogo();
  if (printOnRegister && neighbours_.fiscalContext) neighbours_.fiscalContext().state.printfr_flag = *printOnRegister;
  SpeedButton3Click();
}

void Tf_raschod::Itogo() {
  desk_->totals();
  showTotals();
}

void Tf_raschod::OnCalcDS(int row) {
  desk_->recalculate(row);
  refreshLines();
}

void Tf_raschod::vibor2(Currency qty, const QString& id) {
  desk_->adder.vibor2(qty, id);
  refreshLines();
}

void Tf_raschod::vibor(Currency qty, const QString& id) {
  desk_->adder.vibor(qty, id);
  refreshLines();
}

void Tf_raschod::vibor_marka(Currency qty, const QString& id, const QString& mark) {
  desk_->adder.vibor_marka(qty, id, mark);
  refreshLines();
}

void Tf_raschod::vibor_ex(Currency qty, const QString& id, const QString& price) {
  desk_->adder.vibor_ex(qty, id, price);
  refreshLines();
}

void Tf_raschod::SHKOD_V(const QString& code) {
  desk_->recognition.SHKOD_V(code);
  refreshLines();
}

void Tf_raschod::closeEvent(QCloseEvent* event) {
  runHandler(shell::commands::hideSalePicker);
  FormBase::closeEvent(event);
}

}  // namespace sale
