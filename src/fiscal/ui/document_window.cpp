#include "fiscal/ui/document_window.h"

#include "shell/ui/window_fit.h"

#include <QScreen>
#include <QWidget>

namespace fiscal {

void placeDocumentWindow(QWidget& window, const QWidget& mainWindow, bool narrowScreenRule) {
  const QScreen* screen = mainWindow.screen();
  const int screenWidth = screen ? screen->geometry().width() : 0;
  window.move(documentWindowPlace(mainWindow.pos(), screenWidth, narrowScreenRule));
  // A window still shown from its last opening is not shown afresh: it is
  // fitted to the screen where it now stands, as a showing would.
  if (window.isVisible()) shell::fitToScreen(&window);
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
