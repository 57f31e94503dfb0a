// The wholesale window's entry line: the queued keys, the command keys, the code dispatch, the grid's and the number
// fields' keys.
#include "sale/scanner_restart.h"
#include "shell/shell_services.h"
#include "shell/ui/placement.h"
#include "wholesale/ui/opt.h"
#include "wholesale/ui/opt_lines_model.h"
#include "wholesale/wholesale_keys.h"
#include "wholesale/wholesale_totals.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QTableView>

namespace wholesale {

namespace {

// Turns key presses into changes of the document. eventFilter receives them ahead of the widgets
// and routes them by the field that has the focus. In Edit2 a key is first looked up as a command
// and then, if it still counts as typing, added to code_buffer_; Enter hands the buffer to
// dispatchCode, which chooses by length between a barcode and a short code. Edit2 only displays
// what is typed while the buffer is what gets dispatched, so a command that drops the entry has to
// clear both.
const QString kAllGoods = QStringLiteral("select * from  TNOMENKL  where FUD=0 and FDEL<>1  ");
const QString kGoodsByName = QStringLiteral("SELECT * FROM  TNOMENKL  where  FUD =0 order by  FDESCR ");

}  // namespace

void Tf_opt::entryKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  entryKeys_.handle({key, modifiers, text}, [this](const shell::KeyQueue::Key& next) {
    // Commands run before the typing rules. If one bound to Enter empties the buffer, dispatchCode
    // then finds an empty code and shortCode ignores it.
    const bool command = Edit2KeyDown(next.key, next.modifiers);
    // Enter and Backspace also reach the typed-character rules; any other
    // key that ran a command (the keypad's plus, say) types nothing.
    if (shell::isEnterKey(next.key))
      Edit2UTF8KeyPress(QStringLiteral("\r"));
    else if (next.key == Qt::Key_Backspace)
      Edit2UTF8KeyPress(QStringLiteral("\b"));
    else if (!command && !(next.modifiers & (Qt::ControlModifier | Qt::AltModifier)) && !next.text.isEmpty() &&
             next.text.front().isPrint())
      Edit2UTF8KeyPress(next.text);
  });
}

bool Tf_opt::Edit2KeyDown(int key, Qt::KeyboardModifiers modifiers) {
  const bool tablo = neighbours_.tabloShowing && neighbours_.tabloShowing();
  // The whole list is settled before the first command runs, so a command that empties the
  // document or closes the tablo does not alter which ones follow.
  const QStringList commands = optEntryKeyCommands(key, modifiers, !document_.isEmpty(), tablo);
  for (const QString& command : commands) runCommand(command);
  return !commands.isEmpty();
}

void Tf_opt::runCommand(const QString& command) {
  if (command == u"closeTablo") {
    if (neighbours_.closeTablo) neighbours_.closeTablo();
  } else if (command == u"buyerContact") {
    const QString caption = QStringLiteral("Печать чека ФР");
    const QString prompt = QStringLiteral("Введите e-mail или номер сотового телефона покупателя");
    const QString placeholder = QStringLiteral("client@example.com");
    std::optional<QString> answer;
    // A supplied input function takes the place of the Qt dialog; either way a cancelled question
    // leaves the answer without a value.
    if (dialogs_.input) {
      answer = dialogs_.input(caption, prompt, placeholder);
    } else {
      bool ok = false;
      const QString typed = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, placeholder, &ok);
      if (ok) answer = typed;
    }
    if (neighbours_.fiscalContext) neighbours_.fiscalContext().state.buyerContact = answer.value_or(placeholder);
  } else if (command == u"keysHelp") {
    if (neighbours_.showKeysHelp) neighbours_.showKeysHelp();
    Edit2->setFocus();
  } else if (command == u"quantityDialog") {
    quantityDialogOnCurrentLine();
    Edit2->clear();
  } else if (command == u"nextKind" || command == u"previousKind") {
    // The index is held to 0 and 1 without wrapping round: nextKind at 1 stays at 1, previousKind
    // at 0 stays at 0.
    const int index = std::clamp(CBx_v_p->currentIndex() + (command == u"nextKind" ? 1 : -1), 0, 1);
    CBx_v_p->setCurrentIndex(index);
    // The document has to be told as well, or the next showDocument would set the box back to the
    // old kind.
    document_.CBx_v_p = index;
    setKindColour();
  } else if (command == u"clearBuffer") {
    code_buffer_.clear();
  } else if (command == u"kindList") {
    CBx_v_p->setFocus();
    CBx_v_p->showPopup();
  } else if (command == u"scrollTop" || command == u"scrollDown") {
    // The window has no scroll range of its own: its rows are all in view.
  } else if (command == u"picture") {
    // With no current line the last row is taken, unlike the other commands, which fall back to
    // the first.
    const int row = document_.currentRow > 0 ? document_.currentRow : document_.rowCount() - 1;
    const QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr;
    if (neighbours_.showPicture)
      neighbours_.showPicture(document_.cell(row, ColGoods).trimmed(), QPoint(0, (main ? main->y() : 0) + 50));
  } else if (command == u"deleteLine") {
    MenuItem1Click();
  } else if (command == u"clearEntry") {
    code_buffer_.clear();
    Edit2->clear();
  } else if (command == u"closeAsk") {
    // The window is hidden, not closed, so closeEvent and its question about typed lines do not
    // run and the document stays loaded.
    if (ask(context_.mess(3, 37), context_.mess(3, 36))) hide();
    if (QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr) main->activateWindow();
    Edit2->clear();
  } else if (command == u"moveAway") {
    Edit2->clear();
    code_buffer_.clear();
    // The window stays open but goes past the left edge: one 800 wide moves to x = -1000.
    move(-width() - 200, y());
    if (QWidget* main = neighbours_.mainWindow ? neighbours_.mainWindow() : nullptr) main->activateWindow();
  } else if (command == u"post") {
    Edit2->clear();
    code_buffer_.clear();
    // Itogo only refreshes the view; the posting itself is done by SpeedButton3Click.
    Itogo();
    SpeedButton3Click();
  } else if (command == u"restartScanner") {
    sale::restartScanner(services_, neighbours_.fiscalContext, [this](const QString& text) { tell(text); });
  } else if (command == u"paymentFresh") {
    Edit2->clear();
    code_buffer_.clear();
    Edit3->clear();
    Edit4->clear();
    Edit3->setFocus();
  } else if (command == u"payment") {
    Edit3->clear();
    Edit4->clear();
    Edit3->setFocus();
  } else if (command == u"picker" || command == u"pickerFresh") {
    if (command == u"pickerFresh") {
      Edit2->clear();
      code_buffer_.clear();
    }
    if (neighbours_.openPicker) neighbours_.openPicker(kGoodsByName, std::nullopt);
  } else if (command == u"m_jrn_rClick") {
    if (neighbours_.runHandler) neighbours_.runHandler(QStringLiteral("m_jrn_rClick"));
  } else if (command == u"quantityColumn") {
    // The model counts rows from 0 and the document from 1, hence the subtraction; with no current
    // line the first one is selected.
    if (!document_.isEmpty())
      StringGrid2->setCurrentIndex(model_->index(std::max(document_.currentRow, 1) - 1, ColQuantity));
  }
}

void Tf_opt::Edit2UTF8KeyPress(const QString& character) {
  if (character == QStringLiteral("\r")) {
    dispatchCode();
    return;
  }
  if (character == QStringLiteral("\b")) {
    code_buffer_.clear();
    Edit2->clear();
    return;
  }
  for (const QChar c : character) {
    // In Edit1 and Edit3 this character sends the focus back to Edit2, so it is a signal and not
    // part of a code: "!4601" enters as "4601".
    if (c == u'!') continue;
    code_buffer_ += c;
    Edit2->insert(QString(c));
  }
}

void Tf_opt::dispatchCode() {
  // Emptied first: the next code starts afresh whatever this one does.
  const QString buffer = code_buffer_;
  // The field is cleared here and again at the end, because SHKOD_V and the commands behind a
  // short code may write to it or refresh the window in between.
  code_buffer_.clear();
  Edit2->clear();
  // The length is taken before trimming: "123456" is a short code, "1234567" goes to SHKOD_V.
  if (buffer.size() > 6) {
    document_.last_scan_code = buffer.trimmed();
    SHKOD_V(buffer);
  } else {
    shortCode(buffer);
  }
  Edit2->clear();
}

// Handles codes of up to six characters. "//" opens the picker on all goods, "/12" opens it on
// group 12, and "45" enters one unit of goods 45. The "//" test must come first, or the second
// slash would be read as a group number and fail. An empty or blank code does nothing, while "/ab"
// or a DbError from vibor counts as a failure.
void Tf_opt::shortCode(const QString& buffer) {
  bool failed = false;
  if (buffer.startsWith(QStringLiteral("//"))) {
    if (neighbours_.openPicker) neighbours_.openPicker(kAllGoods, std::nullopt);
  } else if (buffer.startsWith(u'/')) {
    bool ok = false;
    const int group = buffer.mid(1).trimmed().toInt(&ok);
    if (!ok)
      failed = true;
    else if (neighbours_.openPicker)
      neighbours_.openPicker(kAllGoods + QStringLiteral(" and FGROUP =") + QString::number(group), group);
  } else if (!buffer.trimmed().isEmpty()) {
    try {
      vibor(Currency::fromInt(1), buffer.trimmed());
    } catch (const shell::DbError&) {
      failed = true;
    }
  }
  if (!failed) return;
  // Sounds once before the first question and again after each "yes"; a "no" ends it.
  errorSound();
  while (ask(context_.mess(3, 38), context_.mess(3, 50))) errorSound();
}

void Tf_opt::quantityDialogOnCurrentLine() {
  if (document_.isEmpty() || document_.opt_posted) return;
  const int row = std::max(document_.currentRow, 1);
  entry_.state.repeat_line = true;
  const QString unit = document_.cell(row, ColUnit);
  // The litre test comes last and wins, and it matches the letter anywhere, so "мл" gives Olive
  // too. A unit with neither text keeps Tooltip.
  QuantityColour colour = unit.contains(QStringLiteral("кг")) ? QuantityColour::Fuchsia : QuantityColour::Tooltip;
  if (unit.contains(QStringLiteral("л"))) colour = QuantityColour::Olive;
  if (neighbours_.quantityDialog)
    neighbours_.quantityDialog(QuantityRequest{row, document_.cell(row, ColGoods).trimmed(),
                                               document_.cell(row, ColName).trimmed(), colour, false});
  showDocument();
}

void Tf_opt::Edit1KeyPress(const QString& character) {
  if (character == u"!") {
    Edit2->setFocus();
    Edit2->clear();
    return;
  }
  // Only the first character is looked at; an empty text is passed on as a null character.
  const QChar key = Klava(character.isEmpty() ? QChar() : character.front(), services_.settings.mydelimitter);
  if (key != QChar(13)) {
    if (key == QChar(8))
      Edit1->backspace();
    else
      Edit1->insert(QString(key));
    return;
  }
  // Seven characters is also where dispatchCode starts to see a barcode, so a text that long is
  // not entered as a number of packs.
  if (Edit1->text().trimmed().size() >= 7 || document_.isEmpty()) return;
  // A text that is no whole number leaves the line as it was.
  try {
    enterPacks(services_.db(), document_, std::max(document_.currentRow, 1), Edit1->text());
  } catch (const shell::DbError&) {
  }
  showDocument();
}

void Tf_opt::changeCalculatorKey(QKeyEvent* key) {
  if (key->text() == u"!") {
    Edit2->setFocus();
    Edit2->clear();
    return;
  }
  // With seven or more characters Enter falls through to the end and does nothing, since a
  // carriage return is not printable; the focus then stays here.
  if (shell::isEnterKey(key->key()) && Edit3->text().trimmed().size() < 7) {
    // The total is read from the text on display, so it is the sum as last drawn. Without a result
    // Edit4 keeps its text and colour.
    if (const std::optional<Currency> change = changeToGive(Edit3->text(), e_sum_opt->text())) {
      Edit4->setText(document_.amountText(*change));
      QPalette palette = Edit4->palette();
      // Negative change gets a red background, zero or more a pale green one.
      palette.setColor(QPalette::Base, *change < Currency() ? QColor(0xFF0000) : QColor(0xC0DCC0));
      Edit4->setPalette(palette);
    }
    Edit2->setFocus();
    return;
  }
  if (key->key() == Qt::Key_End) {
    const int row = std::max(document_.currentRow, 1);
    // End uses Edit3 as an amount and puts into Edit4 the quantity worked out from it at the
    // current line's retail price.
    Edit4->setText(document_.amountText(quantityForAmount(Edit3->text(), document_.amount(row, ColRetailPrice))));
    return;
  }
  if (key->key() == Qt::Key_F5 || (key->key() == Qt::Key_Plus && (key->modifiers() & Qt::KeypadModifier))) {
    Edit2->clear();
    code_buffer_.clear();
    Itogo();
    if (!document_.isEmpty()) SpeedButton3Click();
    return;
  }
  // Klava may replace the character, but whether anything is inserted depends on the key as
  // pressed.
  const QChar filtered = Klava(key->text().isEmpty() ? QChar() : key->text().front(), services_.settings.mydelimitter);
  if (key->key() == Qt::Key_Backspace)
    Edit3->backspace();
  else if (!key->text().isEmpty() && key->text().front().isPrint())
    Edit3->insert(QString(filtered));
}

// Reports through handled whether the key was used up. It starts as true and only the last branch
// resets it, so a new branch counts as handled by itself. An unhandled key goes on to the table,
// which keeps its own navigation; the ordinary minus and plus are among these, as only the
// keypad's are commands.
void Tf_opt::gridKey(QKeyEvent* key, bool* handled) {
  *handled = true;
  const bool pad = key->modifiers() & Qt::KeypadModifier;
  if (key->key() == Qt::Key_Minus && pad) {
    quantityDialogOnCurrentLine();
    Edit2->clear();
  } else if (key->key() == Qt::Key_F8) {
    SpeedButton5Click();
  } else if (key->key() == Qt::Key_Tab || shell::isEnterKey(key->key()) || key->key() == Qt::Key_Clear) {
    Edit2->setFocus();
  } else if ((key->key() == Qt::Key_Plus && pad) || key->key() == Qt::Key_F5) {
    if (!document_.isEmpty()) {
      Itogo();
      SpeedButton3Click();
    }
  } else if (key->key() == Qt::Key_Delete) {
    // Kept as it was: Delete works on a written (deferred) document too.
    if (!document_.isEmpty() && !document_.opt_posted) {
      document_.removeLine(std::max(document_.currentRow, 1));
      Itogo();
    }
  } else if (key->key() == Qt::Key_F4) {
    Edit3->setFocus();
  } else {
    *handled = false;
  }
}

// Returning true keeps an event from the watched widget, returning false lets it through. The
// mouse and focus branches return false, so the widgets still react in their own way.
bool Tf_opt::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && (watched == e_firm1 || watched == e_skl1)) {
    if (!services_.settings.msklad) return false;
    if (watched == e_firm1 && neighbours_.showFirmPicker) neighbours_.showFirmPicker(2, QPoint(x(), y() + 50));
    if (watched == e_skl1 && neighbours_.showWarehousePicker) neighbours_.showWarehousePicker();
    return false;
  }
  if (event->type() == QEvent::FocusIn && watched == Edit2) {
    QPalette palette = Edit2->palette();
    palette.setColor(QPalette::Base, QColor(kPanelColour));
    Edit2->setPalette(palette);
  }
  // Only the visible text goes when the focus leaves; code_buffer_ is not touched here.
  if (event->type() == QEvent::FocusOut && watched == Edit2) Edit2->clear();
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == Edit2) {
    entryKey(key->key(), key->modifiers(), key->text());
    // No key press reaches the line edit itself, so what is typed appears in it only through
    // Edit2UTF8KeyPress.
    return true;
  }
  if (watched == Edit1) {
    if (key->key() == Qt::Key_F5) {
      if (!document_.isEmpty())
        SpeedButton3Click();
      else
        tell(context_.mess(3, 35));
      return true;
    }
    // Keys without text, such as the arrows, are left to the field. Enter is recognised by its key
    // and passed on as a carriage return, whichever Enter it was.
    if (key->text().isEmpty() && !shell::isEnterKey(key->key())) return false;
    Edit1KeyPress(shell::isEnterKey(key->key()) ? QStringLiteral("\r") : key->text());
    return true;
  }
  if (watched == Edit3) {
    changeCalculatorKey(key);
    return true;
  }
  if (watched == StringGrid2) {
    bool handled = false;
    gridKey(key, &handled);
    return handled;
  }
  if (watched == DBGrid5) {
    if (key->key() == Qt::Key_Escape) {
      DBGrid5KeyPress(QStringLiteral("\x1b"));
      return true;
    }
    // Printable keys feed the type-ahead; the arrows and other keys fall through to the list's own
    // handling.
    if (!key->text().isEmpty() && key->text().front().isPrint()) {
      DBGrid5KeyPress(key->text());
      return true;
    }
  }
  return false;
}

}  // namespace wholesale
