// The receipt window's bar commands: saving without posting and posting.
#include "receipt/ui/prichod.h"

#include "receipt/receipt_assembly.h"
#include "receipt/receipt_posting.h"
#include "receipt/receipt_saving.h"
#include "receipt/ui/receipt_lines_model.h"
#include "receipt/ui/sclad_in.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QInputDialog>
#include <QTableView>

namespace receipt {

// Saves without posting and leaves for the main window on success. A refusal keeps the window open
// on the line concerned.
void Tf_prichod::SpeedButton6Click() {
  if (!saveWanted(context_, document_, [this] { Itogo(); })) return;
  // Read before saving, so the choice of routine and the message below both go by the state the
  // document had at the click.
  const bool stored = document_.doc_saved;
  const SaveOutcome outcome = stored ? ReSavePrichod(context_, document_) : SavePrichod(context_, document_);
  // Shown for a refusal too, since the routine may have changed the document, including the
  // current row that showRefusingLine selects.
  showDocument();
  if (outcome.status != SaveStatus::Saved) {
    showRefusingLine();
    return;
  }
  if (!stored) tell(context_.mess(8));
  hide();
  if (QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr) main->activateWindow();
}

// An unposted transfer needs a destination first, so this call returns once the chooser is shown
// and the posting runs later from its callback. Other documents go straight to postDocument.
void Tf_prichod::SpeedButton3Click() {
  if (document_.cbx_s_p == Transfer && !document_.doc_posted) {
    // The destination chooser runs the posting with its own button.
    Tf_sclad_in* chooser = neighbours_.destinationChooser ? neighbours_.destinationChooser() : nullptr;
    if (!chooser) return;
    std::vector<ReceiptWarehouse> destinations;
    try {
      destinations = destinationWarehouses(context_);
    } catch (const shell::DbError& error) {
      tell(error.text());
      return;
    }
    chooser->showFor(destinations, document_.warehouse, [this](int warehouse) {
      // Must be set before postDocument, which takes no warehouse argument and works from
      // document_.
      document_.destinationWarehouse = warehouse;
      show();
      postDocument();
    });
    return;
  }
  postDocument();
}

// Returns at once for a posted document, so a repeated F5 does not post twice.
void Tf_prichod::postDocument() {
  if (document_.doc_posted) return;
  if (document_.isEmpty()) {
    tell(context_.mess(31));
    return;
  }
  // The hooks let the posting routines act on the window without knowing it.
  PostingHooks hooks;
  hooks.processEvents = [] { QApplication::processEvents(); };
  hooks.closeWindow = [this] {
    hide();
    if (QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr) main->activateWindow();
  };
  hooks.newDocument = [this] { openNewReceipt(); };
  hooks.showPosted = [this](const QString&) {
    // The posted document stays on screen read-only.
    for (QWidget* field : std::initializer_list<QWidget*>{Edit2, ed_kol, ed_cenaz, ed_cenar, ed_proz, SpeedButton5})
      field->setEnabled(false);
    QPalette entry = Edit2->palette();
    entry.setColor(QPalette::Base, QColor(0xA6, 0xCA, 0xF0));  // sky blue
    Edit2->setPalette(entry);
    // With rights of 3 or more the exchange button stays available; with 2 it disappears.
    SpeedButton11->setVisible(services_.session.rights >= 3);
    showDocument();
  };
  PostingResult result;
  // An assembly is recognised by the shown text, trimmed on both sides, so message 36 and the
  // combo box entry must agree.
  if (cbx_s_p->currentText().trimmed() == context_.mess(36).trimmed()) {
    AssemblyDialogs dialogs;
    dialogs.input = [this](const QString& caption, const QString& prompt, const QString& proposed) {
      if (inputBox) return inputBox(caption, prompt, proposed);
      bool ok = false;
      const QString text = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, proposed, &ok);
      // Cancelling gives nullopt, while confirming an empty box gives an empty string; the two
      // stay distinct.
      return ok ? std::optional<QString>(text) : std::nullopt;
    };
    result = sborka2(context_, document_, dialogs, AssemblyCard{QStringLiteral("шт."), document_.warehouse}, hooks);
  } else {
    result = ProvedPrichod(context_, document_, hooks);
  }
  showDocument();
  // Success is read from doc_posted, after the hooks may have replaced the document.
  if (!document_.doc_posted) showRefusingLine();
  if (neighbours_.hideAfterPosting) neighbours_.hideAfterPosting();
  // A hook may have hidden the window; focus returns only to an entry line still in use.
  if (isVisible() && !document_.doc_posted) Edit2->setFocus();
}

// Document lines count from 1 and view rows from 0. With rowCount() at 4, rows 1 to 3 select view
// rows 0 to 2, while 0 or 4 leaves the selection unchanged.
void Tf_prichod::showRefusingLine() {
  if (document_.currentRow >= 1 && document_.currentRow < document_.rowCount())
    StringGrid2->selectRow(document_.currentRow - 1);
}

}  // namespace receipt
