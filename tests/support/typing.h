// Typing into widgets as an operator or a scanner does, Cyrillic included.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QString>
#include <QWidget>

namespace testsupport {

// Types characters into a widget, Cyrillic too (the test library's own key
// clicks take ASCII only): a key press and release for each character.
inline void typeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    const int key = c.unicode() < 128 ? QKeySequence(QString(c))[0].key() : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

}  // namespace testsupport
