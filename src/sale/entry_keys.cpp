/*
 * Turns one key press into a list of command names by scanning a fixed table from top to bottom. A
 * row is passed over when the state it depends on is missing; otherwise its command is added if
 * one of its chords fits the key and the held modifiers. The scan does not stop at the first hit,
 * so the order of the rows is the order of the commands, and a row that must give way to another
 * has to refuse that row's modifier. The functions only name commands and run none.
 */
#include "sale/entry_keys.h"

namespace sale {

namespace {

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

constexpr auto plain = &plainChord;
constexpr auto with = &chordWith;

// Extra modifiers are tolerated unless refused. Ctrl+Shift+F still fits a chord of F needing Ctrl,
// while F9 refusing Ctrl fits F9 and Shift+F9 but not Ctrl+F9.
bool matches(const KeyChord& chord, int key, Qt::KeyboardModifiers modifiers) {
  return chord.key == key && (modifiers & chord.needs) == chord.needs && !(modifiers & chord.refuses);
}

}  // namespace

// The bare booleans after the chords are needsLines, needsOtl and needsTablo, in that order.
// Moving a row changes the order of commands: Ctrl+Down gives headerDown and then payment, because
// the plain Down row accepts Ctrl as well.
const QList<EntryHotKey>& entryHotKeys() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const QList<EntryHotKey> rows = {
      {"open_search", {with(Qt::Key_F, kCtrl), with(Qt::Key_6, kCtrl | kPad)}},
      {"closeTablo", {plain(Qt::Key_Return), plain(Qt::Key_Enter)}, false, false, true},
      {"buyerContact", {with(Qt::Key_Space, kCtrl)}},
      {"keysHelp", {plain(Qt::Key_F1)}},
      {"quantityDialog", {with(Qt::Key_Minus, kPad)}, true},
      {"SpeedButton11Click", {with(Qt::Key_F9, kCtrl)}},
      // Ctrl+F9 only shows the journal: the plain F9 row stays out of it.
      {"SpeedButton6Click", {{Qt::Key_F9, kNone, kCtrl}}, false, true},
      {"nextKind", {with(Qt::Key_Left, kShift)}},
      {"percentBox", {with(Qt::Key_Right, kShift)}},
      {"clearBuffer", {plain(Qt::Key_Escape)}},
      {"kindList", {plain(Qt::Key_F6)}},
      {"headerUp", {plain(Qt::Key_Up)}},
      {"headerDown", {plain(Qt::Key_Down)}},
      {"picture", {plain(Qt::Key_F7)}, true},
      {"SpeedButton13Click", {with(Qt::Key_G, kCtrl)}},
      {"deleteLine", {with(Qt::Key_Delete, kCtrl)}},
      {"clearEntry", {plain(Qt::Key_Delete), plain(Qt::Key_Backspace)}},
      {"closeAsk", {plain(Qt::Key_F2), with(Qt::Key_Asterisk, kPad)}},
      {"moveAway", {with(Qt::Key_Z, kCtrl)}},
      {"post", {with(Qt::Key_Plus, kPad)}},
      {"postPrinting", {with(Qt::Key_Up, kCtrl)}},
      // Ctrl+F5 is its own row: the plain F5 row stays out of it.
      {"postPrinting", {{Qt::Key_F5, kNone, kCtrl}}},
      {"postWithoutPrinting", {with(Qt::Key_F5, kCtrl)}},
      {"post", {with(Qt::Key_V, kCtrl)}},
      {"restartScanner", {plain(Qt::Key_F3), with(Qt::Key_B, kCtrl)}},
      {"toggleCard", {with(Qt::Key_Alt, kCtrl), with(Qt::Key_Control, kAlt)}},
      {"paymentFresh", {plain(Qt::Key_PageDown)}},
      {"payment", {plain(Qt::Key_F4), with(Qt::Key_Down, kCtrl), with(Qt::Key_C, kCtrl)}},
      {"BitBtn1Click", {plain(Qt::Key_F8), with(Qt::Key_Right, kCtrl)}},
      {"m_jrn_rClick", {with(Qt::Key_J, kCtrl)}},
      // The cash-desk window of the main window, where a closed shift is opened:
      // the closed-shift message sends the seller there from this window.
      {"m_kassaClick", {plain(Qt::Key_Insert)}},
      {"quantityColumn", {plain(Qt::Key_Tab)}},
      {"description", {with(Qt::Key_Q, kCtrl)}},
  };
  return rows;
}

QStringList hotKeyCommands(const QList<EntryHotKey>& rows, int key, Qt::KeyboardModifiers modifiers,
                           const EntryKeyState& state) {
  QStringList commands;
  for (const EntryHotKey& row : rows) {
    // The state is tested before the chords: a row whose condition fails adds nothing, but later
    // rows for the same key still get their turn.
    if ((row.needsLines && !state.hasLines) || (row.needsOtl && !state.otl) || (row.needsTablo && !state.tabloShowing))
      continue;
    for (const KeyChord& chord : row.chords) {
      if (matches(chord, key, modifiers)) {
        commands << row.command;
        // One fitting chord is enough; going on could add the same row's command twice.
        break;
      }
    }
  }
  return commands;
}

QStringList entryKeyCommands(int key, Qt::KeyboardModifiers modifiers, const EntryKeyState& state) {
  return hotKeyCommands(entryHotKeys(), key, modifiers, state);
}

}  // namespace sale
