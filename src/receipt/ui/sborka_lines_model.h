// AssemblyLinesModel: the assembly's component grid StringGrid2 as a table model over the document's cells.
#pragma once

#include "receipt/assembly_document.h"

#include "shell/ui/grid_lines_model.h"

namespace receipt {

// Every column of the document's lines, under the document's titles.
class AssemblyLinesModel : public shell::GridLinesModel<AssemblyLine> {
 public:
  explicit AssemblyLinesModel(AssemblyDocument& document, QObject* parent = nullptr);
};

}  // namespace receipt
