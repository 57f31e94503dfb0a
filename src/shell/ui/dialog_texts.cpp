/*
 * Puts Russian words on the buttons of Qt's own dialogs and builds the boxes that ask or tell the
 * operator something. Two translators do the first part, one for three button texts and one loaded
 * from a file; both become children of the application object, and static QPointers tell the
 * install functions whether they still exist. A question runs through one path: the box is built,
 * shown modally, and its clicked button turned into an Answer. Message boxes are only built here,
 * with an icon that follows from the text's opening words unless the caller names a kind.
 */
#include "shell/ui/dialog_texts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstring>

namespace shell {

namespace {

// The translator and makeQuestionBox both take their words from these functions, so a button reads
// the same whichever of them sets it.
const QString& yesText() {
  static const QString text = QStringLiteral("&Да");
  return text;
}
const QString& noText() {
  static const QString text = QStringLiteral("&Нет");
  return text;
}
const QString& cancelText() {
  static const QString text = QStringLiteral("Отмена");
  return text;
}

}  // namespace

// A null string means "not mine": Qt then asks the next installed translator and in the end shows
// the source text. An empty but non-null string would be taken as the translation and leave the
// button blank.
QString DialogButtonTranslator::translate(const char*, const char* sourceText, const char*, int) const {
  if (!sourceText) return QString();
  if (std::strcmp(sourceText, "&Yes") == 0) return yesText();
  if (std::strcmp(sourceText, "&No") == 0) return noText();
  if (std::strcmp(sourceText, "Cancel") == 0) return cancelText();
  return QString();
}

namespace {

// Owned by the application object: a later one gets the translator again.
QPointer<DialogButtonTranslator>& buttonTranslator() {
  static QPointer<DialogButtonTranslator> translator;
  return translator;
}

}  // namespace

void installDialogButtonTexts() {
  QPointer<DialogButtonTranslator>& translator = buttonTranslator();
  // The pointer clears itself when the application object deletes the translator, so a call under
  // a later application installs a new one. With no application there is neither an owner nor a
  // place to install.
  if (translator || !QCoreApplication::instance()) return;
  translator = new DialogButtonTranslator(QCoreApplication::instance());
  QCoreApplication::installTranslator(translator);
}

std::unique_ptr<QTranslator> loadQtTranslations(const QString& folder) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_ru"), folder)) return nullptr;
  return translator;
}

bool installQtTranslations() {
  static QPointer<QTranslator> installed;
  // Only a success is remembered: after a failed load the pointer stays null, and the next call
  // tries the file again.
  if (installed) return true;
  if (!QCoreApplication::instance()) return false;
  std::unique_ptr<QTranslator> translator = loadQtTranslations(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (!translator) return false;
  // The QPointer merely observes; between release() and setParent() nothing owns the translator,
  // so the two belong together.
  installed = translator.release();
  installed->setParent(QCoreApplication::instance());
  QCoreApplication::installTranslator(installed);
  // The translator installed last is asked first: the program's own button
  // texts go back on top.
  if (DialogButtonTranslator* buttons = buttonTranslator()) {
    // Taken out first so that it is listed once, not twice. If the button texts are not installed
    // yet, nothing is needed: their later installation puts them on top anyway.
    QCoreApplication::removeTranslator(buttons);
    QCoreApplication::installTranslator(buttons);
  }
  return true;
}

std::unique_ptr<QMessageBox> makeQuestionBox(QWidget* parent, const QString& caption, const QString& text,
                                             bool withCancel) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setIcon(QMessageBox::Question);
  box->setWindowTitle(caption);
  box->setText(text);
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  // The buttons exist only from here on; button() returns null for one that was not asked for,
  // hence the second check of `withCancel` below.
  box->setStandardButtons(buttons);
  // Set here as well as by the translator: some platform themes bring their own texts.
  box->button(QMessageBox::Yes)->setText(yesText());
  box->button(QMessageBox::No)->setText(noText());
  if (withCancel) box->button(QMessageBox::Cancel)->setText(cancelText());
  // Enter therefore answers Yes unless the caller changes the default before showing the box.
  box->setDefaultButton(QMessageBox::Yes);
  box->setEscapeButton(withCancel ? QMessageBox::Cancel : QMessageBox::No);
  return box;
}

// Meant for a box that has finished running. If no button was clicked, standardButton() gives
// NoButton and the last line decides: Cancel when the box has such a button, otherwise No. A
// clicked No also gets there and stays No, even beside a Cancel button.
Answer answerOf(const QMessageBox& box) {
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    default:
      break;
  }
  // No, Esc, the close box: whatever was not a yes is not taken as one.
  return box.button(QMessageBox::Cancel) && box.clickedButton() != box.button(QMessageBox::No) ? Answer::Cancel
                                                                                               : Answer::No;
}

bool saysDone(const QString& text) {
  // "Выполнена новая запись!", "Выполнено для ...": every form of the word.
  static const QStringList kDone = {QStringLiteral("Записано"),
                                    QStringLiteral("Сохранено"),
                                    QStringLiteral("Проведено"),
                                    QStringLiteral("Выполнен"),
                                    QStringLiteral("Выполнена"),
                                    QStringLiteral("Выполнено"),
                                    QStringLiteral("Выполнены"),
                                    QStringLiteral("Выгружено"),
                                    QStringLiteral("Удалено"),
                                    QStringLiteral("Загрузка произведена"),
                                    QStringLiteral("Настройки записаны"),
                                    QStringLiteral("Заявка записана"),
                                    QStringLiteral("Закупки выгружены"),
                                    QStringLiteral("Продажи выгружены"),
                                    QStringLiteral("Пересчет итогов завершен"),
                                    QStringLiteral("Операция завершена")};
  // Line breaks and repeated spaces become single spaces, so a phrase of two words matches even
  // when the message wraps between them.
  const QString start = text.simplified();
  for (const QString& done : kDone) {
    // A whole word: "Выполнение прервано" is no step done.
    if (start.startsWith(done, Qt::CaseInsensitive) &&
        (start.size() == done.size() || !start.at(done.size()).isLetter()))
      return true;
  }
  return false;
}

std::unique_ptr<QMessageBox> makeMessageBox(const QWidget* window, const QString& text) {
  return makeMessageBox(window, text, saysDone(text) ? MessageKind::Information : MessageKind::Warning);
}

std::unique_ptr<QMessageBox> makeMessageBox(const QWidget* window, const QString& text, MessageKind kind) {
  // `window` may be any widget inside a window, or null; it only lends its top-level window's
  // title and does not become the box's parent.
  QString caption = window ? window->window()->windowTitle().trimmed() : QString();
  if (caption.isEmpty()) caption = QApplication::applicationName();
  return std::make_unique<QMessageBox>(
      kind == MessageKind::Information ? QMessageBox::Information : QMessageBox::Warning, caption, text,
      QMessageBox::Ok);
}

namespace {

Answer ask(QWidget* parent, const QString& caption, const QString& text, bool withCancel) {
  // The box must outlive exec(), since the answer is read from its clicked button afterwards.
  const std::unique_ptr<QMessageBox> box = makeQuestionBox(parent, caption, text, withCancel);
  box->exec();
  return answerOf(*box);
}

}  // namespace

Answer askYesNo(QWidget* parent, const QString& caption, const QString& text) {
  return ask(parent, caption, text, false);
}

Answer askYesNoCancel(QWidget* parent, const QString& caption, const QString& text) {
  return ask(parent, caption, text, true);
}

bool askOkCancel(QWidget* parent, const QString& caption, const QString& text, bool okPreselected) {
  // Esc and the close box yield Cancel here, so they return false whichever button is preselected.
  return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                               okPreselected ? QMessageBox::Ok : QMessageBox::Cancel) == QMessageBox::Ok;
}

}  // namespace shell
