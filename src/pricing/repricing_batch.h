// The repricing picker's batch: collected goods entries and the lines a fixed price or a percentage gives them.
#pragma once

#include "shell/currency.h"

#include <QString>
#include <optional>
#include <vector>

namespace stock {

// One entry of the batch list. Its fields are kept apart, so an empty price
// or a name with blanks cannot shift them.
struct BatchItem {
  QString code;
  QString retail;
  QString purchase;
  QString name;
  bool checked = true;

  // The text the check list shows: code, two blanks, retail, four blanks,
  // purchase, two blanks, name.
  QString text() const;
};

// A goods row as a batch entry: the prices as plain decimal texts.
BatchItem batchItem(const QString& code, shell::Currency retail, shell::Currency purchase, const QString& name);

enum class BatchMode { FixedPrice = 0, Percent = 1 };

struct BatchRequest {
  BatchMode mode = BatchMode::Percent;
  QString retail;    // Edit1: the new retail price, empty keeps each entry's own
  QString purchase;  // Edit2: the new purchase price
  int percent = 0;   // SpinEdit1, -300 to 500
  int decimals = 0;  // SpinEdit2, 0 to 2
};

struct BatchLine {
  QString code;
  QString name;
  QString retail;
  QString purchase;
};

struct BatchResult {
  std::vector<BatchLine> lines;  // for AddStroka, in the list's order
  QString refusal;               // empty when every checked entry gave its line
};

// "Внести в таблицу": one line per checked entry. A fixed price must be a
// number from 0; a percentage moves the retail price by x · p / 100 exactly
// and rounds it to `decimals` places, halves to the even neighbour. An entry
// whose retail price is no number, or whose new price would be below 0,
// stops the fill there with a message; the lines before it stand.
BatchResult batchLines(const std::vector<BatchItem>& items, const BatchRequest& request);

// The new retail price of the percentage mode; none for a result below 0 or
// beyond the program's limit.
std::optional<shell::Currency> percentPrice(shell::Currency price, int percent, int decimals);

}  // namespace stock
