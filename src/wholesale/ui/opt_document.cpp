// The wholesale window's document: the opening from the menu, the published routines, posting, deferring and the
// picture panel.
#include "fiscal/document_opening.h"
#include "fiscal/ui/document_window.h"
#include "sale/ui/raschod.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/document_steps.h"
#include "wholesale/ui/opt.h"
#include "wholesale/ui/opt_lines_model.h"
#include "wholesale/wholesale_opening.h"
#include "wholesale/wholesale_posting.h"
#include "wholesale/wholesale_saving.h"
#include "wholesale/wholesale_totals.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>

namespace wholesale {

// Keeps the window in step with document_: an action changes the document or the entry state, and
// showDocument then rewrites the grid, the totals and the fields from them. Opening loads the
// document and the client list first, since a database error there must end it before the entry
// fields are reset and the window is placed. The flags opt_saved and opt_posted decide whether
// starting anew or closing has to ask about typed lines. After a successful posting or deferring,
// the avtras setting makes the window run the Menu_optClick handler.
void Tf_opt::openNewDocument() {
  const shell::Settings& s = services_.settings;
  try {
    // The namespace is needed: the bare name would find this member, which takes no arguments. The
    // calls to the free Itogo and OnCalcDS are qualified for the same reason.
    const OpeningHeader header = wholesale::openNewDocument(context_, document_);
    e_firm1->setText(header.e_firm1);
    e_skl1->setText(header.e_skl1);
    loadClientList(document_.clientId);
  } catch (const shell::DbError& error) {
    tell(error.text());
    // Nothing below has run yet, so the entry state, the code buffer and the typed fields stay as
    // they were.
    return;
  }
  entry_.state = EntryState();
  code_buffer_.clear();
  Image1->clear();
  Memo1->clear();
  // The casts give the list one pointer type, without which the loop's braced list would not
  // compile.
  for (QLineEdit* field : {static_cast<QLineEdit*>(Edit2), static_cast<QLineEdit*>(Edit3),
                           static_cast<QLineEdit*>(Edit4), static_cast<QLineEdit*>(e_sum_d)})
    field->clear();
  CBx_v_p->setCurrentIndex(0);
  SpinEdit1->setValue(s.okrug);
  SpeedButton3->setEnabled(true);
  SpeedButton6->setEnabled(true);
  SpeedButton3->show();
  setKindColour();
  if (QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr)
    fiscal::placeDocumentWindow(*this, *main, true);
  if (!s.fprod) fprod_i();
  // Each column is set either way, so one hidden under simpletable comes back at the next opening
  // once the setting is off.
  for (int column = 0; column < ColumnCount; ++column)
    StringGrid2->setColumnHidden(column,
                                 column == ColPackSize || column == ColDiscount ||
                                     (s.simpletable && WholesaleDocument::simpleTableHidden().contains(column)));
  if (neighbours_.receiptWindowShowing && neighbours_.receiptWindowShowing()) tell(context_.mess(1, 32));
  PageControl1->setCurrentWidget(TabSheet1);
  showDocument();
  shell::bringBack(this, Edit2);
  if (neighbours_.fiscalContext) {
    fiscal::FiscalContext fiscal = neighbours_.fiscalContext();
    fiscal::startScanner(fiscal);
  }
  // This comes after showDocument, which shows the field for rights above 5 but never hides it.
  // Rights of exactly 5 see it because of this line.
  e_sum_z->setVisible(services_.session.rights >= 5);
}

void Tf_opt::fprod_i() {
  Edit2->raise();
  CBx_v_p->raise();
  QFont big = Edit3->font();
  big.setPointSize(16);
  for (QWidget* field : std::initializer_list<QWidget*>{Edit3, Edit4, e_sum_r}) field->setFont(big);
  // The flag is reached without a window object, so it belongs to no single window and other code
  // that reads it sees the change.
  sale::Tf_raschod::fprod_done() = true;
}

void Tf_opt::showDocument() {
  model_->refresh();
  // Document rows count from 1 and model rows from 0, so current row 3 selects model row 2. The
  // grid's column is kept; with no current cell it is -1, which becomes 0.
  if (document_.currentRow > 0)
    StringGrid2->setCurrentIndex(
        model_->index(document_.currentRow - 1, std::max(StringGrid2->currentIndex().column(), 0)));
  const WholesaleTotals totals = wholesale::Itogo(document_);
  // An empty document shows blank sums rather than zeros, but e_sum_opt is still written out when
  // its total is not zero.
  e_sum_opt->setText(document_.isEmpty() && totals.e_sum_opt.isZero() ? QString()
                                                                      : document_.amountText(totals.e_sum_opt));
  e_sum_r->setText(document_.isEmpty() ? QString() : document_.amountText(totals.e_sum_r));
  e_sum_z->setText(document_.isEmpty() ? QString() : document_.amountText(totals.e_sum_z));
  if (services_.session.rights > 5) e_sum_z->show();
  e_numdoc->setText(document_.e_numdoc);
  e_date->setText(document_.e_date);
  e_time->setText(document_.e_time);
  e_osn->setText(document_.e_osn);
  e_prodav->setText(document_.e_prodav);
  DBEdit19->setText(document_.clientName);
  if (CBx_v_p->currentIndex() != document_.CBx_v_p) CBx_v_p->setCurrentIndex(document_.CBx_v_p);
  // Both fields are refilled from the entry state, so text typed straight into them is replaced at
  // the next refresh.
  Edit3->setText(entry_.state.Edit3);
  Edit4->setText(entry_.state.Edit4);
  StringGrid2->resizeColumnsToContents();
}

void Tf_opt::Itogo() { showDocument(); }

void Tf_opt::OnCalcDS(int row) {
  try {
    wholesale::OnCalcDS(services_.db(), document_, row);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  showDocument();
}

void Tf_opt::SHKOD_V(const QString& code) {
  // The code stands in the field while it is looked up and is removed afterwards, whether or not
  // the lookup failed.
  Edit2->setText(code);
  try {
    entry_.SHKOD_V(code);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  Edit2->clear();
  showDocument();
}

void Tf_opt::vibor2(Currency qty, const QString& id) {
  try {
    entry_.vibor2(qty, id);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  showDocument();
}

// Unlike vibor2, this lets a DbError through to the caller, and the refresh is then skipped.
// shortCode depends on that to sound its error, so catching it here would silence the signal.
void Tf_opt::vibor(Currency qty, const QString& id) {
  entry_.vibor(qty, id);
  showDocument();
}

void Tf_opt::SpeedButton3Click() {
  try {
    const PostingResult result = postButton(context_, document_);
    showDocument();
    // The document is redrawn before the handler runs, and a result other than Posted leaves the
    // window on the same document.
    if (result.status == PostingStatus::Posted && services_.settings.avtras && neighbours_.runHandler)
      neighbours_.runHandler(QStringLiteral("Menu_optClick"));
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  Edit2->setFocus();
}

void Tf_opt::SpeedButton5Click() {
  // Typed lines neither saved nor posted go only when the operator says so; "Нет" keeps them.
  if (!document_.isEmpty() && !document_.opt_saved && !document_.opt_posted) {
    const QString question = QStringLiteral("Строки документа не сохранены и будут удалены. Начать новый документ?");
    // A supplied ask function takes the place of the message box. In the box "No" is the default
    // button, so a stray Enter keeps the lines.
    const bool yes =
        dialogs_.ask ? dialogs_.ask(QStringLiteral("Новый документ"), question)
                     : QMessageBox::question(this, QStringLiteral("Новый документ"), question,
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    if (!yes) {
      Edit2->setFocus();
      return;
    }
  }
  document_.newDocumentButton();
  for (QLineEdit* field : {static_cast<QLineEdit*>(Edit3), static_cast<QLineEdit*>(Edit4)}) field->clear();
  showDocument();
  Edit2->setFocus();
}

void Tf_opt::SpeedButton6Click() {
  // Starting from Failed means that a DbError, which skips the assignment below, counts as not
  // saved and keeps the lines.
  SaveStatus status = SaveStatus::Failed;
  try {
    status = deferDocument(context_, document_);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
  // A refused or failed save leaves the document as typed, on the line to mend;
  // only a written one gives way to a new document.
  if (status == SaveStatus::Saved && services_.settings.avtras && neighbours_.runHandler) {
    // The lines are dropped before the handler runs, so it does not meet those of the document
    // just written.
    document_.clearLines();
    neighbours_.runHandler(QStringLiteral("Menu_optClick"));
  }
  showDocument();
}

void Tf_opt::SpeedButton2Click() {
  if (document_.isEmpty()) return;
  // With no current row the first line is used; the document's rows count from 1.
  const QString code = document_.cell(std::max(document_.currentRow, 1), ColGoods).trimmed();
  const QString folder = shell::programFolder() + QStringLiteral("images/");
  // Cleared first, so goods without a picture file do not show the picture of the goods viewed
  // before.
  Image1->clear();
  if (QFile::exists(folder + code + QStringLiteral(".jpg")))
    Image1->setPixmap(QPixmap(folder + code + QStringLiteral(".jpg")).scaledToWidth(200));
  QFile description(folder + code + QStringLiteral(".txt"));
  if (description.open(QIODevice::ReadOnly))
    Memo1->setPlainText(QString::fromUtf8(description.readAll()));
  else
    Memo1->appendPlainText(QStringLiteral("Нет файла описания-") + description.fileName());
  GroupBox7->show();
}

void Tf_opt::MenuItem1Click() {
  // A written document keeps its lines here; the grid's Delete key is the way.
  if (document_.opt_saved || document_.isEmpty()) return;
  document_.removeLine(std::max(document_.currentRow, 1));
  showDocument();
}

void Tf_opt::BitBtn1Click() {
  if (neighbours_.openPicker)
    neighbours_.openPicker(QStringLiteral("Select * from  TNOMENKL  where  FUD =0 order by  FDESCR  asc"),
                           std::nullopt);
}

void Tf_opt::SpeedButton7Click() { close(); }

// A refused close returns before the base class sees the event, and the operator is put back in
// the entry field.
void Tf_opt::closeEvent(QCloseEvent* event) {
  // Typed lines go only when the operator says so, as with "Новый документ".
  if (!mayClose(event, !document_.isEmpty() && !document_.opt_saved && !document_.opt_posted)) {
    Edit2->setFocus();
    return;
  }
  FormBase::closeEvent(event);
}

}  // namespace wholesale
