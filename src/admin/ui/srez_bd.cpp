/*
 * Lets the user trim the database at a chosen date and shows how far the work has got.
 * SpeedButton3Click() checks the date, asks twice, makes a backup and hands trimDatabase() to a
 * worker thread with a copy of its inputs. WindowListener queues the worker's step and row reports
 * back to the window, where they end in showStep() and showRows(). cutDone() takes the result,
 * logs it and, after a successful cut, runs the second backup and the restore. running_ and the
 * two disabled controls lock the window from the first backup until endRun().
 */
#include "admin/ui/srez_bd.h"

#include "inventory/stocktaking_list.h"
#include "shell/background_reader.h"
#include "shell/logs.h"
#include "shell/program_folder.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cstdlib>

namespace admin {

namespace {

// Fills in only the callbacks the caller left empty, so a test may replace one question and keep
// the real boxes for the rest. The lambdas hold `parent` as a plain pointer and must not be called
// after it is gone.
SrezDialogs withDefaults(SrezDialogs dialogs, QWidget* parent) {
  if (!dialogs.askYesNo) dialogs.askYesNo = shell::yesNoBox(parent);
  if (!dialogs.askOkCancel)
    dialogs.askOkCancel = [parent](const QString& caption, const QString& text) {
      // Cancel is the default button, so a stray Enter declines the backup and with it the whole
      // cut.
      return QMessageBox::question(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) ==
             QMessageBox::Ok;
    };
  if (!dialogs.inform)
    dialogs.inform = [parent](const QString& text) { QMessageBox::information(parent, QString(), text); };
  return dialogs;
}

// Hands the cut's reports from the worker thread to the window's.
class WindowListener : public TrimListener {
 public:
  // `window` is both the target of the queued calls and the object whose thread runs the two
  // callbacks; the callbacks themselves may therefore touch widgets.
  WindowListener(QObject* window, std::function<void(const QString&)> step, std::function<void(qint64, qint64)> rows)
      : window_(window), step_(std::move(step)), rows_(std::move(rows)) {}
  void step(TrimStep s) override {
    // Called on the worker thread, where widgets must not be touched. The text and a copy of the
    // callback travel in the queued call, and Qt drops calls still pending for a window that has
    // been destroyed.
    QMetaObject::invokeMethod(
        window_, [show = step_, text = trimStepText(s)] { show(text); }, Qt::QueuedConnection);
  }
  void rows(qint64 done, qint64 total) override {
    QMetaObject::invokeMethod(
        window_, [show = rows_, done, total] { show(done, total); }, Qt::QueuedConnection);
  }

 private:
  QPointer<QObject> window_;
  std::function<void(const QString&)> step_;
  std::function<void(qint64, qint64)> rows_;
};

}  // namespace

// The default boxes get this window as their parent, not the constructor's `parent`.
Tf_srez_bd::Tf_srez_bd(const shell::FormEnvironment& environment, shell::ShellServices& services, SrezDialogs dialogs,
                       QWidget* parent)
    : FormBase(environment, parent), services_(services), dialogs_(withDefaults(std::move(dialogs), this)) {
  setWindowTitle(QStringLiteral("Инвентаризация со срезом остатков  базы данных"));
  setWindowFlag(Qt::Tool);
  resize(560, 300);

  Label11 = add<shell::TLabel>("Label11", QStringLiteral("Дата среза (включительно!!)"));
  DateEdit1 = add<shell::TDateEdit>("DateEdit1");
  Button1 = add<shell::TButton>("Button1", QStringLiteral("Выполнить срез БД"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Закрыть"));
  Label12 = add<shell::TLabel>("Label12", QStringLiteral("Склад в карточке товара выбран? Копия базы  создана?!!"));
  Label13 = add<shell::TLabel>("Label13", QStringLiteral("ВНИМАНИЕ!! Остатки будут сформированы в соответствии с, "
                                                         "указанным в карточке товара, складом."));
  Label14 = add<shell::TLabel>("Label14", QStringLiteral("Итоговая сумма остатка в деньгах после среза может "
                                                         "отличаться от предыдущей в следствие округления при "
                                                         "перерасчете."));
  for (QLabel* label : {Label12, Label13, Label14}) label->setWordWrap(true);
  Label13->setStyleSheet(QStringLiteral("color: #b00000"));
  stepLabel_ = new QLabel(this);
  stepLabel_->setWordWrap(true);
  progress_ = new QProgressBar(this);
  // The range is 0 to 1 and not 0 to 0, which Qt draws as a moving busy bar.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  // Shows the row count itself instead of the default percentage.
  progress_->setFormat(QStringLiteral("%v"));

  auto* grid = new QGridLayout;
  grid->addWidget(Label11, 0, 0);
  grid->addWidget(DateEdit1, 0, 1);
  grid->addWidget(Button1, 0, 2);
  grid->addWidget(SpeedButton7, 0, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(Label12);
  layout->addWidget(Label13);
  layout->addWidget(Label14);
  layout->addStretch();
  layout->addWidget(stepLabel_);
  layout->addWidget(progress_);

  connect(Button1, &QPushButton::clicked, this, &Tf_srez_bd::SpeedButton3Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &Tf_srez_bd::SpeedButton7Click);
  connect(DateEdit1, &QLineEdit::editingFinished, this, &Tf_srez_bd::DateEdit1Exit);
  created();
}

// Defined here because the header only forward-declares BackgroundReader, and unique_ptr needs the
// complete type to delete it.
Tf_srez_bd::~Tf_srez_bd() = default;

void Tf_srez_bd::openAt(const QPoint& topLeft) {
  // The cut replaces the stocktakings: none stays in progress in its window.
  stock::clearDocumentInProgress(services_.session);
  // A date left from an earlier opening is overwritten. A run under way is not affected, since it
  // works on its own copy of the date.
  DateEdit1->setDate(QDate::currentDate());
  move(topLeft);
  show();
  raise();
  activateWindow();
}

// The distance counts both ways: 9 days back or ahead brings the notice, 10 days does not.
// Refusing a future date is left to SpeedButton3Click().
void Tf_srez_bd::DateEdit1Exit() {
  const QDate date = DateEdit1->date();
  if (date.isValid() && std::abs(date.daysTo(QDate::currentDate())) < 10) dialogs_.inform(mess(35, 15));
}

QString Tf_srez_bd::stepText() const { return stepLabel_->text(); }
int Tf_srez_bd::progressValue() const { return progress_->value(); }
int Tf_srez_bd::progressMaximum() const { return progress_->maximum(); }

// Each new step empties the bar, so the rows of the step before are not taken for progress of this
// one.
void Tf_srez_bd::showStep(const QString& text) {
  stepLabel_->setText(text);
  progress_->setRange(0, 1);
  progress_->setValue(0);
}

void Tf_srez_bd::showRows(qint64 done, qint64 total) {
  // The bar counts rows; a count past int's range is shown in thousands.
  const int scale = std::max<qint64>(done, total) > 2000000000 ? 1000 : 1;
  // The maximum follows `done` when it overtakes `total`, and is at least 1 before scaling, so 0
  // of 0 rows gives an empty bar. With 1500000000 of 3000000000 rows the scale is 1000, the
  // maximum 3000000 and the value 1500000.
  progress_->setRange(0, static_cast<int>(std::max<qint64>(std::max<qint64>(total, done), 1) / scale));
  progress_->setValue(static_cast<int>(done / scale));
}

// Read anew for each of the two backups, so each uses the settings as they stand at that moment.
BackupSettings Tf_srez_bd::backupSettings() const {
  const shell::Settings& s = services_.settings;
  return {shell::dialogStartFolder(s.ArchFolder), s.gbak, s.ya_db_change};
}

void Tf_srez_bd::SpeedButton3Click() {
  if (running_) return;
  // Both dates are taken once, before the questions, so the check and the cut agree even if
  // midnight passes while a box is open. Today itself is allowed as the cut date.
  const QDate cut = DateEdit1->date();
  const QDate today = QDate::currentDate();
  if (!cut.isValid()) {
    dialogs_.inform(QStringLiteral("Введите дату среза как ДД.ММ.ГГГГ."));
    return;
  }
  if (cut > today) {
    dialogs_.inform(QStringLiteral("Дата среза %1 позже сегодняшней: срез невозможен.")
                        .arg(cut.toString(QStringLiteral("dd.MM.yyyy"))));
    return;
  }
  if (!dialogs_.askYesNo(mess(35, 10), mess(35, 9))) return;
  // Nothing is cut without a fresh backup: a cancelled or failed one ends the run.
  if (!dialogs_.askOkCancel(mess(1, 3), mess(1, 2))) {
    dialogs_.inform(QStringLiteral("Резервная копия не создана: срез БД не выполнен."));
    return;
  }
  // From here the run has to end through endRun(), which unlocks the window and emits finished().
  // The refusals above return without that signal.
  running_ = true;
  Button1->setEnabled(false);
  DateEdit1->setEnabled(false);
  showStep(mess(1, 2));
  BackupListener quiet;
  const BackupOutcome backup = backupBeforeTrimming(services_.db(), backupSettings(), quiet);
  if (!backup.ok) {
    dialogs_.inform(backup.message);
    endRun();
    return;
  }
  services_.logs.WriteLog(shell::logTimeStamp(), QStringLiteral("Срез БД: резервная копия ") + backup.backupFile);

  // The inputs are gathered by value on this thread, so the job itself has no need to reach into
  // services_.
  TrimInput input = trimInputTexts(services_.messages);
  input.cut = cut;
  input.today = today;
  input.runTime = QTime::currentTime();
  input.firm = services_.settings.firm;
  input.user = services_.session.user_name;
  showStep(mess(35, 17) + QStringLiteral(" ") + cut.toString(QStringLiteral("dd.MM.yyyy")));

  // The cut commits on its own connection; the main one must see it after.
  if (services_.db().inTransaction()) services_.db().commit();
  // Each run gets a new reader with the main connection's parameters; assigning it destroys the
  // reader of the previous run.
  worker_ = std::make_unique<shell::BackgroundReader>(services_.db().params());
  worker_->setCloseWhenIdle(true);
  auto listener = std::make_shared<WindowListener>(
      this, [this](const QString& text) { showStep(text); },
      [this](qint64 done, qint64 total) { showRows(done, total); });
  // The job and its completion callback share this object: the job fills it, the callback reads it
  // afterwards. That is why the job returns an empty QVariant.
  auto result = std::make_shared<TrimOutcome>();
  worker_->run(
      [input, listener, result](shell::Db& db) {
        *result = trimDatabase(db, input, listener.get());
        return QVariant();
      },
      [this, result](const QVariant&) { cutDone(*result); },
      [this](const QString& error) {
        // A reader error is wrapped in an outcome and also goes through cutDone(), so the window
        // is unlocked on this path too.
        TrimOutcome failed;
        failed.message = mess(35, 3) + QStringLiteral("\n") + error;
        cutDone(failed);
      });
}

// The counts are logged before the result is checked, so a failed cut leaves whatever counts it
// returned in the log.
void Tf_srez_bd::cutDone(const TrimOutcome& outcome) {
  outcome_ = outcome;
  const QString stamp = shell::logTimeStamp();
  for (const QString& line : outcome.counts) services_.logs.WriteLog(stamp, QStringLiteral("Срез БД: ") + line);
  if (!outcome.ok()) {
    services_.logs.WriteLog(stamp, QStringLiteral("Срез БД не выполнен: ") + outcome.message);
    showStep(outcome.message);
    dialogs_.inform(outcome.message);
    endRun();
    return;
  }
  showStep(mess(35, 11) + QStringLiteral("\n") + mess(35, 2));
  showStep(mess(35, 12));
  dialogs_.inform(mess(1, 5));
  SchemaUpgradeOptions options;
  options.backupFolder = shell::programFolder() + QStringLiteral("backup");
  options.log = &services_.logs;
  // By now the cut has succeeded. A failure here is logged and shown, but lastOutcome() still
  // holds the outcome of the cut.
  const BackupOutcome after = backupAndRestoreTrimmed(services_.db(), backupSettings(), options);
  if (!after.ok) {
    services_.logs.WriteLog(stamp, QStringLiteral("Срез БД: сохранение после среза не выполнено: ") + after.message);
    dialogs_.inform(after.message);
  } else {
    showStep(mess(35, 14));
    dialogs_.inform(mess(35, 14));
  }
  endRun();
}

// The state is reset before the signal goes out, so a slot on finished() sees isRunning() as false
// and may start another run.
void Tf_srez_bd::endRun() {
  running_ = false;
  Button1->setEnabled(true);
  DateEdit1->setEnabled(true);
  emit finished();
}

}  // namespace admin
