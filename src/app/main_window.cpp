#include "app/main_window.h"

#include "shell/program_folder.h"
#include "shell/settings_io.h"
#include "shell/shared_routines.h"

#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QLocale>
#include <QMessageBox>

namespace app {

namespace {
// The colour that marks a second copy of the program.
const QColor kSecondCopyColour(185, 209, 234);
}  // namespace

TForm1::TForm1(shell::Db& db, shell::MessageSink messages, QWidget* parent)
    : shell::FormBase(shell::FormEnvironment{false, messages}, parent), services_(db), messages_(std::move(messages)) {
  setWindowTitle(QStringLiteral("Derado7RE"));
  Label5 = add<shell::TLabel>(QStringLiteral("Label5"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Версия (x64)"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Label5);
  layout->addWidget(Label2);
  layout->addWidget(Label1, 1);
  windows_.add(this);
  created();
}

void TForm1::FormCreate() {
  progDir_ = shell::programFolder();
  Label5->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                  (secondCopy_ ? QStringLiteral(" **duble**") : QString()));
  // Read before the settings: always the design text.
  if (!QFile::exists(shell::mainIniPath())) say(mess(1, 24));
  move(5, 5);
  decimalComma_ = QLocale::system().decimalPoint() != u'.';
  Initial();
  Label2->setText(mess(1, 23) + u'-' + shell::ReadVersion());
}

void TForm1::Initial() {
  const shell::InitialReport report = services_.loadSettingsAndConnect(secondCopy_);
  for (const QString& problem : report.problems) say(problem);
  if (!report.connectionError.isEmpty()) {
    say(report.connectionError);
  } else if (!db().isConnected()) {
    say(mess(1, 33));
  }
  Label1->setText(db().isConnected() ? QStringLiteral("База данных: ") + db().params().databaseName : mess(1, 33));

  const shell::MainWindowEffects& effects = report.effects;
  Label5->setText(effects.dateLabel);
  if (effects.secondCopyColour) {
    QPalette marked = palette();
    marked.setColor(QPalette::Window, kSecondCopyColour);
    setPalette(marked);
    setAutoFillBackground(true);
  }
  move(effects.left, effects.top);

  if (effects.applyLanguage) {
    applyLanguage(true);
    const QString error = services_.loadMessagesFile();
    if (!error.isEmpty()) say(error);
  }
  services_.rotateLogs();
}

bool TForm1::SaveConst() { return SaveConst(shell::SettingsFormValues::fromSettings(settings())); }

bool TForm1::SaveConst(const shell::SettingsFormValues& form) {
  // [MainF] keeps where the operator left the main window.
  settings().Top = y();
  settings().Left = x();
  const shell::SettingsSave saved = services_.saveConst(form);
  if (!saved.ok) {
    say(saved.error);
    return false;
  }
  return savelocal();
}

bool TForm1::savelocal() {
  if (!settings().localit) return true;
  const shell::LanguageResult result = windows_.writeLanguageTemplates();
  if (result.status == shell::LanguageStatus::Failed) {
    say(result.message);
    return false;
  }
  return true;
}

void TForm1::say(const QString& text) {
  if (messages_) {
    messages_(text);
    return;
  }
  QMessageBox::warning(this, windowTitle(), text);
}

}  // namespace app
