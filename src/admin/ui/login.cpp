#include "admin/ui/login.h"

#include "shell/logs.h"
#include "shell/settings.h"
#include "shell/shell_services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

namespace admin {

namespace {
constexpr int kLoginPage = 4;
}  // namespace

TF_in::TF_in(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Вход в программу"));
  setWindowFlag(Qt::Tool);

  ComboBox1 = add<shell::TComboBox>(QStringLiteral("ComboBox1"));
  ComboBox2 = add<shell::TComboBox>(QStringLiteral("ComboBox2"));
  ComboBox3 = add<shell::TComboBox>(QStringLiteral("ComboBox3"));
  ComboBox4 = add<shell::TComboBox>(QStringLiteral("ComboBox4"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Вход"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ComboBox1);
  layout->addWidget(Edit1);
  layout->addWidget(SpeedButton1);
  for (QWidget* hidden : {ComboBox2, ComboBox3, ComboBox4}) hidden->hide();
  ComboBox1->setMinimumContentsLength(24);
  SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);

  // The field shows asterisks and the typed password is kept apart, so
  // nothing may put text into the field behind the key handler's back.
  Edit1->setContextMenuPolicy(Qt::NoContextMenu);
  Edit1->setAcceptDrops(false);
  Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
  Edit1->installEventFilter(this);
  ComboBox1->installEventFilter(this);
  connect(SpeedButton1, &QAbstractButton::clicked, this, &TF_in::SpeedButton1Click);

  created();
  // After the language file: its combo-box lines must not rename users.
  usersFileState_ = loadUsers();
}

QString TF_in::mess(int page, int number) const { return services_.messages.mess(page, number); }

UsersFileState TF_in::loadUsers() {
  const UsersFileRead read = UsersFile().read();
  users_ = read.users;
  const UserLists lists = userLists(users_, services_.messages);
  ComboBox1->setItems(lists.entries);
  ComboBox2->setItems(lists.passwords);
  ComboBox3->setItems(lists.fullNames);
  ComboBox4->setItems(lists.cashierNumbers);
  services_.session.cashierFullName.clear();
  services_.session.cashierNumber = QStringLiteral("0");

  UsersFileState state;
  bool administratorRead = false;
  for (const UserRecord& user : users_) administratorRead |= user.mark == roleAt(0).mark;

  if (read.status == UsersFileStatus::Damaged) {
    // Users management opens before a log-in only when no administrator is
    // left to log in and repair the file.
    state.message = read.problems.join(u'\n');
    if (!administratorRead) {
      state.message = mess(kLoginPage, 5) + u'\n' + state.message;
      state.usersEnabled = true;
    }
  } else if (users_.empty()) {
    // A file without a single listed user locks everyone out just as a
    // missing one does.
    state.message = mess(kLoginPage, 6);
    state.loginEnabled = false;
    state.usersEnabled = true;
  }
  return state;
}

void TF_in::clearPassword() {
  ComboBox1->setFocus();
  Edit1->clear();
  services_.session.typedPassword.clear();
}

bool TF_in::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == Edit1) return Edit1KeyDown(key->key(), key->text());
    if (watched == ComboBox1) return ComboBox1KeyDown(key->key());
  }
  return shell::FormBase::eventFilter(watched, event);
}

bool TF_in::Edit1KeyDown(int key, const QString& text) {
  QString& typed = services_.session.typedPassword;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      SpeedButton1Click();
      return true;
    case Qt::Key_Escape:
    case Qt::Key_Delete:
      typed.clear();
      Edit1->clear();
      return true;
    case Qt::Key_Backspace: {
      // A "." in the field is not part of the password: only an asterisk
      // takes a typed character with it.
      QString shown = Edit1->text();
      if (shown.isEmpty()) return true;
      if (shown.back() == u'*' && !typed.isEmpty()) typed.chop(1);
      shown.chop(1);
      Edit1->setText(shown);
      return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return false;  // focus moves on
    default:
      break;
  }
  QString shown = Edit1->text();
  for (const QChar c : text) {
    if (c.category() == QChar::Other_Control) continue;  // shortcuts such as paste
    if (c == u'.') {
      shown += c;
    } else {
      typed += c;
      shown += u'*';
    }
  }
  Edit1->setText(shown);
  return true;
}

bool TF_in::ComboBox1KeyDown(int key) {
  switch (key) {
    case Qt::Key_NumLock:
      if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex((ComboBox1->currentIndex() + 1) % ComboBox1->count());
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Edit1->setFocus();
      return true;
    default:
      return false;
  }
}

void TF_in::SpeedButton1Click() {
  shell::Session& session = services_.session;
  if (Edit1->text().trimmed().isEmpty()) {
    say(mess(kLoginPage, 11));
    return;
  }
  const int index = ComboBox1->currentIndex();
  if (index < 0 || index >= static_cast<int>(users_.size())) {
    // Nobody to log in as: the users file needs an administrator first.
    say(mess(kLoginPage, 5));
    return;
  }
  session.loginAttempted = true;
  const QString entry = ComboBox1->currentText();
  const LoginCheck check =
      checkLogin(users_[static_cast<size_t>(index)], session.typedPassword, shell::Settings::defaults().passwd_fr);
  session.typedPassword.clear();

  if (!check.ok) {
    // The rights and the cashier stay as they were before the attempt.
    services_.logs.WriteLog(shell::logTimeStamp(), mess(kLoginPage, 9) + entry);
    say(mess(kLoginPage, 10));
    emit loginFailed();
    return;
  }

  session.rights = check.rights;
  session.cashierFullName = check.cashierFullName;
  session.cashierNumber = check.cashierNumber;
  session.user_name = entry;
  // The register passwords of the settings window: the factory administrator
  // password, and the user's own one (or that one when the user has none).
  shell::SettingsFormValues& registerFields = services_.settingsWindow;
  registerFields.E_pass_adm = shell::Settings::defaults().passwd_fr;
  registerFields.E_pass_kas =
      check.cashierNumber.trimmed().isEmpty() ? registerFields.E_pass_adm : check.cashierNumber.trimmed();
  shell::Db& db = services_.db();
  if (db.isConnected()) {
    if (services_.settings.checkfr && checkFiscalShift) checkFiscalShift();
    const QString error = removeUnfinishedSales(db);
    // Leftovers of unfinished sales never stop a log-in.
    if (!error.isEmpty()) qWarning("log-in clean-up: %s", qUtf8Printable(error));
  }
  services_.logs.WriteLog(shell::logTimeStamp(), mess(kLoginPage, 8) + entry);
  hide();
  emit loggedIn();
}

}  // namespace admin
