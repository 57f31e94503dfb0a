// SchemaUpgradeDialogs: what the operator sees of a database upgrade at connect (the question, the wait, the steps).
#pragma once

#include "admin/schema_upgrade.h"

#include <QProgressDialog>
#include <QWidget>
#include <memory>

namespace admin {

// The upgrade's question as a message box, the wait for other desks as a
// window with "Отмена" that asks again every two seconds, and the steps as
// a progress window without a cancel button: a step runs whole. Where the
// work can stop (the copy), "Отмена" is offered: a click or Esc, confirmed;
// Enter presses neither.
class SchemaUpgradeDialogs : public SchemaUpgradeListener {
 public:
  explicit SchemaUpgradeDialogs(QWidget* parent) : parent_(parent) {}
  ~SchemaUpgradeDialogs() override;

  bool confirm(const QString& text) override;
  bool waitForOthers(const QString& text) override;
  void progress(const QString& text, int done, int total) override;
  bool cancelRequested() override;

 private:
  QWidget* parent_;
  std::unique_ptr<QProgressDialog> waiting_;
  std::unique_ptr<QProgressDialog> progress_;
  bool cancellable_ = false;  // the work asks for a cancel: the window offers it
  struct Shown {
    QString text;
    int done = 0;
    int total = 0;
  } shown_;  // the progress window's last state, to put it back after a cancel taken back
};

}  // namespace admin
