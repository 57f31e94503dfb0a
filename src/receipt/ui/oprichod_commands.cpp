// The posting window's commands: post, save, the invoice, the posted view, line deletes and the transfer file.
#include "receipt/ui/oprichod.h"

#include "receipt/posting_posting.h"
#include "receipt/posting_saved.h"
#include "receipt/posting_saving.h"
#include "receipt/ui/posting_lines_model.h"
#include "reports/ui/print.h"
#include "shell/db.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

namespace receipt {

// The three callbacks capture this, so no copy of the returned hooks may run after the window is
// destroyed. An unset neighbour is skipped here, so the posting routine can call the hooks without
// checking for one.
PostingHooks Tf_oprichod::postingHooks() {
  PostingHooks hooks;
  hooks.hidePicker = [this] {
    if (neighbours_.hideGoodsPicker) neighbours_.hideGoodsPicker();
  };
  hooks.closeWindow = [this] {
    close();
    if (neighbours_.mainWindow)
      if (QWidget* main = neighbours_.mainWindow()) main->activateWindow();
  };
  hooks.showPosted = [this](const QString& number) { showPosted(number); };
  return hooks;
}

void Tf_oprichod::SpeedButton3Click() {
  if (document_.doc_posted) return;
  // The routine below receives document_, not the widgets, so basis text still sitting in the
  // field has to be copied across first.
  document_.ed_osn = ed_osn->text();
  const PostCommandResult result = receipt::SpeedButton3Click(context_, document_, postingHooks());
  // Any status but Posted repaints the window from document_. After Posted nothing is redrawn
  // here: showing the posted view or closing the window belongs to the hooks passed in.
  if (result.posting.status != PostingStatus::Posted) showDocument();
}

void Tf_oprichod::SpeedButton6Click() {
  // Itogo goes in as a callback so the totals can be recounted while deciding; false leaves before
  // anything is written.
  if (!saveWanted(context_, document_, [this] { Itogo(); })) return;
  // Read before the save, because the save may change the flag. A first successful save (false,
  // then Saved) reports and hides the window, while saving an already saved document again leaves
  // it open.
  const bool wasSaved = document_.doc_saved;
  const SaveOutcome outcome = SavePostingDocument(context_, document_, [this] {
    if (neighbours_.hideGoodsPicker) neighbours_.hideGoodsPicker();
  });
  showDocument();
  // A failed save has told why and keeps the window with its lines.
  if (outcome.status != SaveStatus::Saved || wasSaved) return;
  tell(context_.mess(8));
  hide();
  if (neighbours_.mainWindow)
    if (QWidget* main = neighbours_.mainWindow()) main->activateWindow();
}

// The window turns into its read-only view even when the read fails or finds no document; the
// header fields then keep their former text, since they are filled only from a found record.
void Tf_oprichod::showPosted(const QString& number) {
  std::optional<SavedPosting> saved;
  try {
    saved = readSavedPosting(context_.db(), number);
  } catch (const shell::DbError&) {
    // The same flag makes editorLeft ignore editors that lose focus, so nothing more is computed
    // from them.
    document_.save_error = true;
    tell(QStringLiteral("Error!"));
  }
  SpeedButton11->setVisible(services_.session.rights >= 3);
  if (saved) {
    ed_num->setText(saved->number);
    ed_date->setText(saved->date.toString(QStringLiteral("dd.MM.yyyy")));
    ed_time->setText(saved->time.toString(QStringLiteral("hh:mm:ss")));
    DBEdit2->setText(saved->purchaseTotal.toString());
    DBEdit7->setText(saved->retailTotal.toString());
  }
  // The lines are looked up by document_.ed_num, not by number, so the document must already carry
  // the same number when this view is asked for.
  fillSavedLines(QString());
  // The window holds two sets of widgets for the same content: StringGrid2 and ed_itog_* for a
  // document in work, DBGrid1 and DBEdit* for the stored one. They are switched together so that
  // the totals match the lines shown.
  StringGrid2->hide();
  ed_itog_r->hide();
  ed_itog_z->hide();
  DBGrid1->show();
  DBEdit2->show();
  DBEdit7->show();
  Edit2->setEnabled(false);
  SpeedButton5->setEnabled(false);
  QPalette palette = Edit2->palette();
  palette.setColor(QPalette::Base, QColor(0xA6, 0xCA, 0xF0));  // sky blue
  Edit2->setPalette(palette);
  for (QWidget* editor : std::initializer_list<QWidget*>{ed_kol, ed_cenaz, ed_cenar, ed_proz})
    editor->setEnabled(false);
  show();
}

void Tf_oprichod::SpeedButton4Click() {
  if (!document_.doc_posted) {
    tell(context_.mess(40));
    return;
  }
  // The receipt's template setting must name a file, though this invoice
  // has its own template.
  if (!QFile::exists(shell::resolveProgramPath(services_.settings.fprichodreport))) {
    tell(context_.mess(41));
    return;
  }
  reports::Tf_print* print = neighbours_.print ? neighbours_.print() : nullptr;
  if (!print) return;
  try {
    const std::optional<SavedPosting> saved = readSavedPosting(context_.db(), document_.ed_num.trimmed());
    if (!saved) {
      tell(QStringLiteral("Документ № ") + document_.ed_num + QStringLiteral(" не найден"));
      return;
    }
    // All four statements are opened inside the try, so a database error in any of them leaves
    // before the report window is loaded or shown.
    const PostingInvoiceStatements statements = postingInvoiceStatements(*saved);
    print->SQL_d.open(statements.header.sql, statements.header.values);
    print->SQL_ds.open(statements.lines.sql, statements.lines.values);
    print->SQL_firm1.open(statements.firm.sql, statements.firm.values);
    print->SQL_firm2.open(statements.ownFirm.sql, statements.ownFirm.values);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  // The report window is placed at the main window's left edge, 50 pixels below its top; without a
  // main window it stays where it was.
  if (neighbours_.mainWindow)
    if (const QWidget* main = neighbours_.mainWindow()) print->move(main->x(), main->y() + 50);
  print->loadDocument(QStringLiteral("fr_prichods"), shell::resolveProgramPath(QStringLiteral("forms\\oprichod.lrf")));
  print->show();
  print->raise();
}

void Tf_oprichod::SpeedButton12Click() {
  DBGrid1->resizeColumnsToContents();
  if (neighbours_.openPriceTags) neighbours_.openPriceTags(ed_num->text().trimmed());
}

void Tf_oprichod::SpeedButton11Click() {
  if (neighbours_.openExchange) neighbours_.openExchange();
}

void Tf_oprichod::SpeedButton5Click() {
  // No group is passed, unlike in dispatchCode, where a typed group code opens the same picker at
  // that group.
  if (neighbours_.openGoodsPicker) neighbours_.openGoodsPicker(std::nullopt);
}

void Tf_oprichod::MenuItem1Click() {
  if (document_.doc_posted || document_.isEmpty()) return;
  int row = selectedRow();
  // Document rows count from 1 for the first line, so row 0 is never removed.
  if (row <= 0 || row >= document_.rowCount()) return;
  document_.removeLine(row);
  // The line after the removed one moves into its place and becomes current; after the last line
  // was removed, the one before it does. With three lines rowCount() is 4: removing row 3 leaves
  // 3, and min(3, 2) selects row 2. Removing the only line gives 0.
  document_.currentRow = std::min(row, document_.rowCount() - 1);
  // Cleared before the recount, because Itogo leaves the labels untouched when the database fails,
  // and they would go on describing the removed line.
  for (shell::TLabel* label : {Label23, Label20, Label18, Label19}) label->clear();
  Itogo();
}

void Tf_oprichod::MenuItem2Click() {
  if (loadTransferFileCommand(this, context_, document_, dialogs_.askOk, dialogs_.chooseTransferFile)) Itogo();
  showDocument();
}

void Tf_oprichod::DBGrid1TitleClick(int column) {
  if (!document_.doc_posted || savedLines_->rowCount() == 0) return;
  fillSavedLines(savedLineFields().value(column));
}

// Incremental search: each printable character extends gridSearch_, and the first row whose cell
// begins with the whole text becomes current. Typing 1 and then 2 looks for "12", case counting
// for letters. With no match the selection stays, but the text is still kept until Escape. False
// hands the key on to the other handlers.
bool Tf_oprichod::DBGrid1KeyPress(const QString& text, int key) {
  const int column = DBGrid1->currentIndex().column();
  if (column != savedLineFields().indexOf(QStringLiteral("FDESCR")) &&
      column != savedLineFields().indexOf(QStringLiteral("FKOD")))
    return false;
  if (key == Qt::Key_Escape) {
    gridSearch_.clear();
    return true;
  }
  if (text.isEmpty() || !text.front().isPrint()) return false;
  gridSearch_ += text;
  for (int row = 0; row < savedLines_->rowCount(); ++row) {
    if (!savedLines_->item(row, column)->text().startsWith(gridSearch_)) continue;
    DBGrid1->setCurrentIndex(savedLines_->index(row, column));
    break;
  }
  return true;
}

void Tf_oprichod::fillSavedLines(const QString& orderField) {
  std::vector<SavedLine> lines;
  try {
    // Read in full before the grid is emptied, so a database error leaves the old rows on screen.
    lines = readSavedLines(context_.db(), document_.ed_num.trimmed(), orderField);
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  savedLines_->removeRows(0, savedLines_->rowCount());
  savedLines_->setColumnCount(savedLineFields().size());
  savedLines_->setHorizontalHeaderLabels(DBGrid1->columnTitles());
  for (const SavedLine& line : lines) {
    QList<QStandardItem*> row;
    for (const QString& cell : line.cells) row << new QStandardItem(cell);
    // The database key travels in the first cell's user role, where DBGrid1Delete picks it up. A
    // line therefore needs at least one cell, as front() on an empty row is undefined.
    row.front()->setData(line.key, Qt::UserRole);
    savedLines_->appendRow(row);
  }
}

void Tf_oprichod::DBGrid1Delete() {
  if (document_.doc_posted) return;
  const QModelIndex current = DBGrid1->currentIndex();
  if (!current.isValid()) return;
  const qint64 key = savedLines_->item(current.row(), 0)->data(Qt::UserRole).toLongLong();
  // The question is asked only for a document already saved; otherwise the line goes without
  // asking.
  if (document_.doc_saved && !askOk(context_.mess(39), context_.mess(38), true)) return;
  // Grid rows count from 0 and document rows from 1, so the first grid row is passed as 1. The
  // grid row is dropped and the totals recounted only once the deletion has succeeded.
  if (deleteSavedLine(context_, document_, key, current.row() + 1)) {
    savedLines_->removeRow(current.row());
    Itogo();
  }
}

}  // namespace receipt
