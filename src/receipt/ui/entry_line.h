// EntryLine and LineEditorFields: the entry line (Edit2) and the line editors the receipt-type document windows share.
#pragma once

#include "receipt/posting_lines.h"
#include "receipt/receipt_editors.h"
#include "shell/ui/document_keys.h"

#include <QString>
#include <Qt>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class QAbstractButton;
class QColor;
class QEvent;
class QHBoxLayout;
class QLineEdit;
class QObject;
class QSpinBox;
class QTableView;
class QWidget;

namespace receipt {

// Where the entry line's keys lead in a window; an empty route does nothing.
struct EntryLineRoutes {
  std::function<void()> enter;                        // Enter: the collected code dispatched
  std::function<bool(QChar)> collects;                // the typed characters that join the code; empty: every one
  std::function<void()> search;                       // the goods search list
  std::function<void()> help;                         // the hot-key help
  std::function<void()> hide;                         // the window hidden
  std::function<void()> supplier;                     // the supplier picker
  std::function<void()> scanner;                      // the scanner's port read again
  std::function<void()> post;                         // "Провести"
  std::function<void()> picker;                       // the goods picker
  std::function<void()> basis;                        // the basis dialog
  std::function<void(const QString& goods)> picture;  // the current line's goods shown
};

// The routes a window takes from its own commands and from neighbours of the
// usual names (openSearch, showKeysHelp, showPicture); the window adds the rest.
template <class Window, class Neighbours>
EntryLineRoutes commonEntryRoutes(Window* window, const Neighbours& neighbours) {
  EntryLineRoutes routes;
  routes.search = [&neighbours] {
    if (neighbours.openSearch) neighbours.openSearch();
  };
  routes.help = [&neighbours] {
    if (neighbours.showKeysHelp) neighbours.showKeysHelp();
  };
  routes.hide = [window] { window->hide(); };
  routes.post = [window] { window->SpeedButton3Click(); };
  routes.picker = [window] { window->SpeedButton5Click(); };
  routes.picture = [&neighbours](const QString& goods) {
    if (neighbours.showPicture) neighbours.showPicture(goods);
  };
  return routes;
}

// The code typed or scanned into Edit2, and Edit2's keys. Keys are queued and
// handled one at a time, so a key that arrives while a code is still being
// looked up waits its turn.
class EntryLine {
 public:
  explicit EntryLine(const ReceiptDocument& document) : document_(document) {}

  void attach(QLineEdit* edit, std::vector<EntryKey> keys, EntryLineRoutes routes);

  void key(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  // A key of the window's table run; false when the key is none of them.
  bool hotKey(int key, Qt::KeyboardModifiers modifiers);
  // "\r" dispatches the code, "\b" empties it, other characters are collected.
  void type(const QString& character);

  const QString& code() const { return code_; }
  // The code handed out and emptied with the line: the next code starts afresh.
  QString take();
  void clear();  // the code and the line
  // Edit2 teal while codes go in; left, it takes `left` and loses its text
  // (the collected code stays for the next keys).
  void focusChanged(const QEvent* event, const QColor& left);
  QLineEdit* edit() const { return edit_; }

 private:
  const ReceiptDocument& document_;
  QLineEdit* edit_ = nullptr;
  std::vector<EntryKey> keys_;
  EntryLineRoutes routes_;
  shell::KeyQueue pending_;
  QString code_;
};

// A window's basis field, its entry line and where their events lead.
struct EditorEvents {
  QLineEdit* basis = nullptr;
  EntryLine* entry = nullptr;
  std::function<void(bool dialog)> basisDialog;
  std::function<void(QObject* editor)> editorLeft;
};

// What the receipt and posting windows do alike with their editors' events:
// a double click on the basis field opens the basis dialog
// (`basisDialog(true)`), Ctrl+Enter in it the basis form
// (`basisDialog(false)`); the entry line takes its colours (`left` once it
// loses the focus) and its keys, Tab and Backtab moving on; any other editor
// left runs `editorLeft`. Empty: the window goes on with the event; else
// whether the event was taken.
std::optional<bool> takeEditorEvent(const EditorEvents& events, QObject* watched, QEvent* event, const QColor& left);

// The events with the basis dialog a window's neighbour of the usual name
// (showBasisDialog) shows.
template <class Neighbours>
EditorEvents commonEditorEvents(QLineEdit* basis, EntryLine* entry, const Neighbours& neighbours,
                                std::function<void(QObject* editor)> editorLeft) {
  return {basis, entry,
          [&neighbours](bool dialog) {
            if (neighbours.showBasisDialog) neighbours.showBasisDialog(dialog);
          },
          std::move(editorLeft)};
}

// The line editors under the entry line: quantity, purchase price, markup,
// retail price and purchase sum.
struct LineEditorFields {
  QLineEdit* ed_kol = nullptr;
  QLineEdit* ed_cenaz = nullptr;
  QLineEdit* ed_proz = nullptr;
  QLineEdit* ed_cenar = nullptr;
  QLineEdit* ed_sum = nullptr;

  LineEditors values() const;
  void show(const LineEditors& editors) const;
  // The editor left writes into line `row` by its rule; `markupLeft` is the
  // window's rule for the markup. True when the line changed (shown then).
  bool left(QObject* editor, const ReceiptContext& context, ReceiptDocument& document, int row,
            const std::function<bool(LineEditors&)>& markupLeft) const;
};

// The entry row: `group` holds Edit2 (three parts wide) and the editors from
// the quantity to the retail price (one part each); `beside` follow it.
QHBoxLayout* layEntryRow(QWidget* group, QLineEdit* entry, const LineEditorFields& editors,
                         std::initializer_list<QWidget*> beside);

// The document's own fields in the receipt and posting windows: the rounding
// places and the basis written into the document as they change; a click on
// the grid makes its line current and runs `lineClicked`; the check boxes
// beside the entry line give the focus back to it.
struct DocumentFields {
  QSpinBox* rounding = nullptr;
  QLineEdit* basis = nullptr;
  QTableView* grid = nullptr;
  QLineEdit* entry = nullptr;
  std::vector<QAbstractButton*> boxes;
};
void connectDocumentFields(QWidget* window, ReceiptDocument& document, const DocumentFields& fields,
                           const std::function<void()>& lineClicked);

// A receipt-type document opening while the sale window shows: 1/32 told,
// then the sale window hidden when 1/25 is answered OK; with `askWhileShown`
// only asked while it still shows after the message.
void offerToHideSale(const ReceiptContext& context, const std::function<QWidget*()>& saleWindow, bool askWhileShown);

// A question of the receipt routines in the box its buttons name; `hook`,
// when set, answers it instead (true: OK or Yes).
bool askReceiptQuestion(QWidget* window, const ReceiptQuestion& question,
                        const std::function<bool(const QString& caption, const QString& text)>& hook);

// The transfer file "Загрузить" of a lines grid reads: `question` asked
// (Yes/No, a blank caption), then the file chosen in the exchange folder;
// empty when either is declined. `askYesNo` and `chooseFile` empty: the
// platform's boxes.
QString chosenTransferFile(QWidget* window, const ReceiptContext& context, const QString& question,
                           const std::function<bool(const QString& caption, const QString& text)>& askYesNo,
                           const std::function<QString()>& chooseFile);
// "Загрузить" of the receipt's and the posting's lines grid: on a new, empty
// document only, the file chosen (asked with 13/58) and its lines read in.
// True when lines were read: the caller's Itogo follows.
bool loadTransferFileCommand(QWidget* window, const ReceiptContext& context, ReceiptDocument& document,
                             const std::function<bool(const QString& caption, const QString& text)>& askYesNo,
                             const std::function<QString()>& chooseFile);

// The grid's current line (1-based), else the document's.
int selectedLine(const QTableView* grid, const ReceiptDocument& document);

// A typed text through an editor's key filter: false when it passes as it
// is, else the filtered text goes into `field` instead.
bool filterEditorText(QLineEdit* field, const QString& text, const std::function<QChar(QChar)>& filter);

}  // namespace receipt
