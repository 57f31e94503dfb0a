/*
 * Builds the window that adds, changes and deletes users, and carries each command to UsersFile. A
 * button handler gathers its group's fields, makes one UsersFile call and hands the result to
 * report(), which shows the message and, on success, reloads through LoadUsers(). The reload
 * refills users_ and the four user lists together, so one index means the same user in all of
 * them. An event filter on the new user's password field checks keys before the field sees them.
 */
#include "admin/ui/users.h"

#include "shell/shell_services.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QVBoxLayout>

namespace admin {

namespace {

constexpr int kUsersPage = 37;
// Both spin boxes take this range, and the tooltip of se_cash1 spells it out as text, so the three
// change together.
constexpr int kMinCashier = 1;
constexpr int kMaxCashier = 30;

// Keys that move or delete within the field type no character: Backspace,
// Delete, the arrows, Home, End, Tab and the control chords.
bool isEditingKey(const QKeyEvent& key) {
  // A key without text, such as an arrow, skips the loop and counts as editing. Ctrl+V gives a
  // control character and would count too, which is why eventFilter() looks for a paste first.
  for (const QChar c : key.text())
    if (c.category() != QChar::Other_Control) return false;
  return true;
}

void withHint(shell::TEdit* edit, const QString& hint) {
  edit->setHint(hint);
  edit->setPlaceholderText(hint);
}

}  // namespace

Tf_users::Tf_users(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Пользователи"));
  setWindowFlag(Qt::Tool);

  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("Добавление нового пользователя"));
  Edit1 = addTo<shell::TEdit>(GroupBox1, QStringLiteral("Edit1"));
  Edit2 = addTo<shell::TEdit>(GroupBox1, QStringLiteral("Edit2"));
  ComboBox3 = addTo<shell::TComboBox>(GroupBox1, QStringLiteral("ComboBox3"), roleTexts(services_.messages));
  Edit4 = addTo<shell::TEdit>(GroupBox1, QStringLiteral("Edit4"));
  se_cash1 = addTo<QSpinBox>(GroupBox1, QStringLiteral("se_cash1"));
  SpeedButton1 =
      addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton1"), QStringLiteral("Добавить пользователя"));
  GroupBox2 = add<shell::TGroupBox>(QStringLiteral("GroupBox2"), QStringLiteral("Редактирование. Замена пароля"));
  ComboBox2 = addTo<shell::TComboBox>(GroupBox2, QStringLiteral("ComboBox2"));
  Label9 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label9"));
  Edit6 = addTo<shell::TEdit>(GroupBox2, QStringLiteral("Edit6"));
  se_cash2 = addTo<QSpinBox>(GroupBox2, QStringLiteral("se_cash2"));
  Edit3 = addTo<shell::TEdit>(GroupBox2, QStringLiteral("Edit3"));
  SpeedButton3 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton3"), QStringLiteral("Записать"));
  GroupBox3 = add<shell::TGroupBox>(QStringLiteral("GroupBox3"), QStringLiteral("Удаление пользователя"));
  ComboBox1 = addTo<shell::TComboBox>(GroupBox3, QStringLiteral("ComboBox1"));
  SpeedButton2 =
      addTo<shell::TSpeedButton>(GroupBox3, QStringLiteral("SpeedButton2"), QStringLiteral("Удалить пользователя"));
  ComboBox4 = add<shell::TComboBox>(QStringLiteral("ComboBox4"));
  ComboBox5 = add<shell::TComboBox>(QStringLiteral("ComboBox5"));
  Label10 = add<shell::TLabel>(QStringLiteral("Label10"), QStringLiteral("Пользователи  данного рабочего места"));

  withHint(Edit1, QStringLiteral("Ввести новый логин"));
  withHint(Edit2, QStringLiteral("Ввести пароль"));
  ComboBox3->setHint(QStringLiteral("Выбор категории пользователя"));
  // No category is preselected: until one is chosen, SpeedButton1Click() passes on the index -1.
  ComboBox3->setCurrentIndex(-1);
  withHint(Edit4, QStringLiteral("Ф.И.О."));
  se_cash1->setRange(kMinCashier, kMaxCashier);
  se_cash1->setValue(kMinCashier);
  se_cash1->setToolTip(QStringLiteral("Номер этого кассира в ККМ (1 - 30)"));
  se_cash2->setRange(kMinCashier, kMaxCashier);
  withHint(Edit3, QStringLiteral("Новый пароль"));
  // Never shown, yet in use: ComboBox2CloseUp() reads the full name and cashier number from these
  // two.
  for (shell::TComboBox* hidden : {ComboBox4, ComboBox5}) {
    hidden->setHint(QStringLiteral("Новые пользователи видны после перезагрузки программы"));
    hidden->hide();
  }
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton3, SpeedButton2})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);

  auto* addLayout = new QVBoxLayout(GroupBox1);
  for (QWidget* widget : std::initializer_list<QWidget*>{Edit1, Edit2, ComboBox3, Edit4, se_cash1, SpeedButton1})
    addLayout->addWidget(widget);
  auto* changeLayout = new QVBoxLayout(GroupBox2);
  for (QWidget* widget : std::initializer_list<QWidget*>{ComboBox2, Label9, Edit6, se_cash2, Edit3, SpeedButton3})
    changeLayout->addWidget(widget);
  auto* deleteLayout = new QVBoxLayout(GroupBox3);
  deleteLayout->addWidget(ComboBox1);
  deleteLayout->addWidget(SpeedButton2);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* widget : std::initializer_list<QWidget*>{Label10, GroupBox1, GroupBox2, GroupBox3})
    layout->addWidget(widget);

  // Passwords are typed unseen.
  Edit2->setEchoMode(QLineEdit::Password);
  Edit3->setEchoMode(QLineEdit::Password);
  // The filter is only worth something when nothing can bypass it.
  Edit2->setContextMenuPolicy(Qt::NoContextMenu);
  // Dropped text and input method text reach a line edit without a key press, the only event the
  // filter examines.
  Edit2->setAcceptDrops(false);
  Edit2->setAttribute(Qt::WA_InputMethodEnabled, false);
  Edit2->installEventFilter(this);
  connect(SpeedButton1, &QAbstractButton::clicked, this, &Tf_users::SpeedButton1Click);
  connect(SpeedButton3, &QAbstractButton::clicked, this, &Tf_users::SpeedButton3Click);
  connect(SpeedButton2, &QAbstractButton::clicked, this, &Tf_users::SpeedButton2Click);
  // activated also comes when the same user is picked again, where currentIndexChanged stays
  // silent. Such a pick puts the listed name and cashier number back over unsaved edits but keeps
  // the typed password.
  connect(ComboBox2, &QComboBox::activated, this, &Tf_users::ComboBox2CloseUp);
  // Whatever changes the shown user (a choice, the keys, a reload) shows that
  // user's fields and drops a typed password: it was meant for another one.
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] {
    Edit3->clear();
    ComboBox2CloseUp();
  });

  created();
}

// The message does not depend on the outcome, so a success may carry one too. A reload replaces
// users_, so a pointer from chosen() must not be used after this call; the handlers use theirs
// while building the argument, before report() begins.
void Tf_users::report(const UsersFileChange& change) {
  if (!change.message.isEmpty()) say(change.message);
  if (change.ok) LoadUsers();
}

void Tf_users::LoadUsers() {
  const UsersFileRead read = UsersFile().read();
  users_ = read.users;
  const UserLists lists = userLists(users_, services_.messages);
  // Taken before the lists are refilled, since the refill replaces the entry it is read from.
  const QString shown = ComboBox2->currentText();
  // The parallel lists first: the change group is filled from them as soon
  // as ComboBox2 changes. The user shown before stays shown.
  ComboBox4->setItems(lists.fullNames);
  ComboBox5->setItems(lists.cashierNumbers);
  ComboBox1->setItems(lists.entries);
  ComboBox2->setItems(lists.entries);
  // Found by text, not by index, because an add or a delete can shift positions. An entry that is
  // gone gives -1, and the selection stays as the refill left it.
  if (const int kept = ComboBox2->findText(shown); kept >= 0) ComboBox2->setCurrentIndex(kept);
  // Cleared here as well, because a reload that leaves the index unchanged does not trigger the
  // handler that clears it.
  Edit3->clear();
  // The session's cashier stays: it belongs to whoever logged in.

  // Bad lines are named once, not again at every command.
  if (!read.problems.isEmpty() && read.problems != shownProblems_) say(read.problems.join(u'\n'));
  // Stored even when empty: if the bad lines are mended and the same ones return later, they are
  // reported again.
  shownProblems_ = read.problems;
}

// Works only for ComboBox1 and ComboBox2, whose entries follow the order of users_. The pointer
// leads into users_ and lasts until the next LoadUsers(); with nothing selected the index is -1
// and the result is null.
const UserRecord* Tf_users::chosen(const shell::TComboBox* list) const {
  const int index = list->currentIndex();
  if (index < 0 || index >= static_cast<int>(users_.size())) return nullptr;
  return &users_[static_cast<size_t>(index)];
}

void Tf_users::SpeedButton1Click() {
  // Nothing is checked here: the fields go to add() as typed, and its result decides whether they
  // are cleared.
  const NewUser user{Edit1->text(), Edit2->text(), ComboBox3->currentIndex(), Edit4->text(),
                     QString::number(se_cash1->value())};
  const UsersFileChange change = UsersFile().add(user, services_.messages);
  report(change);
  if (!change.ok) return;
  // Written: the fields are free for the next user (a refused add keeps them, to be mended).
  for (shell::TEdit* field : {Edit1, Edit2, Edit4}) field->clear();
  ComboBox3->setCurrentIndex(-1);
  se_cash1->setValue(kMinCashier);
  Edit1->setFocus();
}

void Tf_users::SpeedButton2Click() {
  const UserRecord* user = chosen(ComboBox1);
  // The last user cannot be deleted here: with one entry the count is below 2 and the message
  // appears, with two the removal goes ahead.
  if (ComboBox1->currentText().trimmed().isEmpty() || ComboBox1->count() < 2 || !user) {
    say(services_.messages.mess(kUsersPage, 4));
    return;
  }
  report(UsersFile().remove(*user, services_.messages));
}

void Tf_users::SpeedButton3Click() {
  const UserRecord* user = chosen(ComboBox2);
  if (ComboBox2->currentText().trimmed().isEmpty() || !user) return;
  // Copied first, since the field is emptied before change() needs the text.
  const QString password = Edit3->text();
  // Saved or refused, the typed password is not left for the next user.
  Edit3->clear();
  report(UsersFile().change(*user, password, Edit6->text(), QString::number(se_cash2->value()), services_.messages));
}

bool Tf_users::Klava(QChar key) {
  const char16_t u = key.unicode();
  // The ranges are spelled out because QChar's own letter and digit tests accept other alphabets:
  // Latin Z passes, Cyrillic Я is refused.
  if (u == u'\r' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) return true;
  say(services_.messages.mess(kUsersPage, 1));
  return false;
}

void Tf_users::ComboBox2CloseUp() {
  if (ComboBox2->currentText().isEmpty()) return;
  // Our own parallel lists: they always match ComboBox2, whatever users were
  // added since the start.
  const int index = ComboBox2->currentIndex();
  // Holds off while the parallel lists are shorter than ComboBox2, so no user is shown with blank
  // fields; LoadUsers() fills them first for this reason.
  if (index < 0 || index >= ComboBox4->count() || index >= ComboBox5->count()) return;
  Edit6->setText(ComboBox4->itemText(index));
  // Text that is not a number becomes 0, and the spin box pulls values into its range: 0 shows as
  // 1, 45 as 30.
  se_cash2->setValue(ComboBox5->itemText(index).trimmed().toInt());
  Label9->setText(ComboBox2->currentText());
}

// Returning true swallows the key press; returning false lets Edit2 handle it as usual.
bool Tf_users::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit2 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter in the password field moves on to the category and opens its list, so it never reaches
    // Klava().
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      ComboBox3->setFocus();
      ComboBox3->showPopup();
      return true;
    }
    // A paste would bring characters past the filter.
    if (key->matches(QKeySequence::Paste)) {
      say(services_.messages.mess(kUsersPage, 1));
      return true;
    }
    if (isEditingKey(*key)) return false;
    // One key press may carry several characters. The first one refused drops the whole press, so
    // the message appears once.
    for (const QChar c : key->text())
      if (!Klava(c)) return true;
    return false;
  }
  return shell::FormBase::eventFilter(watched, event);
}

}  // namespace admin
