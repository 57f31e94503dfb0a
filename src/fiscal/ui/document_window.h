// The window side of the documents' shared opening: placing the window, then the date check, showing and the scanner.
#pragma once

#include "fiscal/document_opening.h"

#include <QDateTime>

class QWidget;

namespace fiscal {

// Moves a document window to its place below the main window (the screen's
// width decides the narrow-screen rule where the opener asks for it).
void placeDocumentWindow(QWidget& window, const QWidget& mainWindow, bool narrowScreenRule);

// The shared opening steps in their order, after the opener has reset its
// window: placement, the computer-date check on the opener's documents (its
// warning comes before the window), showing the window in front, and the
// scanner start. Openers with steps of their own in between call the parts.
void openDocumentWindow(QWidget& window, const QWidget& mainWindow, FiscalContext& context, DatedDocuments documents,
                        bool narrowScreenRule, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace fiscal
