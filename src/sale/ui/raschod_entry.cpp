// The sale window's entry line, its hot keys and the number boxes around it.
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "sale/entry_keys.h"
#include "sale/scanner_restart.h"
#include "sale/ui/klava_raschod.h"
#include "sale/ui/raschod.h"
#include "sale/ui/sale_lines_model.h"
#include "sale/ui/tablo.h"
#include "shell/db_error.h"
#include "shell/ui/placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

namespace sale {

namespace {

// What a key puts into a text box: a printable character, or nothing.
bool printable(const QString& text) {
  // The emptiness test is needed because all_of is true for an empty string. Arrow and function
  // keys bring no text, and Enter, Backspace or Ctrl+C bring control characters, so none of these
  // count as printable.
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

// The blocks run from the most specific case to the general one, and returning true keeps the
// event from the watched widget. Resizes, the entry line and the clicks on header fields are dealt
// with first. After the KeyPress test the rest can rely on the cast to QKeyEvent, so a branch for
// another kind of event has to stand above it.
bool Tf_raschod::eventFilter(QObject* watched, QEvent* event) {
  // The null test on scroll_ lets the filter run before the scroll area has been created.
  if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) {
    // The content is one header taller than the view, so that scrolling by
    // the header's height hides it.
    scroll_->widget()->setMinimumHeight(scroll_->viewport()->height() + header_->height());
    return false;
  }
  // The entry line does not process key presses itself: each one goes to entryKey and is consumed
  // here, and text reaches the box through Edit2UTF8KeyPress. Mouse and focus events return false,
  // so the box still handles them after this code.
  if (watched == Edit2) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      entryKey(key->key(), key->modifiers(), key->text());
      return true;
    }
    if (event->type() == QEvent::MouseButtonPress) Edit2Click();
    // Green-grey while it has the keys, as the document colour. Through the
    // palette and not a style sheet: a style sheet leaves the field's corners
    // to the window, which is then painted again under it at every scan.
    if (event->type() == QEvent::FocusIn) {
      QPalette palette = Edit2->palette();
      palette.setColor(QPalette::Base, QColor(198, 209, 197));
      Edit2->setPalette(palette);
    }
    if (event->type() == QEvent::FocusOut) {
      // A default palette drops the colour set on FocusIn and lets the box inherit its colours
      // again.
      Edit2->setPalette(QPalette());
      Edit2->clear();
    }
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress && (watched == e_firm1 || watched == e_pokup || watched == e_skl1)) {
    headerPicker(static_cast<QWidget*>(watched));
    return true;
  }
  if (event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Stays a null character for keys without text, so the comparisons with '!' below simply fail
  // for them.
  const QChar typed = key->text().isEmpty() ? QChar() : key->text().front();
  if (watched == Edit3) {
    if (key->key() == Qt::Key_End) {
      SpeedButton12Click();
      return true;
    }
    // The key table is asked with a default state, without the sale's lines or the change display.
    // Of its answers just the posting commands are used here; others fall through to the box's own
    // handling. This comes before the Enter test, so a posting key wins over calculating the
    // change.
    const QStringList commands = entryKeyCommands(key->key(), key->modifiers(), {});
    for (const QString& command : commands) {
      if (command.startsWith(QStringLiteral("post"))) {
        post(command == QStringLiteral("postPrinting")          ? std::optional<bool>(true)
             : command == QStringLiteral("postWithoutPrinting") ? std::optional<bool>(false)
                                                                : std::nullopt);
        return true;
      }
    }
    if (shell::isEnterKey(key->key())) {
      Edit3KeyPress(u'\r');
      return true;
    }
    if (typed == u'!') {
      Edit3KeyPress(typed);
      return true;
    }
  }
  // Enter applies the percentage, while Down goes back to the entry line without applying it.
  if (watched == Edit5 && (shell::isEnterKey(key->key()) || key->key() == Qt::Key_Down)) {
    if (shell::isEnterKey(key->key())) {
      Edit5Enter();
    } else {
      scrollHeader(false);
      Edit2->setFocus();
    }
    return true;
  }
  if (watched == Edit6 && shell::isEnterKey(key->key())) {
    Edit6Enter();
    return true;
  }
  // '!' returns to the entry line from either box. Enter applies the pack count in Edit1 even when
  // pressed in Edit4. Six characters are accepted; seven or more are ignored, but the key is still
  // consumed.
  if ((watched == Edit1 || watched == Edit4) && (shell::isEnterKey(key->key()) || typed == u'!')) {
    if (typed == u'!') {
      Edit2->clear();
      Edit2->setFocus();
    } else if (Edit1->text().size() < 7) {
      Edit1Enter();
    }
    return true;
  }
  if (watched == Edit1 && key->key() == Qt::Key_F5) {
    post(std::nullopt);
    return true;
  }
  if (watched == StringGrid2) {
    // A key the cell editor let through: the editor hands its text over and
    // closes on Enter or Tab by itself, and then gives the keys back to the
    // entry line; moving the focus now would close it under Qt's feet.
    const QWidget* focused = QApplication::focusWidget();
    // The cell editor is a child of the grid, so focus on a descendant that is not the grid itself
    // means a cell is being edited.
    const bool editing = focused && focused != StringGrid2 && StringGrid2->isAncestorOf(focused);
    if (editing && (shell::isEnterKey(key->key()) || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Clear))
      return false;
    return StringGrid2KeyDown(key->key(), key->modifiers());
  }
  if (watched == DBGrid1) {
    if (typed == u'!') {
      Edit2->clear();
      Edit2->setFocus();
      return true;
    }
    // The filter runs before the view handles the key. Returning false lets the view process it
    // afterwards, for example to move its selection.
    DBGrid1KeyDown(key->key());
    return false;
  }
  // The number boxes take digits and the separator only.
  if ((watched == Edit3 || watched == Edit5 || watched == Edit6 || watched == Edit1) && printable(key->text())) {
    // The box gets what Klava makes of the character, not the character itself, and the original
    // key is consumed. Keys without printable text, such as Backspace or Tab, do not come here and
    // keep their usual effect.
    auto* box = static_cast<QLineEdit*>(watched);
    box->insert(Klava(typed, services_.settings.mydelimitter));
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

// One key at a time: a key that arrives while a code is still being looked
// up (a question or the chooser let the window system run) waits its turn.
void Tf_raschod::entryKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  // Hot keys get the first chance, and a key they use up puts nothing into the buffer. A key that
  // matches no command and is neither Enter, Backspace nor printable is dropped, because the event
  // filter has already consumed it.
  entryKeys_.handle({key, modifiers, text}, [this](const shell::KeyQueue::Key& next) {
    if (Edit2KeyDown(next.key, next.modifiers)) return;
    if (shell::isEnterKey(next.key))
      Edit2UTF8KeyPress(QStringLiteral("\r"));
    else if (next.key == Qt::Key_Backspace)
      Edit2UTF8KeyPress(QStringLiteral("\b"));
    else if (printable(next.text))
      Edit2UTF8KeyPress(next.text);
  });
}

// The desk's entryBuffer is what gets routed; Edit2 merely shows it, so both must change together.
// Backspace empties the whole entry instead of removing one character. A character that
// joinsEntryBuffer refuses appears in neither.
void Tf_raschod::Edit2UTF8KeyPress(const QString& character) {
  if (character == QStringLiteral("\r")) {
    routeBuffer();
  } else if (character == QStringLiteral("\b")) {
    desk_->entryBuffer.clear();
    Edit2->clear();
  } else if (joinsEntryBuffer(character)) {
    desk_->entryBuffer += character;
    Edit2->insert(character);
  }
}

void Tf_raschod::routeBuffer() {
  // This must be a copy, since the desk's buffer is cleared before the code is used.
  const QString buffer = desk_->entryBuffer;
  const EntryRoute route = entryRoute(buffer, chbx_ks->isChecked());
  // Emptied first: the next code starts afresh whatever this one does.
  desk_->entryBuffer.clear();
  Edit2->clear();
  // The empty route and the picker routes return at once, while typed ids and codes go on to
  // refreshLines.
  switch (route) {
    case EntryRoute::Nothing:
      return;
    case EntryRoute::PickerAll:
    case EntryRoute::PickerGroup:
      openPicker(buffer);
      return;
    case EntryRoute::TypedId:
      typedIdRoad(buffer);
      break;
    case EntryRoute::ShortCode:
    case EntryRoute::Code:
      if (beforeCodeLookup) beforeCodeLookup(buffer);
      try {
        desk_->enterCode(route, buffer);
      } catch (const shell::DbError& error) {
        // A database failure is sounded and told here and not passed on, so the grid is still
        // refreshed and shows what the document now holds.
        sound(services_.settings.fsound);
        tell(error.text());
      }
      break;
  }
  refreshLines();
}

// A database error counts the same as goods not found. The question then comes back until it is
// answered No, so that a failed entry cannot slip by unnoticed. With s_err on, the answers Yes,
// Yes, No give three questions and three sounds: one before the loop and one after each Yes.
void Tf_raschod::typedIdRoad(const QString& buffer) {
  bool done = false;
  try {
    done = desk_->typedGoodsId(buffer);
  } catch (const shell::DbError&) {
    done = false;
  }
  if (done) return;
  const shell::Settings& s = services_.settings;
  if (s.s_err) sound(s.fsound);
  while (askYesNo(context_.mess(3, 38), context_.mess(3, 50)))
    if (s.s_err) sound(s.fsound);
}

void Tf_raschod::openPicker(const QString& buffer) {
  // An empty group has two meanings here, which is why the next test looks at the prefix again.
  // "//" means all goods and goes on to the picker, while a buffer whose group cannot be read is
  // tried as a typed goods id.
  const std::optional<int> group = buffer.startsWith(QStringLiteral("//")) ? std::nullopt : pickerGroup(buffer);
  if (!buffer.startsWith(QStringLiteral("//")) && !group) {
    typedIdRoad(buffer);
    return;
  }
  if (neighbours_.openGoodsPicker) neighbours_.openGoodsPicker(group);
}

// Returns true when the key is used up, and entryKey then does nothing more with it. No commands,
// or closeTablo alone, give false; closeTablo together with another command gives true.
bool Tf_raschod::Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  EntryKeyState state;
  state.hasLines = !desk_->document.isEmpty();
  state.otl = services_.settings.otl;
  Tf_tablo* tablo = neighbours_.tablo ? neighbours_.tablo() : nullptr;
  state.tabloShowing = tablo && tablo->isVisible();
  // The state is read once, before the first command runs. A command that changes the lines or
  // closes the change display does not alter the list being worked through.
  const QStringList commands = entryKeyCommands(key, modifiers, state);
  for (const QString& command : commands) {
    // The window's own commands run here; the rest are the main window's.
    const auto own = entryCommands_.constFind(command);
    // The iterator points into entryCommands_, so a command must not rebuild that table while it
    // runs.
    if (own != entryCommands_.constEnd())
      (*own)();
    else
      runHandler(command);
  }
  // Enter also routes the code when it closed the change display.
  return !commands.isEmpty() && !(commands.size() == 1 && commands.front() == u"closeTablo");
}

// Reads the same table that Edit2KeyDown runs from, so the two cannot disagree. Until
// buildEntryCommands has filled it, the answer is false for every name.
bool Tf_raschod::runsEntryCommand(const QString& command) const { return entryCommands_.contains(command); }

// What the entry line's hot keys do in this window, by the command names of
// the key table.
void Tf_raschod::buildEntryCommands() {
  // The neighbours are looked up when a command runs, not when the table is built, so they may be
  // set or replaced later. The commands capture this helper by value because the local one is gone
  // once the method returns.
  auto mainWindow = [this]() -> QWidget* { return neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr; };
  entryCommands_ = {
      {QStringLiteral("open_search"),
       [this] {
         if (neighbours_.openSearch) neighbours_.openSearch(2);
       }},
      {QStringLiteral("closeTablo"),
       [this] {
         if (Tf_tablo* tablo = neighbours_.tablo ? neighbours_.tablo() : nullptr) tablo->Button1Click();
       }},
      {QStringLiteral("buyerContact"),
       [this] {
         const QString caption = QStringLiteral("Печать чека ФР");
         const QString prompt = QStringLiteral("Введите e-mail или номер сотового телефона покупателя");
         const QString placeholder = QStringLiteral("client@example.com");
         const QString answer = inputBox ? inputBox(caption, prompt, placeholder)
                                         : QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, placeholder);
         // Cancelling the input dialog gives an empty text, which is assigned all the same.
         if (neighbours_.fiscalContext) neighbours_.fiscalContext().state.saleBuyerContact = answer;
       }},
      {QStringLiteral("keysHelp"),
       [this, mainWindow] {
         if (Tf_klava_raschod2* help = neighbours_.keysHelp ? neighbours_.keysHelp() : nullptr) {
           const QWidget* main = mainWindow() ? mainWindow() : this;
           const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
           // The wrapped lines decide the height of a window 600 wide.
           const int width = std::min(600, screenWidth);
           const int height = help->layout() && help->layout()->hasHeightForWidth()
                                  ? help->layout()->totalHeightForWidth(width)
                                  : help->sizeHint().height();
           // A minimum size left from before would keep the window from shrinking to the computed
           // size.
           help->setMinimumSize(0, 0);
           help->resize(width, height);
           help->show();
           // Moved after show(), because the frame's width is known only once the window is on
           // screen. With a frame of 616 on a screen 1920 wide, x is 1304 and the window touches
           // the right edge.
           help->move(screenWidth - help->frameGeometry().width(), main->y() + 20);
         }
         activateWindow();
         // Showing the help may take the focus; this gives it back so that the next code lands in
         // the entry line.
         Edit2->setFocus();
       }},
      {QStringLiteral("quantityDialog"), [this] { openQuantityDialogForCurrentLine(); }},
      {QStringLiteral("SpeedButton6Click"), [this] { SpeedButton6Click(); }},
      {QStringLiteral("nextKind"),
       [this] {
         // Stops at the last entry instead of wrapping: with two kinds, 0 goes to 1 and 1 stays 1.
         // The document's kind is compared as well, so a box already on the last entry still
         // passes its kind on when the document holds another.
         const int index = std::min(CBx_v_p->currentIndex() + 1, CBx_v_p->count() - 1);
         // A change of kind takes the kind's basis, as a choice in the list
         // does; pressed again on a return, a typed basis stays.
         if (index != CBx_v_p->currentIndex() || index != desk_->document.CBx_v_p) {
           CBx_v_p->setCurrentIndex(index);
           desk_->setKind(index);
           e_osn->setText(desk_->document.e_osn);
         }
         setKindColour();
       }},
      {QStringLiteral("percentBox"),
       [this] {
         // Ticked first, because Edit5Enter ignores the percentage while this box is off.
         CheckBoxSkidka->setChecked(true);
         Edit5->setFocus();
       }},
      {QStringLiteral("clearBuffer"), [this] { desk_->entryBuffer.clear(); }},
      {QStringLiteral("kindList"),
       [this] {
         CBx_v_p->setFocus();
         CBx_v_p->showPopup();
       }},
      {QStringLiteral("headerUp"),
       [this] {
         CheckBoxSkidka->setChecked(true);
         scrollHeader(true);
         Edit5->setFocus();
       }},
      {QStringLiteral("headerDown"), [this] { scrollHeader(false); }},
      {QStringLiteral("picture"),
       [this, mainWindow] {
         // With no goods code in the current line no picture is asked for. The picture goes 50
         // below the main window's top: for a main window at y 120 that is 170, and without one it
         // is 50.
         const QString code = desk_->document.cell(currentRow(), ColGoods).trimmed();
         const QWidget* main = mainWindow();
         if (neighbours_.showPicture && !code.isEmpty())
           neighbours_.showPicture(code, QPoint(0, (main ? main->y() : 0) + 50));
       }},
      // "Чек ККМ" and "Описание (Ctrl+0) " are this window's own.
      {QStringLiteral("SpeedButton13Click"), [this] { SpeedButton13Click(); }},
      {QStringLiteral("description"), [this] { MenuItem6Click(); }},
      {QStringLiteral("deleteLine"), [this] { deleteCurrentLine(); }},
      {QStringLiteral("clearEntry"),
       [this] {
         desk_->entryBuffer.clear();
         Edit2->clear();
       }},
      {QStringLiteral("closeAsk"),
       [this, mainWindow] {
         // hide() keeps the window object and sends no close event, so closeEvent does not run.
         // The steps after it follow either answer.
         if (askYesNo(context_.mess(3, 37), context_.mess(3, 36))) hide();
         if (QWidget* main = mainWindow()) main->activateWindow();
         Edit2->clear();
       }},
      {QStringLiteral("moveAway"),
       [this, mainWindow] {
         Edit2->clear();
         desk_->entryBuffer.clear();
         // Puts the right edge 200 to the left of zero: a window 1000 wide goes to x -1200. Unlike
         // hide(), this leaves the window visible as far as Qt is concerned.
         move(-width() - 200, y());
         if (QWidget* main = mainWindow()) main->activateWindow();
       }},
      {QStringLiteral("post"), [this] { post(std::nullopt); }},
      {QStringLiteral("postPrinting"), [this] { post(true); }},
      {QStringLiteral("postWithoutPrinting"), [this] { post(false); }},
      {QStringLiteral("restartScanner"),
       [this] { restartScanner(services_, neighbours_.fiscalContext, [this](const QString& text) { tell(text); }); }},
      {QStringLiteral("toggleCard"), [this] { ChBx_beznal->setChecked(!ChBx_beznal->isChecked()); }},
      {QStringLiteral("paymentFresh"),
       [this] {
         // Drops a half-typed code along with the old amounts, so that it cannot end up in front
         // of the next code.
         Edit2->clear();
         Edit3->clear();
         Edit4->clear();
         Edit3->setFocus();
         desk_->entryBuffer.clear();
       }},
      {QStringLiteral("payment"),
       [this] {
         Edit3->clear();
         // The old change belongs to the previous received amount and must not stand beside a new
         // one.
         Edit4->clear();
         Edit3->setFocus();
       }},
      {QStringLiteral("BitBtn1Click"),
       [this] {
         if (neighbours_.openGoodsPickerFromButton) neighbours_.openGoodsPickerFromButton();
       }},
      {QStringLiteral("quantityColumn"),
       [this] {
         const QModelIndex current = StringGrid2->currentIndex();
         // Keeps the row and changes just the column; with no current cell nothing happens.
         if (current.isValid()) StringGrid2->setCurrentIndex(model_->index(current.row(), ColQuantity));
       }},
  };
}

// The header's fields open their pickers; firm and warehouse only with
// several warehouses.
void Tf_raschod::headerPicker(QWidget* field) {
  // The buyer's picker does not depend on this setting. The event filter consumes the click even
  // when no picker opens.
  const bool several = services_.settings.msklad;
  if (field == e_pokup || (field == e_firm1 && several)) {
    if (catalog::Tf_post* picker = neighbours_.postPicker ? neighbours_.postPicker() : nullptr)
      picker->showFor(field == e_pokup ? 3 : 2, pos(), QStringLiteral("Tf_raschod"));
  } else if (field == e_skl1 && several) {
    if (catalog::Tf_sklad* picker = neighbours_.warehousePicker ? neighbours_.warehousePicker() : nullptr)
      picker->showForCaller(3, this);
  }
}

void Tf_raschod::Edit2Click() { desk_->entryBuffer.clear(); }

void Tf_raschod::Edit3KeyPress(QChar key) {
  if (key == u'!') {
    Edit2->clear();
    Edit2->setFocus();
    return;
  }
  // The separator counts towards the limit: "100.50" has six characters and is taken, "1000.50"
  // has seven and is ignored.
  if (key != u'\r' || Edit3->text().trimmed().size() >= 7) return;
  const std::optional<Currency> change = changeDue(Edit3->text(), e_sum_r->text());
  // Without a result the old change and the focus stay as they are, so the amount can be
  // corrected.
  if (!change) return;
  Edit4->setText(desk_->document.amountText(*change));
  // Red marks a received amount that falls short of the total; a change of exactly zero is not
  // below it and gets the green.
  Edit4->setStyleSheet(*change < Currency() ? QStringLiteral("background: rgb(255, 0, 0)")
                                            : QStringLiteral("background: rgb(192, 220, 192)"));
  Edit2->setFocus();
}

void Tf_raschod::Edit5Enter() {
  if (!CheckBoxSkidka->isChecked()) return;
  const std::optional<Currency> total = desk_->percentDiscount(Edit5->text());
  // A refused percentage leaves the header in view and the focus in the box for another try.
  if (!total) return;
  Label15->setText(QStringLiteral("скидка=") + desk_->document.amountText(*total));
  refreshLines();
  scrollHeader(false);
  Edit2->setFocus();
}

void Tf_raschod::Edit6Enter() {
  if (!CheckBoxSkidka1->isChecked() || Edit6->text().trimmed().size() >= 7) return;
  // directPrice receives only the text, so the document must be told the grid's current line
  // first, or the price could go to a line chosen earlier.
  desk_->document.currentRow = currentRow();
  if (!desk_->directPrice(Edit6->text())) {
    tell(Edit6->text() + QStringLiteral("-Is not correct!"));
    // The refused text stays in the box to be corrected; it is cleared only after a success.
    return;
  }
  Edit6->clear();
  refreshLines();
  Edit2->setFocus();
}

void Tf_raschod::Edit1Enter() {
  // As with the direct price, the document needs the current line before packs works on it. A
  // refused count redraws nothing and gives no message here.
  desk_->document.currentRow = currentRow();
  if (desk_->packs(Edit1->text())) refreshLines();
}

// Relies on the minimum height set in eventFilter. With a view 600 high and a header of 180 the
// content is at least 780, so the scroll bar reaches 180 and the header can leave the view
// completely. Shorter content would make the scroll bar stop earlier.
void Tf_raschod::scrollHeader(bool show) { scroll_->verticalScrollBar()->setValue(show ? 0 : header_->height()); }

}  // namespace sale
