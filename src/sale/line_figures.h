// The sale's figures within what the program holds: the check of a line about to take a quantity and a price, and of a
// whole document before it is stored.
#pragma once

#include "sale/sale_document.h"

#include <QString>

namespace sale {

// Why line `row` (0: a line about to be added) cannot take `quantity` and
// `price`: either is below zero or beyond Currency::limit(), its retail or
// cost sum (to the kopeck, with the line's cost cell) leaves the limit, or
// the document's total with this line does (with VAT on top when the sale
// is with VAT). Empty when it can.
QString lineFiguresProblem(const SaleDocument& document, int row, Currency quantity, Currency price);

// Why the document's figures cannot be stored: a number cell of a line that
// does not read as a number (a blank cell is 0), is negative, or is beyond
// the limit, a quantity times a price beyond it, or totals beyond it. Names
// the line and the column; `row`, when given, receives that line (0 for the
// totals). Empty when every figure is sound.
QString documentFiguresProblem(const SaleDocument& document, int* row = nullptr);

}  // namespace sale
