#include "admin/ui/schema_upgrade_dialogs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace admin {

namespace {

const QString kCaption = QStringLiteral("Обновление базы данных");

// "Отмена" that only a click or Esc presses: an Enter (a start answered with
// it, a scanner's line at the desk) must not stop an upgrade or a wait.
void setQuietCancel(QProgressDialog& dialog) {
  auto* cancel = new QPushButton(QStringLiteral("Отмена"), &dialog);
  cancel->setAutoDefault(false);
  cancel->setDefault(false);
  dialog.setCancelButton(cancel);
}

std::unique_ptr<QProgressDialog> newProgress(QWidget* parent, bool cancellable) {
  auto dialog = std::make_unique<QProgressDialog>(parent);
  dialog->setWindowTitle(kCaption);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setMinimumDuration(0);
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  dialog->setMinimumWidth(560);
  if (cancellable)
    setQuietCancel(*dialog);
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
  shown_ = {text, done, total};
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
    if (progress_) setQuietCancel(*progress_);
  }
  QCoreApplication::processEvents();
  if (!progress_ || !progress_->wasCanceled()) return false;
  // A cancel loses no data, but the shop goes on without its upgrade: asked
  // once more, "Нет" by default.
  QMessageBox box(QMessageBox::Question, kCaption,
                  QStringLiteral("Отменить обновление базы данных? Программа на этом рабочем месте не будет работать "
                                 "с базой данных, пока она не обновлена."),
                  QMessageBox::Yes | QMessageBox::No, parent_);
  box.setDefaultButton(QMessageBox::No);
  if (box.exec() == QMessageBox::Yes) return true;
  // Going on: the window as it was, without the cancel it remembers.
  progress_.reset();
  progress(shown_.text, shown_.done, shown_.total);
  return false;
}

}  // namespace admin
