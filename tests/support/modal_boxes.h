// ModalBoxes: answers the message boxes a window shows while a test runs, and notes each one with its icon.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <vector>

namespace testsupport {

// While it lives, every message box that comes up (also one shown deep inside
// a handler, in its own loop) is noted with its caption, text and buttons and
// closed with `answer`, or with its escape button when it has no such button.
// The icon tells an information from a warning.
class ModalBoxes {
 public:
  struct Box {
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  };

  explicit ModalBoxes(QMessageBox::StandardButton answer = QMessageBox::Ok) : answer(answer) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { answerOpenBox(); });
    timer_.start();
  }

  QStringList texts() const {
    QStringList all;
    for (const Box& box : seen) all << box.text;
    return all;
  }

  QMessageBox::StandardButton answer;
  std::vector<Box> seen;

 private:
  void answerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    seen.push_back({box->windowTitle(), box->text(), box->standardButtons(), box->icon()});
    if (QAbstractButton* button = box->button(answer))
      button->click();
    else if (QAbstractButton* escape = box->escapeButton())
      escape->click();
    else
      box->reject();
  }

  QTimer timer_;
};

}  // namespace testsupport
