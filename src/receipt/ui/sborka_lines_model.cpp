/*
 * Hands the document's lines, column count and titles to the shared grid model.
 */
#include "receipt/ui/sborka_lines_model.h"

namespace receipt {

AssemblyLinesModel::AssemblyLinesModel(AssemblyDocument& document, QObject* parent)
    : GridLinesModel(document.lines(), {assembly::ColumnCount, &AssemblyDocument::columnTitles}, parent) {}

}  // namespace receipt
