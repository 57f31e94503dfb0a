// Russian texts for Qt's own dialogs, and the yes/no question boxes.
#pragma once

#include <QString>
#include <QTranslator>
#include <memory>

class QMessageBox;
class QWidget;

namespace shell {

// The library's own button texts in Russian: exactly "&Yes", "&No" and
// "Cancel" are answered, in whatever context the library asks; every other
// text stays as it is.
class DialogButtonTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }
};

// Installs the translator on the application; once per run, before the first
// window. Further calls do nothing.
void installDialogButtonTexts();

// Qt's own texts in Russian (file, print and colour dialogs, the standard
// buttons): "qtbase_ru" from `folder`. Null when the file is not there or
// cannot be read.
std::unique_ptr<QTranslator> loadQtTranslations(const QString& folder);
// Installs them from Qt's translations folder, under the button texts above,
// which keep the last word. A missing file leaves Qt's English texts;
// false then. Once per run.
bool installQtTranslations();

enum class Answer { Yes, No, Cancel };

// A question box whose buttons read "&Да", "&Нет" (and "Отмена"), whatever the
// platform's theme says. Esc and the close box answer No, or Cancel when
// there is a Cancel button.
std::unique_ptr<QMessageBox> makeQuestionBox(QWidget* parent, const QString& caption, const QString& text,
                                             bool withCancel = false);
// The answer a box's clicked button stands for (No for none).
Answer answerOf(const QMessageBox& box);

// What a message box tells: information (a step done, a state or a fact
// that asks nothing of the operator) or a warning (anything else).
enum class MessageKind { Information, Warning };

// A message to the operator from `window`: captioned with the window's
// title (the program's name for a window without one), with an information
// icon for a step done ("Записано!", "Сохранено в …") and a warning's for
// everything else, or with the icon of `kind` where the caller knows it
// informs. Not yet shown.
std::unique_ptr<QMessageBox> makeMessageBox(const QWidget* window, const QString& text);
std::unique_ptr<QMessageBox> makeMessageBox(const QWidget* window, const QString& text, MessageKind kind);
// Whether a message says a step was done, by the words the program's done
// messages begin with.
bool saysDone(const QString& text);

// Asks and waits.
Answer askYesNo(QWidget* parent, const QString& caption, const QString& text);
Answer askYesNoCancel(QWidget* parent, const QString& caption, const QString& text);

// An OK/Cancel question over `parent` in the platform's own box, Cancel the
// button Enter takes unless `okPreselected`. True for OK.
bool askOkCancel(QWidget* parent, const QString& caption, const QString& text, bool okPreselected = false);

}  // namespace shell
