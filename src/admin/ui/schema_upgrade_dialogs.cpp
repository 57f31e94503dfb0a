#include "admin/ui/schema_upgrade_dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace admin {

namespace {

const QString kCaption = QStringLiteral("Обновление базы данных");

std::unique_ptr<QProgressDialog> newProgress(QWidget* parent, bool cancellable) {
  auto dialog = std::make_unique<QProgressDialog>(parent);
  dialog->setWindowTitle(kCaption);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setMinimumDuration(0);
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  dialog->setMinimumWidth(560);
  if (cancellable)
    dialog->setCancelButtonText(QStringLiteral("Отмена"));
  else
    dialog->setCancelButton(nullptr);
  return dialog;
}

}  // namespace

SchemaUpgradeDialogs::~SchemaUpgradeDialogs() = default;

bool SchemaUpgradeDialogs::confirm(const QString& text) {
  QMessageBox box(QMessageBox::Question, kCaption, text, QMessageBox::NoButton, parent_);
  QPushButton* upgrade = box.addButton(QStringLiteral("Обновить"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
  box.setDefaultButton(upgrade);
  box.exec();
  return box.clickedButton() == upgrade;
}

bool SchemaUpgradeDialogs::waitForOthers(const QString& text) {
  if (!waiting_) {
    waiting_ = newProgress(parent_, true);
    waiting_->setRange(0, 0);  // no end known: it waits for people
  }
  waiting_->setLabelText(text);
  waiting_->show();
  QEventLoop pause;
  QTimer::singleShot(2000, &pause, &QEventLoop::quit);
  QObject::connect(waiting_.get(), &QProgressDialog::canceled, &pause, &QEventLoop::quit);
  pause.exec();
  return !waiting_->wasCanceled();
}

void SchemaUpgradeDialogs::progress(const QString& text, int done, int total) {
  waiting_.reset();
  if (!progress_) progress_ = newProgress(parent_, cancellable_);
  progress_->setRange(0, total);
  progress_->setValue(done);
  progress_->setLabelText(text);
  progress_->show();
  QCoreApplication::processEvents();
}

bool SchemaUpgradeDialogs::cancelRequested() {
  if (!cancellable_) {
    // Only the work that looks for a cancel gets the button.
    cancellable_ = true;
    if (progress_) progress_->setCancelButtonText(QStringLiteral("Отмена"));
  }
  QCoreApplication::processEvents();
  return progress_ && progress_->wasCanceled();
}

}  // namespace admin
