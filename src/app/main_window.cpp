#include "app/main_window.h"

#include "sale/ui/podbor2.h"
#include "sale/ui/raschod.h"

#include "admin/ui/info.h"
#include "admin/ui/login.h"
#include "admin/ui/modul.h"
#include "admin/ui/users.h"
#include "app/main_menu.h"
#include "app/window_creation.h"
#include "catalog/goods_list_query.h"
#include "catalog/ui/e_nomenkl.h"
#include "catalog/ui/extgroup.h"
#include "catalog/ui/gallery.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/kontragent.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/proizv.h"
#include "catalog/ui/shkod.h"
#include "catalog/ui/sizshkod.h"
#include "catalog/ui/sklads.h"
#include "fiscal/print_service.h"
#include "shell/main_commands.h"
#include "shell/program_folder.h"
#include "shell/settings_io.h"
#include "shell/shared_routines.h"
#include "shell/ui/dialog_texts.h"
#include "shell/ui/please_wait.h"
#include "shell/ui/search.h"
#include "stock/kept_totals_check.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>
#include <algorithm>

namespace app {

namespace {
// The colour that marks a second copy of the program.
const QColor kSecondCopyColour(185, 209, 234);
}  // namespace

TForm1::TForm1(shell::Db& db, shell::MessageSink messages, QWidget* parent)
    : shell::FormBase(shell::FormEnvironment{false, messages}, parent), services_(db), messages_(std::move(messages)) {
  setWindowTitle(QStringLiteral("Derado7RE"));
  setWindowFlag(Qt::Tool, false);
  services_.checkDatabase = [this](shell::Db& connection) { return checkSchema(connection); };
  services_.mayRun = [this](const QString& handler) { return mayRun(handler); };
  // A log that stops taking lines is told once, after the work at hand: a
  // sale in the middle of its posting is not stopped for it.
  shell::setLogFailureSink([this](const QString& text) { QTimer::singleShot(0, this, [this, text] { say(text); }); });
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(16);
  font.setBold(true);
  setFont(font);

  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Версия (x64)"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("____________"));
  Label5 = add<shell::TLabel>(QStringLiteral("Label5"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Derado7RE"));
  ListDoRaschod = add<QListWidget>(QStringLiteral("ListDoRaschod"));
  ListDoPrichod = add<QListWidget>(QStringLiteral("ListDoPrichod"));
  Button1 = add<shell::TButton>(QStringLiteral("Button1"),
                                QStringLiteral("Служба печати чеков фискального регистратора strich-m"));
  Button2 = add<shell::TButton>(QStringLiteral("Button2"),
                                QStringLiteral("Служба печати чеков фискального регистратора atol"));
  Timer1 = add<QTimer>(QStringLiteral("Timer1"));
  Timer2 = add<QTimer>(QStringLiteral("Timer2"));
  vbs_Timer = add<QTimer>(QStringLiteral("vbs_Timer"));

  QFont small(QStringLiteral("Arial"));
  small.setPixelSize(13);
  Label2->setFont(small);
  Label4->setFont(small);
  Label5->setStyleSheet(QStringLiteral("color: green"));
  Label1->setEnabled(false);
  connectionState_ = new QLabel(this);  // our own: not part of the language file
  connectionState_->setFont(small);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 0, 6, 0);
  layout->addWidget(Label2);
  layout->addWidget(Label4);
  layout->addWidget(Label5);
  layout->addWidget(Label1);
  layout->addWidget(connectionState_, 1);
  // The start lists and the print-service buttons lie out of view; the sale
  // list only holds the focus and carries the hot keys.
  for (QWidget* hidden :
       {static_cast<QWidget*>(ListDoPrichod), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2)})
    hidden->hide();
  ListDoRaschod->setFixedSize(1, 1);
  layout->addWidget(ListDoRaschod);
  ListDoRaschod->installEventFilter(this);
  Label2->installEventFilter(this);
  Label5->installEventFilter(this);

  Timer1->setInterval(6000);
  Timer1->setSingleShot(true);
  Timer2->setInterval(3000);
  Timer2->setSingleShot(true);
  vbs_Timer->setInterval(700);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
  connect(vbs_Timer, &QTimer::timeout, this, &TForm1::vbs_TimerTimer);
  connect(Button1, &QAbstractButton::clicked, this, [this] {
    if (printServiceFirstFamily) printServiceFirstFamily();
  });
  connect(Button2, &QAbstractButton::clicked, this, [this] {
    if (printServiceSecondFamily) printServiceSecondFamily();
  });

  menu_ = &MainMenu::install(*this);
  menu_->setDispatcher([this](const QString& handler) { runHandler(handler); });
  setHandler(QStringLiteral("MenuItem12Click"), [this] { MenuItem12Click(); });
  setHandler(QStringLiteral("MenuItem4Click"), [this] { admin::openManual(admin::desktopOpener(), messages_); });
  setHandler(shell::commands::unlockSystem, [this] {
    menu_->inputs().systemUnlocked = true;
    menu_->refresh();
  });

  windows_.add(this);
  created();
  ListDoRaschod->setFocus();
}

TForm1::~TForm1() {
  shell::setLogFailureSink({});
  // A read under way delivers to no window.
  namesReader_.reset();
  for (shell::FormBase* window : windows_.all())
    if (window != this) delete window;
}

void TForm1::createWindows() {
  app::createWindows(*this);
  wireGoodsCard();
  wireGoodsList();
  wireDevices();
  wireStocktaking();
  if (auto* picker = windows_.get<sale::Tf_podbor2>()) wireSalePicker(picker);
  wireGoodsPickers();
  wirePriceTagsFirm();
}

void TForm1::refreshMenu() {
  noteSettingsLoad(menu_->inputs(), settings());
  menu_->refresh();
}

void TForm1::FormCreate() {
  progDir_ = shell::programFolder();
  Label5->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                  (secondCopy_ ? QStringLiteral(" **duble**") : QString()));
  // A first start gets the default file; a folder that lost its file gets
  // the warning, read before the settings: always the design text.
  const shell::MainIniStart ini = shell::prepareMainIni();
  if (ini.state == shell::MainIniStart::State::Lost) say(mess(1, 24));
  if (!ini.error.isEmpty()) say(ini.error);
  move(5, 5);
  // A bar: the caption, the menu and the row of labels.
  resize(802, 50);
  decimalComma_ = QLocale::system().decimalPoint() != u'.';
  Initial();
  checkKeptTotalsAtStart();
  Label2->setText(mess(1, 23) + u'-' + shell::ReadVersion());
  session().post_caller = 1000;
}

void TForm1::Initial() {
  const shell::InitialReport report = services_.loadSettingsAndConnect(secondCopy_);
  // A damaged file gives one message, however many lines it spoils.
  const QString problems = shell::settingsProblemsMessage(report.problems);
  if (!problems.isEmpty()) say(problems);
  // Not connected: the shell's message, with the client's reason when there is one.
  if (!report.connectionError.isEmpty()) {
    say(mess(1, 33) + QStringLiteral("\n\n") + report.connectionError);
  } else if (!db().isConnected()) {
    say(mess(1, 33));
  }
  connectionState_->setText(db().isConnected() ? QStringLiteral("База данных: ") + db().params().databaseName
                                               : mess(1, 33));

  const shell::MainWindowEffects& effects = report.effects;
  Label5->setText(effects.dateLabel);
  if (effects.secondCopyColour) {
    QPalette marked = palette();
    marked.setColor(QPalette::Window, kSecondCopyColour);
    setPalette(marked);
    setAutoFillBackground(true);
  }
  move(effects.left, effects.top);
  vbs_Timer->setInterval(settings().i_kkm > 0 ? settings().i_kkm : 700);

  if (effects.applyLanguage) {
    applyLanguage(true);
    const QString error = services_.loadMessagesFile();
    if (!error.isEmpty()) say(error);
  }
  services_.rotateLogs();
  refreshMenu();
}

void TForm1::checkKeptTotalsAtStart() {
  if (!db().isConnected()) return;
  // On a connection and thread of their own: the start does not wait for
  // the reads. Kept totals that no longer match their rows are told with
  // the command that mends them; a check that cannot read says nothing.
  keptCheckReader_ = std::make_unique<shell::BackgroundReader>(db().params());
  keptCheckReader_->setCloseWhenIdle(true);
  // The kept totals and their rows from one moment: a sale committed between
  // the two reads is no mismatch.
  keptCheckReader_->setReadsOneMoment(true);
  const QDate today = QDate::currentDate();
  keptCheckReader_->run(
      [today](shell::Db& reader) { return QVariant(stock::keptTotalsProblem(stock::checkKeptTotals(reader, today))); },
      [this](const QVariant& result) {
        const QString problem = result.toString();
        if (problem.isEmpty()) return;
        services_.logs.WriteLog(shell::logTimeStamp(), problem.simplified());
        say(problem);
      });
}

void TForm1::loadGoodsNameLists() {
  if (namesReading_) return;
  if (!db().isConnected()) {
    lsDescr_.clear();
    lsFid_.clear();
    passGoodsNameLists();
    return;
  }
  // A reader of its own for each read: it follows the connection the program
  // has now, and between reads it holds no attachment.
  namesReader_ = std::make_unique<shell::BackgroundReader>(db().params());
  namesReader_->setCloseWhenIdle(true);
  namesReading_ = true;
  namesReader_->run(
      [](shell::Db& reader) {
        catalog::GoodsNameLists lists;
        catalog::readGoodsNameLists(reader, lists);
        return QVariant(QVariantList{lists.fids, lists.names});
      },
      [this](const QVariant& result) {
        namesReading_ = false;
        const QVariantList lists = result.toList();
        lsFid_ = lists.value(0).toStringList();
        lsDescr_ = lists.value(1).toStringList();
        passGoodsNameLists();
      },
      [this](const QString& error) {
        namesReading_ = false;
        if (auto* search = windows_.get<shell::Tf_search>()) search->goodsNamesFailed(error);
      });
}

void TForm1::passGoodsNameLists() {
  auto* search = windows_.get<shell::Tf_search>();
  if (!search) return;
  shell::GoodsNames names;
  names.ls_descr = lsDescr_;
  names.ls_fid = lsFid_;
  search->setGoodsNames(std::move(names));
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

void TForm1::setHandler(const QString& handler, std::function<void()> command) {
  handlers_.insert(handler, std::move(command));
}

bool TForm1::mayRun(const QString& handler) {
  const MenuEntry* door = doorOf(handler);
  if (!door || !menu_) return true;
  // The item as the log-in's rights table left it, and its group: the table
  // closes whole groups too (an accountant's "Операции" and "Журналы"). The
  // backup and the cash desk stand on their own item, so a seller whose
  // "Сервис" and "Отчеты" are closed keeps them. Before the log-in the
  // groups are closed by design, not by the rights; the items decide alone.
  const MenuState& state = menu_->state();
  const MenuItemState& item = state.at(door->name);
  const bool groupOpen = door->isGroup() || door->ownDoor || !menu_->inputs().loggedIn || state.at(door->group).enabled;
  if (item.enabled && item.visible && groupOpen) return true;
  // A door the menu shows closed is told; one it hides is not there at all.
  if (item.visible && (door->isGroup() || state.at(door->group).visible))
    say(QStringLiteral("Нет доступа к команде «%1».").arg(door->caption.trimmed()));
  return false;
}

void TForm1::runHandler(const QString& handler) {
  if (!mayRun(handler)) return;
  const auto found = handlers_.constFind(handler);
  if (found != handlers_.constEnd() && *found) (*found)();
}

bool TForm1::backupReminderHost() const { return services_.settings.HostName.trimmed() == QStringLiteral("localhost"); }

void TForm1::MenuItem12Click() {
  if (stopScannerReading) stopScannerReading();
  services_.logs.deletelog();
  const int rights = services_.session.rights;
  if (rights >= 5 && rights <= 10 && backupReminderHost()) say(mess(1, 43));
  // The windows go without their close handlers: nothing is asked again.
  exiting_ = true;
  QCoreApplication::exit(0);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!exiting_) {
    if (stopScannerReading && !stopScannerReading()) say(mess(1, 34));
    if (backupReminderHost()) say(mess(1, 43));
  }
  event->accept();
  // The program ends with its main window, whatever else is open.
  QCoreApplication::exit(0);
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  // A key that reaches the window itself goes back to the start list.
  ListDoRaschod->setFocus();
  FormBase::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListDoRaschod && event->type() == QEvent::KeyPress) {
    ListDoRaschodKeyDown(static_cast<QKeyEvent*>(event));
    return true;
  }
  if (watched == Label2 && event->type() == QEvent::MouseButtonDblClick) Label2DblClick();
  if (watched == Label5 && event->type() == QEvent::MouseButtonPress) Label5Click();
  return FormBase::eventFilter(watched, event);
}

void TForm1::ListDoRaschodKeyDown(QKeyEvent* event) {
  const int key = event->key();
  const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  if (!session().loggedIn()) {
    if (key == Qt::Key_Asterisk && keypad) runHandler(shell::commands::openLogInFromStartList);
    return;
  }
  if (key == Qt::Key_Asterisk && keypad) {
    runHandler(shell::commands::newSale);
  } else if (key == Qt::Key_PageDown) {
    if (settings().ya_db_change) runHandler(shell::commands::changeDatabase);
  } else if (key == Qt::Key_F10) {
    MenuItem12Click();
  } else {
    // A key runs its command only where the menu would (runHandler asks the
    // rights). A Ctrl row first; a plain key works with Ctrl held as well.
    const auto& keys = startListKeys();
    auto row =
        std::find_if(keys.begin(), keys.end(), [&](const StartListKey& k) { return k.ctrl && ctrl && k.key == key; });
    if (row == keys.end())
      row = std::find_if(keys.begin(), keys.end(), [&](const StartListKey& k) { return !k.ctrl && k.key == key; });
    if (row != keys.end()) runHandler(row->handler);
  }
}

const std::vector<StartListKey>& startListKeys() {
  static const std::vector<StartListKey> keys = {
      {Qt::Key_F1, false, QStringLiteral("MenuItem4Click")},
      {Qt::Key_F2, false, shell::commands::newSale},
      {Qt::Key_F3, false, QStringLiteral("m_oper_pClick")},
      {Qt::Key_F4, false, QStringLiteral("MenuItem31Click")},
      {Qt::Key_F5, false, QStringLiteral("m_operuslClick")},
      {Qt::Key_F9, false, QStringLiteral("m_vipClick")},
      {Qt::Key_Home, false, QStringLiteral("m_backupClick")},
      {Qt::Key_Insert, false, QStringLiteral("m_kassaClick")},
      {Qt::Key_PageUp, false, QStringLiteral("btn_getftpfileClick")},
      {Qt::Key_End, false, QStringLiteral("btn_getmyftpfileClick")},
      {Qt::Key_Z, true, shell::commands::newSale},
      {Qt::Key_J, true, shell::commands::salesJournal},
      {Qt::Key_O, true, QStringLiteral("m_otch_ostClick")},
  };
  return keys;
}

void TForm1::Label2DblClick() { runHandler(shell::commands::unlockSystem); }

void TForm1::Label5Click() {
  Label5->setText(settings().demo ? QStringLiteral("DEMO!!")
                                  : QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

void TForm1::Timer1Timer() {
  runHandler(shell::commands::hidePleaseWait);
  Timer1->stop();
  FormBase* trimming = windows_.find(QStringLiteral("Tf_srez_bd"));
  if (!(trimming && trimming->isVisible())) say(mess(1, 22));
}

void TForm1::Timer2Timer() {
  Timer2->stop();
  // A seller quick enough to scan within the three seconds keeps the lines
  // of the next customer: the sale that holds them is not reset again.
  if (auto* sale = windows_.get<sale::Tf_raschod>(); sale && !sale->document().isEmpty()) return;
  show();
  raise();
  activateWindow();
  runHandler(shell::commands::newSale);
  QCoreApplication::processEvents();
}

void TForm1::vbs_TimerTimer() {
  // A posting holds the shared transaction (also while its message waits):
  // the queued sale waits for a later tick.
  if (!fiscal::printServiceMayRun(db())) return;
  if (settings().fr_type == 0)
    Button1->click();
  else if (settings().fr_type == 1)
    Button2->click();
}

void TForm1::closeWindowsOverReplacedDatabase() {
  for (shell::FormBase* form : windows_.all())
    if (form && form != this && form->isVisible()) form->close();
}

void TForm1::say(const QString& text) {
  if (messages_) {
    messages_(text);
    return;
  }
  // The program's one box: a step done informs, the rest warns.
  shell::makeMessageBox(this, text)->exec();
}

}  // namespace app
