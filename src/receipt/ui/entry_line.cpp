// The entry line and the line editors of the receipt-type document windows.
#include "receipt/ui/entry_line.h"

#include "receipt/transfer_file.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/lines_grid.h"
#include "shell/ui/placement.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QTableView>
#include <algorithm>

namespace receipt {

// Turns key events on the entry line into hot-key commands or a collected code, and moves text
// between the line editors and the document. takeEditorEvent() hands a key press to
// EntryLine::key(), which tries hotKey() first and type() second; the enter route then picks the
// code up, with take() emptying it. attach() has to run before any of this, because clear(),
// type() and focusChanged() use edit_ without a null check. The free functions below wire the
// windows' fields, questions and transfer file to the same document.
void EntryLine::attach(QLineEdit* edit, std::vector<EntryKey> keys, EntryLineRoutes routes) {
  edit_ = edit;
  keys_ = std::move(keys);
  routes_ = std::move(routes);
}

// The hot-key table is asked first, so a key listed there never joins the code. Text whose first
// character is not printable, such as what Ctrl with a letter gives, is dropped.
void EntryLine::key(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  pending_.handle({key, modifiers, text}, [this](const shell::KeyQueue::Key& next) {
    if (hotKey(next.key, next.modifiers)) return;
    if (shell::isEnterKey(next.key))
      type(QStringLiteral("\r"));
    else if (next.key == Qt::Key_Backspace)
      type(QStringLiteral("\b"));
    else if (!next.text.isEmpty() && next.text.front().isPrint())
      type(next.text);
  });
}

bool EntryLine::hotKey(int key, Qt::KeyboardModifiers modifiers) {
  // The keypad flag is masked out so that a keypad key matches the same entry as its twin. Shift,
  // Alt or Ctrl+Shift match nothing and the key goes on to type().
  const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
  const bool control = held == Qt::ControlModifier;
  if (held != Qt::NoModifier && !control) return false;
  // Ctrl has to agree exactly: an entry without control does not run when Ctrl is held. With
  // duplicate entries the first one wins.
  const auto entry =
      std::find_if(keys_.begin(), keys_.end(), [&](const EntryKey& k) { return k.key == key && k.control == control; });
  if (entry == keys_.end()) return false;
  const auto run = [](const std::function<void()>& route) {
    if (route) route();
  };
  // From here the key counts as taken even if its route is empty, so it is not typed into the code
  // either.
  switch (entry->command) {
    case EntryCommand::Search:
      run(routes_.search);
      break;
    case EntryCommand::Help:
      run(routes_.help);
      edit_->setFocus();
      break;
    case EntryCommand::Close:
      // Emptied before hiding, so no half-typed code is waiting when the window is shown again.
      clear();
      run(routes_.hide);
      break;
    case EntryCommand::Supplier:
      run(routes_.supplier);
      break;
    case EntryCommand::Scanner:
      run(routes_.scanner);
      break;
    case EntryCommand::Post:
      run(routes_.post);
      break;
    // Without a current line the last one is used: rowCount() 4 gives row 3. A count of 1 gives
    // row 0, which is refused below, so nothing is shown.
    case EntryCommand::Picture: {
      // The current line's goods: the stored view has no other source in a new document.
      const int row = document_.currentRow > 0 ? document_.currentRow : document_.rowCount() - 1;
      const QString goods = row > 0 ? document_.cell(row, ColGoods).trimmed() : QString();
      if (!goods.isEmpty() && routes_.picture) routes_.picture(goods);
      break;
    }
    case EntryCommand::Picker:
      run(routes_.picker);
      break;
    case EntryCommand::Clear:
      clear();
      break;
    case EntryCommand::BasisDialog:
      run(routes_.basis);
      break;
  }
  return true;
}

void EntryLine::type(const QString& character) {
  if (character == QStringLiteral("\r")) {
    // Enter does not empty the code itself; it stays in code_ until take() or clear() runs.
    if (routes_.enter) routes_.enter();
  } else if (character == QStringLiteral("\b")) {
    clear();
  } else {
    // Text may hold several characters, and `collects` judges them one by one. A refused character
    // is skipped in both code_ and the line, while the rest still go in.
    for (const QChar c : character) {
      if (routes_.collects && !routes_.collects(c)) continue;
      code_ += c;
      edit_->insert(QString(c));
    }
  }
}

QString EntryLine::take() {
  // Copied first, since clear() empties code_ as well as the line.
  const QString code = code_;
  clear();
  return code;
}

void EntryLine::clear() {
  code_.clear();
  edit_->clear();
}

// Receives whatever event the entry line gets and acts on the two focus changes alone. The palette
// is copied and only its Base colour replaced, so the other roles stay as they are.
void EntryLine::focusChanged(const QEvent* event, const QColor& left) {
  const auto paint = [this](const QColor& colour) {
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, colour);
    edit_->setPalette(palette);
  };
  if (event->type() == QEvent::FocusIn) {
    paint(QColor(0x00, 0x80, 0x80));
  } else if (event->type() == QEvent::FocusOut) {
    paint(left);
    // Only the visible text goes here; calling clear() instead would also lose the collected code.
    edit_->clear();
  }
}

std::optional<bool> takeEditorEvent(const EditorEvents& events, QObject* watched, QEvent* event, const QColor& left) {
  const auto basisDialog = [&events](bool dialog) {
    if (events.basisDialog) events.basisDialog(dialog);
    return true;
  };
  if (watched == events.basis && event->type() == QEvent::MouseButtonDblClick) return basisDialog(true);
  if (watched == events.entry->edit()) {
    events.entry->focusChanged(event, left);
    // Focus events are reported as not handled, so the line edit still does its own focus work.
    // The entry line leaves the function in this branch, so `editorLeft` never runs for it.
    if (event->type() != QEvent::KeyPress) return std::nullopt;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
    events.entry->key(key->key(), key->modifiers(), key->text());
    // The press is taken even when key() made nothing of it. The line edit never sees it, and
    // characters reach it only through type(), which keeps it from showing them twice.
    return true;
  }
  // Runs for the basis field too, so the handler has to cope with an editor that is not a line
  // editor.
  if (event->type() == QEvent::FocusOut && events.editorLeft) events.editorLeft(watched);
  if (event->type() != QEvent::KeyPress) return std::nullopt;
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (watched == events.basis && shell::isEnterKey(key->key()) && key->modifiers().testFlag(Qt::ControlModifier))
    return basisDialog(false);
  return std::nullopt;
}

LineEditors LineEditorFields::values() const {
  // The values are positional: their order has to match the members of LineEditors.
  return {ed_kol->text(), ed_cenaz->text(), ed_proz->text(), ed_cenar->text(), ed_sum->text()};
}

void LineEditorFields::show(const LineEditors& editors) const {
  ed_kol->setText(editors.ed_kol);
  ed_cenaz->setText(editors.ed_cenaz);
  ed_proz->setText(editors.ed_proz);
  ed_cenar->setText(editors.ed_cenar);
  ed_sum->setText(editors.ed_sum);
}

// The rule works on a copy of the five texts, which goes back to the fields only when it reports a
// change; otherwise the typed text stays. Leaving ed_sum, or a widget that is none of these,
// matches no branch and gives false. `markupLeft` must be set, as it is called unchecked.
bool LineEditorFields::left(QObject* editor, const ReceiptContext& context, ReceiptDocument& document, int row,
                            const std::function<bool(LineEditors&)>& markupLeft) const {
  LineEditors editors = values();
  bool changed = false;
  if (editor == ed_kol)
    changed = quantityLeft(context, document, row, editors);
  else if (editor == ed_cenaz)
    changed = purchasePriceLeft(context, document, row, editors);
  else if (editor == ed_cenar)
    changed = retailPriceLeft(context, document, row, editors);
  else if (editor == ed_proz)
    changed = markupLeft(editors);
  if (changed) show(editors);
  return changed;
}

QHBoxLayout* layEntryRow(QWidget* group, QLineEdit* entry, const LineEditorFields& editors,
                         std::initializer_list<QWidget*> beside) {
  // The entry line and the editors change at every scan: each paints its
  // own corners, so the box under them is not painted again.
  for (QWidget* field : {static_cast<QWidget*>(entry), static_cast<QWidget*>(editors.ed_kol),
                         static_cast<QWidget*>(editors.ed_cenaz), static_cast<QWidget*>(editors.ed_proz),
                         static_cast<QWidget*>(editors.ed_cenar), static_cast<QWidget*>(editors.ed_sum)})
    shell::paintsOwnCorners(field);
  // Given `group` as parent, the layout installs itself there, and the widgets added to it become
  // children of `group`.
  auto* inside = new QHBoxLayout(group);
  inside->setContentsMargins(4, 2, 4, 2);
  inside->addWidget(entry, 3);
  // With the stretch of 3 above, the widths share out 3:1:1:1:1, sizes permitting. ed_sum is not
  // placed here, so the caller has to lay it out.
  for (QWidget* field : {editors.ed_kol, editors.ed_cenaz, editors.ed_proz, editors.ed_cenar})
    inside->addWidget(field, 1);
  // This row has no parent yet; the caller must add it to a layout or widget.
  auto* row = new QHBoxLayout;
  row->addWidget(group, 1);
  for (QWidget* widget : beside) row->addWidget(widget);
  return row;
}

void connectDocumentFields(QWidget* window, ReceiptDocument& document, const DocumentFields& fields,
                           const std::function<void()>& lineClicked) {
  // `window` is the context object of these connections, so they end with it. The handlers hold
  // `document` by reference, so it has to live as long as they can fire.
  QObject::connect(fields.rounding, &QSpinBox::valueChanged, window,
                   [&document](int places) { document.SpinEdit1 = places; });
  QObject::connect(fields.basis, &QLineEdit::textChanged, window,
                   [&document](const QString& text) { document.ed_osn = text; });
  QObject::connect(fields.grid, &QTableView::clicked, window, [&document, lineClicked](const QModelIndex& index) {
    // Grid rows count from 0 and document lines from 1, so the top row sets currentRow to 1. It is
    // set before `lineClicked`, which can then rely on it.
    document.currentRow = index.row() + 1;
    lineClicked();
  });
  // Copied into a local so that the handlers keep the pointer itself rather than a reference into
  // `fields`, which may be gone after this call.
  QLineEdit* entry = fields.entry;
  for (QAbstractButton* box : fields.boxes)
    QObject::connect(box, &QAbstractButton::clicked, window, [entry] { entry->setFocus(); });
}

bool askReceiptQuestion(QWidget* window, const ReceiptQuestion& question,
                        const std::function<bool(const QString& caption, const QString& text)>& hook) {
  // The hook gets the caption and text but not which buttons were asked for.
  if (hook) return hook(question.caption, question.text);
  switch (question.buttons) {
    case ReceiptQuestion::Buttons::YesNo:
      return shell::askYesNo(window, question.caption, question.text) == shell::Answer::Yes;
    case ReceiptQuestion::Buttons::OkCancelCancelPreselected:
      return shell::askOkCancel(window, question.caption, question.text, false);
    case ReceiptQuestion::Buttons::OkCancel:
      // Leaves the switch for the shared return below, where the last argument is true; the
      // variant with Cancel preselected passes false.
      break;
  }
  return shell::askOkCancel(window, question.caption, question.text, true);
}

QString chosenTransferFile(QWidget* window, const ReceiptContext& context, const QString& question,
                           const std::function<bool(const QString& caption, const QString& text)>& askYesNo,
                           const std::function<QString()>& chooseFile) {
  const QString caption = QStringLiteral(" ");
  // The file is asked for only after a Yes. A No and a cancelled file box both end in an empty
  // path, so callers cannot tell them apart.
  if (!(askYesNo ? askYesNo(caption, question) : shell::askYesNo(window, caption, question) == shell::Answer::Yes))
    return {};
  return chooseFile
             ? chooseFile()
             : QFileDialog::getOpenFileName(window, QString(), shell::dialogStartFolder(context.settings().changfolder),
                                            QStringLiteral("Транспортный файл (SPXXXXXX.CSV) (sp*.csv)"));
}

bool loadTransferFileCommand(QWidget* window, const ReceiptContext& context, ReceiptDocument& document,
                             const std::function<bool(const QString& caption, const QString& text)>& askYesNo,
                             const std::function<QString()>& chooseFile) {
  // Both conditions are needed: a saved document is refused even when it has no lines. The check
  // comes before any question is put to the user.
  if (!document.isEmpty() || document.doc_saved) return false;
  const QString path = chosenTransferFile(window, context, context.mess(58), askYesNo, chooseFile);
  if (path.isEmpty()) return false;
  try {
    return loadTransferFile(context, document, path);
  } catch (const shell::DbError& error) {
    // A database error is told here and then looks like a declined load to the caller. Other
    // exceptions pass through.
    context.tell(error.text());
    return false;
  }
}

void offerToHideSale(const ReceiptContext& context, const std::function<QWidget*()>& saleWindow, bool askWhileShown) {
  QWidget* sale = saleWindow ? saleWindow() : nullptr;
  if (!sale || !sale->isVisible()) return;
  const shell::MessageTable& messages = context.services.messages;
  context.tell(messages.mess(1, 32));
  // The sale window may have been hidden while the message was up. With `askWhileShown` true that
  // drops the question; with false it is asked regardless.
  if ((!askWhileShown || sale->isVisible()) &&
      context.question({QString(), messages.mess(1, 25), ReceiptQuestion::Buttons::OkCancelCancelPreselected}))
    sale->hide();
}

int selectedLine(const QTableView* grid, const ReceiptDocument& document) {
  if (const QModelIndex current = grid->currentIndex(); current.isValid()) return current.row() + 1;
  return document.currentRow;
}

// With a filter turning a comma into a point, "," inserts "." and gives true, and the caller must
// then swallow the key or both would appear. "5" passes unchanged and gives false, leaving the
// field to insert it. Backspace and other unprintable text also give false.
bool filterEditorText(QLineEdit* field, const QString& text, const std::function<QChar(QChar)>& filter) {
  if (text.isEmpty() || !text.front().isPrint()) return false;
  QString filtered;
  for (const QChar c : text) filtered += filter(c);
  if (filtered == text) return false;
  field->insert(filtered);
  return true;
}

}  // namespace receipt
