#include "fiscal/ui/document_window.h"

#include <QScreen>
#include <QWidget>

namespace fiscal {

void placeDocumentWindow(QWidget& window, const QWidget& mainWindow, bool narrowScreenRule) {
  const QScreen* screen = mainWindow.screen();
  const int screenWidth = screen ? screen->geometry().width() : 0;
  window.move(documentWindowPlace(mainWindow.pos(), screenWidth, narrowScreenRule));
}

void openDocumentWindow(QWidget& window, const QWidget& mainWindow, FiscalContext& context, DatedDocuments documents,
                        bool narrowScreenRule, const QDateTime& now) {
  placeDocumentWindow(window, mainWindow, narrowScreenRule);
  checkComputerDate(context, documents, now);
  window.show();
  window.raise();
  window.activateWindow();
  startScanner(context);
}

}  // namespace fiscal
