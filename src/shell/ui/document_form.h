// shell::DocumentForm: what the document windows keep alike: their services, the operator's dialogs a test replaces and
// the neighbouring windows they reach.
#pragma once

#include "shell/ui/dialog_texts.h"
#include "shell/ui/document_steps.h"
#include "shell/ui/form_base.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QString>
#include <utility>

namespace shell {

class ShellServices;

// `Dialogs` holds the hooks `say` and `askOk` (empty: a message box);
// `Neighbours` what the window reaches outside itself, with the clock `now`
// where the window reads one. A window keeps its own names for its routines
// and calls these for the moves they share.
template <class Dialogs, class Neighbours>
class DocumentForm : public FormBase {
 public:
  DocumentForm(const FormEnvironment& environment, ShellServices& services, QWidget* parent)
      : FormBase(environment, parent), services_(services) {}

  void setNeighbours(Neighbours neighbours) {
    neighbours_ = std::move(neighbours);
    neighboursSet();
  }
  void setDialogs(Dialogs dialogs) { dialogs_ = std::move(dialogs); }

 protected:
  // After setNeighbours: a window whose commands depend on them follows here.
  virtual void neighboursSet() {}

  void tell(const QString& text) { dialogs_.say ? dialogs_.say(text) : say(text); }
  // OK/Cancel, Cancel preselected unless `okPreselected`; true is OK.
  bool askOk(const QString& caption, const QString& text, bool okPreselected = false) {
    return dialogs_.askOk ? dialogs_.askOk(caption, text) : askOkCancel(this, caption, text, okPreselected);
  }
  // The first step of the window's closeEvent: with typed lines neither
  // saved nor posted (`unsavedLines`) the operator is asked first, and "Нет"
  // keeps the window open with its lines (the event ignored, false).
  bool mayClose(QCloseEvent* event, bool unsavedLines) {
    if (!unsavedLines || mayDropUnsavedLines(this, questionHook())) return true;
    event->ignore();
    return false;
  }
  QDateTime now() const { return neighbours_.now ? neighbours_.now() : QDateTime::currentDateTime(); }

  ShellServices& services_;
  Dialogs dialogs_;
  Neighbours neighbours_;

 private:
  // A test's answer to a yes/no question: the window's own when it has one, else its OK/Cancel one.
  std::function<bool(const QString&, const QString&)> questionHook() const {
    if constexpr (requires { dialogs_.ask; })
      if (dialogs_.ask) return dialogs_.ask;
    return dialogs_.askOk;
  }
};

}  // namespace shell
