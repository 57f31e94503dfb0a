/*
 * Shows the program's help texts in two small windows and hands the manual to the desktop's
 * viewer. Both windows build their memo with makeMemo(), place it with layOut() and read files
 * into it with loadMemo(). A file that cannot be read comes back as a false result or as
 * BriefHelp::DisableManual, while openManual() also tells the user. The viewer and the message
 * sink are passed in as functions, so openManual() can run without a desktop.
 */
#include "admin/ui/info.h"

#include "shell/program_folder.h"
#include "shell/shared_routines.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

namespace admin {

QString briefHelpFileName(int rights) {
  return rights < 5 ? QStringLiteral("hot_info.txt") : QStringLiteral("sys_info.txt");
}

QString aboutText(const shell::MessageTable& messages, const QString& version) {
  return messages.mainform(35) + version + messages.mainform(36);
}

DocumentOpener desktopOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString manualPath() { return shell::resolveProgramPath(QStringLiteral("docs\\derado7re.pdf")); }

bool openManual(const DocumentOpener& opener, const shell::MessageSink& sink) {
  const shell::MessageSink say = sink ? sink : [](const QString& text) {
    QMessageBox::warning(nullptr, QGuiApplication::applicationDisplayName(), text);
  };
  const QString path = manualPath();
  // Checked before the opener is called, so a missing file gets its own message; isFile() also
  // turns down a folder of that name.
  if (!QFileInfo(path).isFile()) {
    say(QStringLiteral("Не найден файл руководства: ") + path);
    return false;
  }
  if (!opener(QUrl::fromLocalFile(path))) {
    say(QStringLiteral("Не удалось открыть файл руководства: ") + path);
    return false;
  }
  return true;
}

bool loadMemo(QPlainTextEdit& memo, const QString& path) {
  QFile file(path);
  // The memo is touched only after the file has opened, which is what keeps its old text on
  // failure. An empty file counts as read and clears the memo.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  memo.setPlainText(QString::fromUtf8(file.readAll()));
  return true;
}

namespace {

QPlainTextEdit* makeMemo(QPlainTextEdit* memo) {
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  return memo;
}

// Call once per window: a widget takes only one top-level layout. The stretch before the button
// pushes it to the right.
void layOut(QWidget* window, QPlainTextEdit* memo, QWidget* closeButton) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(memo);
  layout->addLayout(buttons);
}

}  // namespace

Tf_info::Tf_info(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowFlag(Qt::Tool);
  resize(480, 320);
  Memo1 = makeMemo(add<QPlainTextEdit>("Memo1"));
  // The palette is copied, changed and set back because palette() gives read-only access. Base is
  // the background behind the text, kept white under a dark desktop theme too.
  QPalette palette = Memo1->palette();
  palette.setColor(QPalette::Base, Qt::white);
  Memo1->setPalette(palette);
  Memo1->setPlainText(QStringLiteral(
      "Сканер штрих-кода работает как клавиатура, драйвер для него не нужен.\n"
      "Запрограммируйте сканер по его инструкции так, чтобы перед кодом он посылал символ-префикс "
      "(тот же, что задан в системных настройках программы), а после кода обязательно посылал CR (#13).\n"
      "Проверка: отсканируйте код в текстовом редакторе - перед кодом будет виден префикс.\n"
      "Без префикса сканер тоже работает, без суффикса CR - не работает."));
  SpeedButton8 = add<shell::TSpeedButton>("SpeedButton8", QStringLiteral("Закрыть"));
  layOut(this, Memo1, SpeedButton8);
  connect(SpeedButton8, &QToolButton::clicked, this, &QWidget::close);
  created();
}

void Tf_info::showCodeList() {
  loadMemo(*Memo1, shell::programFolder() + QStringLiteral("alcj.txt"));
  show();
  raise();
}

void Tf_info::closeEvent(QCloseEvent* event) {
  FormBase::closeEvent(event);
  emit formClosed();
}

Tf_info1::Tf_info1(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("INFO"));
  setWindowFlag(Qt::Tool);
  resize(520, 420);
  Memo1 = makeMemo(add<QPlainTextEdit>("Memo1"));
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Закрыть"));
  layOut(this, Memo1, SpeedButton3);
  connect(SpeedButton3, &QToolButton::clicked, this, &QWidget::close);
  created();
}

// The about message comes first and appears whatever is returned; only the help window depends on
// the rights and the file.
BriefHelp Tf_info1::showBriefHelp(int mainWindowTop) {
  // The version and the program's author: nothing is wrong.
  inform(aboutText(services_.messages, shell::ReadVersion()));

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // A 520 pixel wide window on a 1920 pixel screen starting at 0 goes to x = 1400. Without a
    // primary screen the window stays where it was.
    move(area.x() + area.width() - width(), mainWindowTop + 35);
  }

  const shell::Session& session = services_.session;
  // Before the first log-in attempt nobody has a level to choose a file by.
  const bool attempted = session.loginAttempted || session.rights != 0;
  if (!attempted) return BriefHelp::DisableManual;
  const QString path = shell::programFolder() + briefHelpFileName(session.rights);
  if (!loadMemo(*Memo1, path)) return BriefHelp::DisableManual;
  show();
  raise();
  return BriefHelp::Shown;
}

}  // namespace admin
