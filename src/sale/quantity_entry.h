// QuantityEntry: what the sale's quantity dialog does with the typed quantity, its key filter and its ways of closing.
#pragma once

#include "sale/line_adding.h"

#include <QChar>
#include <QString>
#include <functional>
#include <optional>

namespace sale {

// The quantity dialog's key filter: digits, Backspace, Enter and "," pass;
// "." becomes ","; "-" and "l" are dropped (none); any other character
// becomes "0", so the box never holds anything but a number being typed.
std::optional<QChar> quantityDialogKey(QChar key);

// How one showing of the quantity dialog ended.
enum class QuantityDialogResult {
  Written,    // Enter wrote the quantity; the line stays
  TakenBack,  // Esc or the close box removed the line just added
  Kept,       // closed without a quantity; the line was there before and stays
};

// What one step tells the window.
struct QuantityStep {
  bool close = false;        // the dialog closes
  bool lineRemoved = false;  // a line left the grid
  bool clearEntry = false;   // the entry box is emptied
};

// One showing of the quantity dialog over the sale of `adder`. The window
// feeds it the operator's keys; the messages and questions go through the
// adder's context and hooks. Nothing here commits to the database.
class QuantityEntry {
 public:
  explicit QuantityEntry(LineAdder& adder);

  // The opener's part: the line becomes the grid's current row and the
  // repeat mode is the request's, so a mode left over from a dialog closed
  // without a quantity cannot add this quantity to another line.
  void open(const QuantityRequest& request);

  // Enter on the typed text: checks it and the stock, writes the quantity. A
  // text that is no quantity above 0, or a quantity whose line would leave
  // the limits (lineFiguresProblem), is refused with a message naming it and
  // the dialog stays.
  QuantityStep enter(const QString& text);
  // Esc: takes the just-added line back unless it existed before; closes.
  QuantityStep escape();
  // Every way of closing ends here. Unless Enter or Esc handled the close
  // (the close box), the current line is taken back unless it existed
  // before, and the totals are recomputed. The flags are cleared.
  QuantityStep closing();

  // Keypad minus: a weight for goods sold by the kilogram. The text for the
  // entry box, or none when the line is not weighed, there are no scales or
  // they answered an error ("E...").
  std::optional<QString> weight(const std::function<QString()>& weigh) const;

  bool confirmed() const { return confirmed_; }
  QuantityDialogResult result() const { return result_; }
  const QuantityRequest& request() const { return request_; }

 private:
  enum class Attempt { Written, Stay };
  Attempt writeQuantity(const QString& text, bool* clearEntry);
  void addToLine(int row, Currency typed);
  void logShortage(int row);
  void finish(QuantityDialogResult result);

  LineAdder& adder_;
  QuantityRequest request_;
  bool confirmed_ = false;  // Enter or Esc handled the close
  QuantityDialogResult result_ = QuantityDialogResult::Kept;
};

}  // namespace sale
