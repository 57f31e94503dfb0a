/*
 * Runs the cash-desk shift window: it counts a date's cash rows, shows the figures in memos,
 * closes the shift and lists the sums of a period. openFromMenu comes first, since it sets the
 * rights and dates that the later handlers read. A Z goes from SpeedButton2Click, which calls the
 * register and counts the figures, to recordZ, which marks the rows closed in the database. If
 * that mark fails, the Z stays in unrecorded_ and the next Z for the same date finishes it. Memo2
 * then serves as the source of both the Z file and the Z print. The period list is held in
 * period_, from which the grids, the print and the HTML export are made.
 */
#include "fiscal/ui/kassa_o.h"

#include "fiscal/desk_identity.h"
#include "fiscal/shift_opening.h"
#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "reports/ui/template_print.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace fiscal {

namespace {

// Page number given to messages.mess; the second argument picks the text. Here 7 and 8 are the Z
// question and its caption, 9 the line added once the Z is recorded, 11 the text for a file that
// already exists.
constexpr int kCashPage = 7;
// Message page of the HTML export: 12 goes before the saved path, 13 and 14 are the text and
// caption of the upload question.
constexpr int kExportPage = 16;
constexpr char16_t kFormFeed = u'\f';

// The parts are joined without a separator, so programFolder() has to end with one.
QString formPath(const QString& name) { return shell::programFolder() + QStringLiteral("forms/") + name; }

}  // namespace

Tf_kassa_o::Tf_kassa_o(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : shell::FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Касса"));
  setWindowFlag(Qt::Tool);

  GroupBox1 = add<shell::TGroupBox>(QStringLiteral("GroupBox1"), QStringLiteral("Смена"));
  DateEdit1 = addTo<QDateEdit>(GroupBox1, QStringLiteral("DateEdit1"));
  SpeedButton1 =
      addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton1"), QStringLiteral("Х-отчет (без гашения)"));
  SpeedButton2 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton2"),
                                            QStringLiteral("Z-отчет ( закрытие смены кассы)"));
  SpeedButton3 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton3"), QStringLiteral("В файл"));
  SpeedButton9 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton9"), QStringLiteral("Печать"));
  SpeedButton11 = addTo<shell::TSpeedButton>(GroupBox1, QStringLiteral("SpeedButton11"),
                                             QStringLiteral("Открыть фискальную смену (ФР)"));
  CheckBox1 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox1"),
                                      QStringLiteral("продажи/возвраты по основному покупателю"));
  CheckBox3 = addTo<shell::TCheckBox>(GroupBox1, QStringLiteral("CheckBox3"), QStringLiteral("без печати"));
  Memo1 = addTo<QPlainTextEdit>(GroupBox1, QStringLiteral("Memo1"));
  Memo2 = addTo<QPlainTextEdit>(GroupBox1, QStringLiteral("Memo2"));
  Memo3 = addTo<QPlainTextEdit>(GroupBox1, QStringLiteral("Memo3"));
  Label1 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label1"),
                                QStringLiteral("ВНИМАНИЕ!! Не забудьте приложить к отчету по кассе чеки оплаты "
                                               "карточками на терминале"));
  Label2 = addTo<shell::TLabel>(GroupBox1, QStringLiteral("Label2"), QStringLiteral("Сумма скидок за дату"));
  Edit1 = addTo<shell::TEdit>(GroupBox1, QStringLiteral("Edit1"));
  GroupBox2 = add<shell::TGroupBox>(QStringLiteral("GroupBox2"), QStringLiteral("Обороты за период"));
  RadioGroup1 = addTo<shell::TRadioGroup>(GroupBox2, QStringLiteral("RadioGroup1"), QString(),
                                          QStringList{QStringLiteral("Приход"), QStringLiteral("Расход")});
  Label3 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label3"), QStringLiteral("с"));
  DateEdit2 = addTo<QDateEdit>(GroupBox2, QStringLiteral("DateEdit2"));
  Label4 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label4"), QStringLiteral("по"));
  DateEdit3 = addTo<QDateEdit>(GroupBox2, QStringLiteral("DateEdit3"));
  CheckBox2 = addTo<shell::TCheckBox>(GroupBox2, QStringLiteral("CheckBox2"), QStringLiteral("по кассиру"));
  ComboBox1 = addTo<shell::TComboBox>(GroupBox2, QStringLiteral("ComboBox1"));
  SpeedButton6 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton6"), QStringLiteral("Выбрать"));
  SpeedButton4 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton4"), QStringLiteral("Печать"));
  SpeedButton8 = addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton8"), QStringLiteral("Редактор"));
  SpeedButton5 =
      addTo<shell::TSpeedButton>(GroupBox2, QStringLiteral("SpeedButton5"), QStringLiteral("Редактор шаблона"));
  DBGrid1 = addTo<shell::TDBGrid>(GroupBox2, QStringLiteral("DBGrid1"),
                                  QStringList{QStringLiteral("Date"), QStringLiteral("SUM")});
  DBGrid2 =
      addTo<shell::TDBGrid>(GroupBox2, QStringLiteral("DBGrid2"),
                            QStringList{QStringLiteral("Дата"), QStringLiteral("Оператор"), QStringLiteral("Сумма")});
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Сохранить как Web-страницу"));
  Label5 = addTo<shell::TLabel>(GroupBox2, QStringLiteral("Label5"), QStringLiteral("Сумма скидок за период"));
  Edit2 = addTo<shell::TEdit>(GroupBox2, QStringLiteral("Edit2"));
  SpeedButton7 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton7"), QStringLiteral("Закрыть"));
  SaveDialog1 = add<shell::TSaveDialog>(QStringLiteral("SaveDialog1"), QStringLiteral("Текстовые файлы|*.txt"));
  SaveDialog2 =
      add<shell::TSaveDialog>(QStringLiteral("SaveDialog2"), QStringLiteral("Web-страницы|*.htm,*.html|Все файлы|*"));

  // The display format reaches paper too: frReport1GetValue answers date1 and date2 with the text
  // of DateEdit2 and DateEdit3, so changing it here changes the printed reports.
  for (QDateEdit* edit : {DateEdit1, DateEdit2, DateEdit3}) {
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  }
  // Memo2's text is what SpeedButton3Click writes and SpeedButton9Click prints, so the operator
  // must not be able to type into it.
  for (QPlainTextEdit* edit : {Memo1, Memo2, Memo3}) edit->setReadOnly(true);
  Memo3->hide();
  SpeedButton1->setHint(QStringLiteral("Отчет по кассе Derado7RE и ККМ"));
  SpeedButton2->setHint(QStringLiteral("Закрытие кассы Derado7RE и кассы ККМ"));
  SpeedButton3->setHint(QStringLiteral("Сохранение Z-отчет кассы Derado7RE в файл"));
  CheckBox3->setHint(QStringLiteral("Показать в окне без печати отчета ККМ"));
  // Checked from the start, so an X report stays on the screen until the operator clears the box;
  // SpeedButton1Click calls the register only when it is clear.
  CheckBox3->setChecked(true);
  // File and print stay off until recordZ has marked a Z in the database and turns both on.
  SpeedButton3->setEnabled(false);
  SpeedButton9->setEnabled(false);
  SpeedButton5->hide();
  RadioGroup1->setItemIndex(0);
  Edit1->setReadOnly(true);
  Edit2->setReadOnly(true);
  for (shell::TDBGrid* grid : {DBGrid1, DBGrid2}) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
  }
  // With this policy the grid builds its context menu from its own actions, so adding MenuItem1 is
  // enough and no menu handler is needed.
  DBGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
  DBGrid2->addAction(MenuItem1);
  for (shell::TSpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton9, SpeedButton11,
                                      SpeedButton6, SpeedButton4, SpeedButton8, SpeedButton7})
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SaveDialog1->setTitle(QStringLiteral("Сохранить Z-отчет"));

  auto* shift = new QGridLayout(GroupBox1);
  shift->addWidget(DateEdit1, 0, 0);
  shift->addWidget(SpeedButton1, 0, 1);
  shift->addWidget(SpeedButton2, 0, 2);
  shift->addWidget(CheckBox1, 1, 0, 1, 2);
  shift->addWidget(CheckBox3, 1, 2);
  shift->addWidget(Memo1, 2, 0, 1, 2);
  shift->addWidget(Memo2, 2, 2, 1, 2);
  shift->addWidget(SpeedButton11, 0, 3);
  shift->addWidget(SpeedButton3, 3, 2);
  shift->addWidget(SpeedButton9, 3, 3);
  shift->addWidget(Label2, 3, 0);
  shift->addWidget(Edit1, 3, 1);
  shift->addWidget(Label1, 4, 0, 1, 4);
  shift->addWidget(Memo3, 5, 0, 1, 4);
  auto* period = new QGridLayout(GroupBox2);
  period->addWidget(RadioGroup1, 0, 0, 2, 1);
  period->addWidget(Label3, 0, 1);
  period->addWidget(DateEdit2, 0, 2);
  period->addWidget(Label4, 0, 3);
  period->addWidget(DateEdit3, 0, 4);
  period->addWidget(CheckBox2, 1, 1, 1, 2);
  period->addWidget(ComboBox1, 1, 3, 1, 2);
  period->addWidget(SpeedButton6, 0, 5);
  period->addWidget(SpeedButton4, 1, 5);
  period->addWidget(SpeedButton8, 2, 5);
  period->addWidget(SpeedButton5, 3, 5);
  period->addWidget(DBGrid1, 2, 0, 2, 2);
  period->addWidget(DBGrid2, 2, 2, 2, 3);
  period->addWidget(Label5, 4, 0, 1, 2);
  period->addWidget(Edit2, 4, 2, 1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(GroupBox2);
  layout->addWidget(SpeedButton7, 0, Qt::AlignRight);

  connect(SpeedButton1, &QAbstractButton::clicked, this, &Tf_kassa_o::SpeedButton1Click);
  connect(SpeedButton2, &QAbstractButton::clicked, this, &Tf_kassa_o::SpeedButton2Click);
  connect(SpeedButton3, &QAbstractButton::clicked, this, &Tf_kassa_o::SpeedButton3Click);
  connect(SpeedButton9, &QAbstractButton::clicked, this, &Tf_kassa_o::SpeedButton9Click);
  connect(SpeedButton11, &QAbstractButton::clicked, this, &Tf_kassa_o::SpeedButton11Click);
  connect(SpeedButton6, &QAbstractButton::clicked, this, &Tf_kassa_o::SpeedButton6Click);
  connect(SpeedButton4, &QAbstractButton::clicked, this, &Tf_kassa_o::SpeedButton4Click);
  connect(SpeedButton8, &QAbstractButton::clicked, this, &Tf_kassa_o::SpeedButton8Click);
  connect(SpeedButton7, &QAbstractButton::clicked, this, &Tf_kassa_o::SpeedButton7Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_kassa_o::MenuItem1Click);

  // These defaults open real dialogs; the handlers go through the dialogs members, so replacing a
  // member after construction replaces the screen it opens.
  dialogs.ask = shell::yesNoBox(this);
  // Built by hand rather than with yesNoBox because the default button has to be No: pressing
  // Enter without reading then declines.
  dialogs.askDefaultNo = [this](const QString& caption, const QString& text) {
    const std::unique_ptr<QMessageBox> box = shell::makeQuestionBox(this, caption, text);
    box->setDefaultButton(QMessageBox::No);
    box->exec();
    return shell::answerOf(*box) == shell::Answer::Yes;
  };
  dialogs.chooseFile = shell::chosenFile;
  dialogs.preview = [this](const reports::PreparedReport& report) { reports::showPreview(report, this); };
  // The editor calls prepareText with the template text it holds, and prepareCashReport uses that
  // text in place of the file's. The preview therefore shows the current edits over the rows now
  // in period_.
  dialogs.design = [this](const QString& templatePath, QString* error) {
    auto prepareText = [this](const QString& text, reports::PreparedReport* prepared, QString* failure) {
      return prepareCashReport(QStringLiteral("cash_otchet_all.lrf"), true, prepared, failure, &text);
    };
    return reports::openTemplateEditor(editor_, this->environment(), templatePath, prepareText, error);
  };

  created();
}

// The editor's prepareText callback captures this window, so the editor must not outlive it.
// QPointer turns null if the editor has already been destroyed, and deleting null does nothing.
Tf_kassa_o::~Tf_kassa_o() { delete editor_.data(); }

QDateTime Tf_kassa_o::now() const { return clock ? clock() : QDateTime::currentDateTime(); }

// Without a dialog set, the answer counts as no, so nothing that needs consent goes ahead.
bool Tf_kassa_o::ask(const QString& caption, const QString& text) { return dialogs.ask && dialogs.ask(caption, text); }

// Has to run before the window is used: rights_ starts at 0, which SpeedButton6Click refuses. It
// leaves unrecorded_ alone, so a Z whose mark failed can still be finished after the window is
// opened again.
void Tf_kassa_o::openFromMenu(int rights, const QPoint& mainWindowPos, const QStringList& users) {
  rights_ = rights;
  Memo1->clear();
  Memo2->clear();
  Memo3->clear();
  // Rights of 4 and up may close the shift; below that the setting zot grants it. Rights 3 with
  // zot set may close, rights 3 without it may not.
  const bool mayClose = rights >= 4 || services_.settings.zot;
  // The window outlives a log-in: a manager after a seller gets the Z report back.
  SpeedButton2->setEnabled(mayClose);
  // Only switches off: for a user who may close, the button keeps the state that the last recorded
  // Z gave it.
  if (!mayClose) SpeedButton3->setEnabled(false);
  move(mainWindowPos.x(), mainWindowPos.y() + 35);
  // Read once for the three editors, so they agree even when midnight passes in between.
  const QDate today = now().date();
  for (QDateEdit* edit : {DateEdit1, DateEdit2, DateEdit3}) edit->setDate(today);
  ComboBox1->setItems(users);
  // "по кассиру" means the one at this desk, not the first of the list.
  if (const int own = ComboBox1->findText(services_.session.user_name); own >= 0) ComboBox1->setCurrentIndex(own);
  SpeedButton11->setVisible(services_.settings.checkfr && !services_.session.smena_open);
  show();
  raise();
  activateWindow();
}

void Tf_kassa_o::showShiftOpenButton() { SpeedButton11->show(); }

// processEvents paints the memo after each line so the figures appear one by one. It also delivers
// waiting input, so another slot of this window can run before the loop ends.
void Tf_kassa_o::fillFigures(QPlainTextEdit* memo, const QStringList& lines) {
  for (const QString& line : lines) {
    memo->appendPlainText(line);
    QCoreApplication::processEvents();
  }
}

// Builds the X report: the register's own first, when allowed, then the database figures into
// Memo1, the log and the discount sum. It marks nothing closed.
void Tf_kassa_o::SpeedButton1Click() {
  if (services_.settings.checkfr && !CheckBox3->isChecked() && hooks.xReport) hooks.xReport();
  shell::Db& db = services_.db();
  const QDate date = DateEdit1->date();
  // Read anew from the database instead of reconnecting: the other windows keep their lists.
  try {
    Memo1->clear();
    // Left empty, the figures cover the whole date; with CheckBox1 set they are limited to the
    // buyer whose name is looked up from the setting pokup.
    std::optional<QString> buyer;
    if (CheckBox1->isChecked()) buyer = mainBuyerName(db, services_.settings.pokup);
    const ShiftFigures figures = shiftFigures(db, date, buyer);
    fillFigures(Memo1, shiftFigureLines(figures, services_.messages));
    services_.logs.WriteLogP(xReportLogLine(services_.session.user_name, now(), figures, services_.messages));
    // The same date at both ends gives the sum of one day. It is read last, so a failure here
    // leaves the figures already shown and logged.
    Edit1->setText(discountSum(db, date, date));
  } catch (const shell::DbError&) {
    // The figures are a look only: what could be read stays shown.
  }
}

// Asks twice: once before anything is touched, and again with the figures in view. Between the
// two, startZ prepares the database, the register prints its Z and the figures are counted;
// recordZ then makes the mark.
void Tf_kassa_o::SpeedButton2Click() {
  const QString question = services_.messages.mess(kCashPage, 7);
  const QString caption = services_.messages.mess(kCashPage, 8);
  if (!ask(caption, question)) return;
  shell::Db& db = services_.db();
  const QDate date = DateEdit1->date();
  // A Z whose database mark failed is finished without the register: its
  // shift is closed already.
  if (unrecorded_ && unrecorded_->date == date && !CheckBox1->isChecked()) {
    try {
      // Nothing of this desk's own may hold the rows the mark waits for.
      if (db.openPostingUnits() == 0) db.commitRetaining();
    } catch (const shell::DbError& error) {
      logZFailure(error);
    }
    recordZ(*unrecorded_);
    return;
  }
  ZQuestions questions;
  questions.caption = caption;
  questions.ask = dialogs.ask;
  questions.askDefaultNo = dialogs.askDefaultNo;
  ZStartOptions options;
  options.purgeUnposted = services_.settings.auto_del_np;
  // A run for the main buyer alone returns before the closing, so startZ is told that no orders
  // will be closed.
  options.closesOrders = !CheckBox1->isChecked();
  options.formerName = formerDeskName(services_.settings.nkas);
  // The desk's note of a receipt under way is settled before anything else.
  std::optional<FiscalContext> fiscal;
  if (hooks.fiscalContext) fiscal.emplace(hooks.fiscalContext());
  const ZStart start = startZ(db, date, options, questions, fiscal ? &*fiscal : nullptr);
  // A Failed outcome has to carry an error, since it is dereferenced here. A Stopped outcome ends
  // the run without a further message.
  if (start.outcome == ZStart::Outcome::Failed) {
    logZFailure(*start.error);
    say(start.failure);
    return;
  }
  if (start.outcome == ZStart::Outcome::Stopped) return;
  UnrecordedZ z;
  z.date = date;
  // Orders of other dates that this Z takes in. They are kept with the Z so that a later recount
  // in recordZ covers the same orders as the first.
  z.others = start.taken();
  // Set before the call, and zReport returns nothing, so the flag says the register's Z was
  // called, not how it ended. It decides below whether a database failure must be kept and
  // reported.
  z.registerClosed = services_.settings.checkfr && static_cast<bool>(hooks.zReport);
  if (z.registerClosed) hooks.zReport();
  if (CheckBox1->isChecked()) return;  // no closing is defined for the main buyer alone
  Memo2->clear();
  try {
    z.figures = shiftFigures(db, date, std::nullopt, z.others);
  } catch (const shell::DbError& error) {
    // After the register's paper the closing must not be lost unseen.
    if (!z.registerClosed) return;
    // Kept without figures, as counting them is what failed; recordZ sees the empty optional and
    // counts them on the next try.
    unrecorded_ = z;
    logZFailure(error);
    say(zNotRecordedText(error, true));
    return;
  }
  fillFigures(Memo2, shiftFigureLines(*z.figures, services_.messages));
  for (const QString& note : start.notes()) Memo2->appendPlainText(note);
  if (!ask(caption, question)) return;
  recordZ(z);
}

// Takes the Z by value on purpose. SpeedButton2Click passes *unrecorded_, and this method assigns
// and resets that member while still using z; a reference would dangle after the reset.
void Tf_kassa_o::recordZ(UnrecordedZ z) {
  shell::Db& db = services_.db();
  try {
    // Empty only for a Z whose count failed earlier. The figures are read now and replace whatever
    // Memo2 showed.
    if (!z.figures) {
      z.figures = shiftFigures(db, z.date, std::nullopt, z.others);
      Memo2->clear();
      fillFigures(Memo2, shiftFigureLines(*z.figures, services_.messages));
    }
    // On a server the mark may wait for another desk: the window says so
    // while it waits, and the wait has its bound.
    const QString shown = Memo2->toPlainText();
    // A passing note: the memo's text was saved just before, and both the success and the failure
    // path put it back, so the note never reaches the file or the print.
    Memo2->appendPlainText(
        QStringLiteral("Закрытие смены записывается в базу. Если другое рабочее место сейчас держит кассовые "
                       "ордера, программа ждёт его не дольше %1 с…")
            .arg(ZMarkWaits{}.lockWaitSeconds));
    // Paints at once. markShiftClosed blocks this thread, so an ordinary update would not show
    // until the wait is over.
    Memo2->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The inner try exists for clean-up. Override cursors are stacked in Qt, so the one set above
    // needs exactly one restore on either path; the error then goes on to the outer handler, which
    // keeps the Z.
    try {
      markShiftClosed(db, z.date, *z.figures);
    } catch (const shell::DbError&) {
      QApplication::restoreOverrideCursor();
      Memo2->setPlainText(shown);
      throw;
    }
    QApplication::restoreOverrideCursor();
    Memo2->setPlainText(shown);
  } catch (const shell::DbError& error) {
    // Not closed in the database: the memo must not say it is, and the
    // next Z finishes this one.
    unrecorded_ = z;
    logZFailure(error);
    say(zNotRecordedText(error, z.registerClosed));
    return;
  }
  // From here the shift is marked closed, so the kept copy must go; otherwise the next Z for this
  // date would take the short path and mark it again.
  unrecorded_.reset();
  const ShiftFigures& figures = *z.figures;
  // Empty when the window was reopened between the failed mark and this retry: openFromMenu
  // cleared the memo, while the figures were still held in z.
  if (Memo2->toPlainText().isEmpty()) fillFigures(Memo2, shiftFigureLines(figures, services_.messages));
  zFigures_ = figures;
  Memo2->appendPlainText(services_.messages.mess(kCashPage, 9));
  SpeedButton3->setEnabled(true);
  SpeedButton9->setEnabled(true);
  services_.logs.WriteLogP(zReportLogLine(services_.session.user_name, now(), figures, services_.messages));
}

void Tf_kassa_o::logZFailure(const shell::DbError& error) {
  services_.logs.WriteLog(shell::logTimeStamp(), QStringLiteral("Z-отчёт кассы не записан в базу: ") + error.text());
}

// Writes Memo2 as it stands, without reading the database again. An empty choice means the dialog
// was cancelled, and nothing is written.
void Tf_kassa_o::SpeedButton3Click() {
  SaveDialog1->setInitialDir(services_.settings.ArchFolderz);
  // Below rights 3 the button works once per recorded Z: it goes off before the dialog opens, even
  // if that is then cancelled, and recordZ turns it on again.
  if (rights_ < 3) SpeedButton3->setEnabled(false);
  SaveDialog1->setFileName(zReportFileName(now(), DateEdit1->date()));
  const QString chosen = dialogs.chooseFile ? dialogs.chooseFile(*SaveDialog1) : QString();
  if (chosen.isEmpty()) return;
  QString path = chosen;
  // A name typed without an extension gets one: "report" becomes "report.txt", while "report.csv"
  // is left alone.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".txt");
  Memo3->setPlainText(Memo2->toPlainText());
  QString error;
  switch (writeZReportFile(path, Memo2->toPlainText().split(u'\n'), &error)) {
    case ZFileResult::Written:
      // The form feed marks the end of the page in Memo3 and is added only after the file was
      // written; on the other outcomes Memo3 holds the plain copy of Memo2.
      Memo3->appendPlainText(QString(kFormFeed));
      break;
    case ZFileResult::Exists:
      say(services_.messages.mess(kCashPage, 11) + QLatin1Char(' ') + path);
      break;
    case ZFileResult::Failed:
      say(path + QStringLiteral(": ") + error);
      break;
  }
}

// Answers the period templates' variables from the controls, ignoring case. False means the name
// is not known here. With neither direction chosen, oborot falls back to the general heading.
bool Tf_kassa_o::frReport1GetValue(const QString& name, QVariant* value) const {
  if (name.compare(QStringLiteral("oborot"), Qt::CaseInsensitive) == 0) {
    const int index = RadioGroup1->itemIndex();
    *value = index == 0   ? QStringLiteral("Приход по кассе")
             : index == 1 ? QStringLiteral("Расход по кассе")
                          : QStringLiteral("Касса");
    return true;
  }
  if (name.compare(QStringLiteral("date1"), Qt::CaseInsensitive) == 0) {
    *value = DateEdit2->text();
    return true;
  }
  if (name.compare(QStringLiteral("date2"), Qt::CaseInsensitive) == 0) {
    *value = DateEdit3->text();
    return true;
  }
  return false;
}

bool Tf_kassa_o::frReport3GetValue(const QString& name, QVariant* value) const {
  if (name.compare(QStringLiteral("Z_memo"), Qt::CaseInsensitive) != 0) return false;
  *value = Memo2->toPlainText();
  return true;
}

// Fills a template in one of two ways: with the period rows and frReport1GetValue, or with no data
// source and frReport3GetValue, which knows just Z_memo. It reports failure through error and
// shows nothing, so the template editor can use it too.
bool Tf_kassa_o::prepareCashReport(const QString& templateName, bool withPeriod, reports::PreparedReport* prepared,
                                   QString* error, const QString* text) const {
  std::vector<reports::DataSource> sources;
  if (withPeriod) sources.push_back(periodSource(period_));
  // Both methods have the same signature, so one member pointer can stand for either and the
  // lambda below calls it on this window.
  const auto values = withPeriod ? &Tf_kassa_o::frReport1GetValue : &Tf_kassa_o::frReport3GetValue;
  return reports::prepareTemplate(
      formPath(templateName), sources,
      [this, values](const QString& name, QVariant* value) { return (this->*values)(name, value); }, prepared, error,
      text);
}

// The variant for the buttons: it shows the error to the operator, so callers simply stop on
// false.
bool Tf_kassa_o::prepareReport(const QString& templateName, reports::PreparedReport* prepared, bool withPeriod) {
  QString error;
  if (prepareCashReport(templateName, withPeriod, prepared, &error)) return true;
  say(error);
  return false;
}

void Tf_kassa_o::SpeedButton9Click() {
  reports::PreparedReport prepared;
  if (prepareReport(QStringLiteral("Z_order.lrf"), &prepared, false) && dialogs.preview) dialogs.preview(prepared);
}

// Does nothing without a fiscal context. The buttons change only as the returned ShiftOpening
// says, and an exception leaves them as they were.
void Tf_kassa_o::SpeedButton11Click() {
  if (!hooks.fiscalContext) return;
  FiscalContext context = hooks.fiscalContext();
  try {
    const ShiftOpening opening = openFiscalShift(context);
    if (opening.hideOpenButton) SpeedButton11->hide();
    // Only makes the button visible; whether it can be pressed is still decided by the rights
    // check in openFromMenu.
    if (opening.showZButton) SpeedButton2->show();
  } catch (const std::exception& error) {
    say(QString::fromUtf8(error.what()));
  }
}

// Shows the same rows twice, by date and sum in DBGrid1 and with the author added in DBGrid2. Both
// models are filled before they are attached, so the grids take them over in one step.
void Tf_kassa_o::showPeriod() {
  auto* byDate = new QStandardItemModel(0, 2, DBGrid1);
  auto* byUser = new QStandardItemModel(0, 3, DBGrid2);
  for (const PeriodRow& row : period_) {
    const QString date = row.date.toString(QStringLiteral("dd.MM.yyyy"));
    const QString sum = shiftNumber(row.sum);
    byDate->appendRow({new QStandardItem(date), new QStandardItem(sum)});
    byUser->appendRow({new QStandardItem(date), new QStandardItem(row.author), new QStandardItem(sum)});
  }
  // setModel does not delete the model it replaces, and these belong to their grids, so without
  // the deletes below one pair would pile up with every selection. They are deleted only once the
  // grids no longer use them.
  QAbstractItemModel* oldDate = DBGrid1->model();
  QAbstractItemModel* oldUser = DBGrid2->model();
  DBGrid1->setModel(byDate);
  DBGrid2->setModel(byUser);
  delete oldDate;
  delete oldUser;
}

// Needs rights of 3 or more; below that the click has no effect.
void Tf_kassa_o::SpeedButton6Click() {
  if (rights_ <= 2) return;
  shell::Db& db = services_.db();
  // Index 1 is the outflow; any other value, including no choice, lists receipts.
  const CashDirection direction = RadioGroup1->itemIndex() == 1 ? CashDirection::Outflow : CashDirection::Receipt;
  std::optional<QString> cashier;
  if (CheckBox2->isChecked()) cashier = ComboBox1->currentText();
  try {
    // period_ is replaced only if the query returns, so after a failure the print and the export
    // still use the last list that was read.
    period_ = periodList(db, direction, DateEdit2->date(), DateEdit3->date(), cashier);
    periodOpen_ = true;
    showPeriod();
    Edit2->setText(discountSum(db, DateEdit2->date(), DateEdit3->date()));
  } catch (const shell::DbError&) {
    // The list is a look only; an unreadable one leaves the grids as they were.
  }
}

// Prints the rows already in period_ without a new query, while the heading and dates come from
// the controls as they stand at this moment.
void Tf_kassa_o::SpeedButton4Click() {
  reports::PreparedReport prepared;
  if (prepareReport(QStringLiteral("cash_otchet2.lrf"), &prepared, true) && dialogs.preview) dialogs.preview(prepared);
}

// Opens the designer on the same template that prepareText previews. A failure that gives no text
// of its own gets a general message.
void Tf_kassa_o::SpeedButton8Click() {
  QString error;
  if (dialogs.design && !dialogs.design(formPath(QStringLiteral("cash_otchet_all.lrf")), &error))
    say(error.isEmpty() ? QStringLiteral("Report error!") : error);
}

void Tf_kassa_o::MenuItem1Click() {
  // Tests whether a list was read, not whether it has rows, so a period without any cash rows can
  // still be exported.
  if (!periodOpen_) return;
  SaveDialog2->setInitialDir(services_.settings.changfolder);
  const QString chosen = dialogs.chooseFile ? dialogs.chooseFile(*SaveDialog2) : QString();
  if (chosen.isEmpty()) return;
  QString path = chosen;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".html");
  reports::PreparedReport prepared;
  // The report is prepared after the file is chosen, so cancelling costs nothing; a failure has
  // already been shown by prepareReport.
  if (!prepareReport(QStringLiteral("cash_otchet2.lrf"), &prepared, true)) return;
  QString error;
  if (!reports::exportReport(prepared, reports::ExportFormat::Html, path, &error)) {
    say(path + QStringLiteral(": ") + error);
    return;
  }
  say(services_.messages.mess(kExportPage, 12) + path);
  // The upload is offered only after a successful export and gets the bare file name: for a path
  // ending in "out/sum.html" the hook receives "sum.html".
  if (ask(services_.messages.mess(kExportPage, 14), services_.messages.mess(kExportPage, 13)) && hooks.Sendftp)
    hooks.Sendftp(QFileInfo(path).fileName());
}

void Tf_kassa_o::SpeedButton7Click() { close(); }

}  // namespace fiscal
