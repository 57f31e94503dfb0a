// The upgrade's progress window: Enter (a start answered with it, a scanner's line) never cancels the upgrade; a
// click or Esc does, once confirmed.
#include "admin/ui/schema_upgrade_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace admintest {
namespace {

// Answers the confirmation the cancel brings up, once it is shown.
void answerNextQuestion(QMessageBox::StandardButton answer, QString* asked) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer, asked] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    *asked = box->text();
    box->button(answer)->click();
    timer->deleteLater();
  });
  timer->start(10);
}

TEST(UpgradeProgressWindow, EnterNeverCancelsAndACancelIsConfirmed) {
  QWidget parent;
  admin::SchemaUpgradeDialogs dialogs(&parent);
  dialogs.progress(QStringLiteral("Копия базы данных для обновления..."), 3, 10);
  ASSERT_FALSE(dialogs.cancelRequested());  // the copy asks: the window offers "Отмена"
  auto* window = parent.findChild<QProgressDialog*>();
  ASSERT_NE(window, nullptr);
  auto* cancel = window->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));

  for (QWidget* target : {static_cast<QWidget*>(window), static_cast<QWidget*>(cancel)}) {
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Enter);
  }
  EXPECT_FALSE(window->wasCanceled());
  EXPECT_FALSE(dialogs.cancelRequested());

  // Esc, then "Нет": the upgrade goes on, its window as it was.
  QTest::keyClick(window, Qt::Key_Escape);
  QString asked;
  answerNextQuestion(QMessageBox::No, &asked);
  EXPECT_FALSE(dialogs.cancelRequested());
  EXPECT_TRUE(asked.startsWith(QStringLiteral("Отменить обновление базы данных?"))) << asked.toStdString();
  window = parent.findChild<QProgressDialog*>();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->value(), 3);
  EXPECT_EQ(window->labelText(), QStringLiteral("Копия базы данных для обновления..."));
  EXPECT_FALSE(dialogs.cancelRequested());

  // A click, then "Да": cancelled.
  window->findChild<QPushButton*>()->click();
  answerNextQuestion(QMessageBox::Yes, &asked);
  EXPECT_TRUE(dialogs.cancelRequested());
}

}  // namespace
}  // namespace admintest
