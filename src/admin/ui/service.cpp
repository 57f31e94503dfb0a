/*
 * Builds a tool window whose buttons run repair and load tools on the shop's database and show
 * what they return in memos and message boxes. A click handler first checks its input, asks for
 * consent where the tool changes data, and then runs the tool through guarded, which turns an
 * exception into a message. DateEdit1 and DateEdit2 serve both posting checks and the date move,
 * and Edit1 and Edit2 carry the number range from SpeedButton2Click to SpeedButton3Click. The
 * tools that write also receive beforeCommit, so a test can step in just before the commit.
 */
#include "admin/ui/service.h"

#include "admin/repair_tools.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/ui/default_dialogs.h"
#include "shell/ui/dialog_texts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace admin {

namespace {

// Fills in only the functions the caller left empty, so a test can replace one question and keep
// the standard box for the other. The handlers call both without checking them.
ServiceDialogs withDefaults(ServiceDialogs dialogs, QWidget* parent) {
  if (!dialogs.yesNo) dialogs.yesNo = shell::yesNoBox(parent);
  if (!dialogs.openFile) dialogs.openFile = shell::chosenFile;
  return dialogs;
}

// The edit is made without a parent; the layout that takes it in the constructor gives it one, and
// with it an owner. A new memo left out of the layouts would float free and leak.
QPlainTextEdit* memo(const QString& text = {}) {
  auto* edit = new QPlainTextEdit(text);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  return edit;
}

// Undoes a join by line feeds. An empty edit splits into one empty string, which is dropped, so it
// yields an empty list and not one blank number. Only one trailing blank goes: "5\n7\n" gives 5
// and 7, while "5\n\n" gives 5 and a blank.
QStringList linesOf(const QPlainTextEdit* edit) {
  QStringList lines = edit->toPlainText().split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

const QString kCheckCaption = QStringLiteral("Проверка таблиц");

}  // namespace

// The order is widgets, layouts, connections, then created(), so that each step finds what it uses
// already made. FormBase is built before dialogs_, so this can already serve as the parent of the
// default question box.
TF_service::TF_service(const shell::FormEnvironment& environment, shell::ShellServices& services,
                       ServiceDialogs dialogs, QWidget* parent)
    : FormBase(environment, parent), services_(services), dialogs_(withDefaults(std::move(dialogs), this)) {
  setWindowTitle(QStringLiteral("Спец.сервис"));
  setWindowFlag(Qt::Tool);
  resize(980, 620);

  GroupBox1 = add<shell::TGroupBox>("GroupBox1", QStringLiteral("Коррекция операций"));
  Label1 = addTo<shell::TLabel>(GroupBox1, "Label1", QStringLiteral("c"));
  DateEdit1 = addTo<shell::TDateEdit>(GroupBox1, "DateEdit1");
  Label2 = addTo<shell::TLabel>(GroupBox1, "Label2", QStringLiteral("по"));
  DateEdit2 = addTo<shell::TDateEdit>(GroupBox1, "DateEdit2");
  Memo2 =
      memo(QStringLiteral("Проверки находят проведенные документы периода без строк в движении товара и "
                          "отмечают их как не проведенные; изменение дат переносит продажи одного дня "
                          "(диапазон номеров) на дату \"c\"."));
  Memo2->setReadOnly(true);
  // This memo holds prose, so it wraps, unlike the lists of numbers that memo() sets up with one
  // entry to a line.
  Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  GroupBox2 = add<shell::TGroupBox>("GroupBox2", QStringLiteral("Проверка проведения расхода"));
  Memo1 = memo();
  SpeedButton1 = addTo<shell::TSpeedButton>(GroupBox2, "SpeedButton1", QStringLiteral("Выполнить проверку"));
  GroupBox3 = add<shell::TGroupBox>("GroupBox3", QStringLiteral("Проверка проведения прихода"));
  Memo3 = memo();
  SpeedButton5 = addTo<shell::TSpeedButton>(GroupBox3, "SpeedButton5", QStringLiteral("Выполнить проверку"));
  GroupBox4 = add<shell::TGroupBox>("GroupBox4", QStringLiteral("Изменение даты проведения расхода"));
  ComboBox1 = addTo<shell::TComboBox>(GroupBox4, "ComboBox1",
                                      QStringList{QStringLiteral("По табл.кассы"), QStringLiteral("По табл.док-в")});
  // Neither table is preselected: SpeedButton2Click does nothing until the operator has chosen
  // one.
  ComboBox1->setCurrentIndex(-1);
  SpeedButton2 = addTo<shell::TSpeedButton>(GroupBox4, "SpeedButton2", QStringLiteral("Считать диапазон номеров"));
  Edit1 = addTo<shell::TEdit>(GroupBox4, "Edit1");
  Label3 = addTo<shell::TLabel>(GroupBox4, "Label3", QStringLiteral("диапазон по"));
  Edit2 = addTo<shell::TEdit>(GroupBox4, "Edit2");
  SpeedButton3 = addTo<shell::TSpeedButton>(GroupBox4, "SpeedButton3", QStringLiteral("Выполнить изменение дат"));
  BitBtn1 = add<shell::TBitBtn>("BitBtn1", QStringLiteral("Ошибки за период"));
  GroupBox7 = add<shell::TGroupBox>("GroupBox7", QStringLiteral("GroupBox7"));
  DateEdit5 = addTo<shell::TDateEdit>(GroupBox7, "DateEdit5");
  DateEdit6 = addTo<shell::TDateEdit>(GroupBox7, "DateEdit6");
  BitBtn2 = addTo<shell::TBitBtn>(GroupBox7, "BitBtn2", QStringLiteral("Полная очистка"));
  CheckBox1 = add<shell::TCheckBox>("CheckBox1", QStringLiteral("по закупкам"));
  CheckBox1->setChecked(true);
  Button3 = add<shell::TButton>("Button3", QStringLiteral("Проверка"));
  Memo4 = memo(QStringLiteral("Отсутствует\nв остатках"));
  Memo5 = memo(QStringLiteral("Операции\nв журнале"));
  Button1 = add<shell::TButton>("Button1", QStringLiteral("Цены из csv"));
  Button2 = add<shell::TButton>("Button2", QStringLiteral("Barcod"));
  OpenDialog1 = add<shell::TOpenDialog>("OpenDialog1", QStringLiteral("Текстовые файлы|*.txt;*.csv|Все|*"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Закрыть"));
  for (shell::TDateEdit* date : {DateEdit1, DateEdit2, DateEdit5, DateEdit6}) date->clear();

  auto* period = new QHBoxLayout(GroupBox1);
  // The element type is spelled out because the pointers are of different widget classes, and a
  // bare braced list could not deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, DateEdit1, Label2, DateEdit2}) period->addWidget(w);
  auto* sales = new QVBoxLayout(GroupBox2);
  sales->addWidget(Memo1);
  sales->addWidget(SpeedButton1);
  auto* purchases = new QVBoxLayout(GroupBox3);
  purchases->addWidget(Memo3);
  purchases->addWidget(SpeedButton5);
  auto* move = new QGridLayout(GroupBox4);
  move->addWidget(ComboBox1, 0, 0, 1, 3);
  move->addWidget(SpeedButton2, 1, 0, 1, 3);
  move->addWidget(Edit1, 2, 0);
  move->addWidget(Label3, 2, 1);
  move->addWidget(Edit2, 2, 2);
  move->addWidget(SpeedButton3, 3, 0, 1, 3);
  auto* errors = new QHBoxLayout(GroupBox7);
  for (QWidget* w : std::initializer_list<QWidget*>{DateEdit5, DateEdit6, BitBtn2}) errors->addWidget(w);
  // Four columns: the period and the explanation on top, the three group boxes and the button
  // column in the middle, the two memos of the number check at the bottom.
  auto* grid = new QGridLayout(this);
  grid->addWidget(GroupBox1, 0, 0, 1, 2);
  grid->addWidget(Memo2, 0, 2, 1, 2);
  grid->addWidget(GroupBox2, 1, 0);
  grid->addWidget(GroupBox3, 1, 1);
  grid->addWidget(GroupBox4, 1, 2);
  auto* numbers = new QVBoxLayout;
  numbers->addWidget(CheckBox1);
  numbers->addWidget(Button3);
  numbers->addWidget(BitBtn1);
  numbers->addWidget(GroupBox7);
  numbers->addWidget(Button1);
  numbers->addWidget(Button2);
  numbers->addStretch();
  numbers->addWidget(SpeedButton7);
  grid->addLayout(numbers, 1, 3);
  grid->addWidget(Memo4, 2, 0, 1, 2);
  grid->addWidget(Memo5, 2, 2, 1, 2);

  connect(SpeedButton1, &QToolButton::clicked, this, &TF_service::SpeedButton1Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &TF_service::SpeedButton5Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TF_service::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TF_service::SpeedButton3Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &TF_service::SpeedButton7Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TF_service::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TF_service::BitBtn1Click);
  connect(Button3, &QPushButton::clicked, this, &TF_service::Button3Click);
  connect(Button1, &QPushButton::clicked, this, &TF_service::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TF_service::Button2Click);
  created();
}

// The window sits 35 pixels below the given point. Raising and activating matter when it is
// already open behind another window, where show() alone changes nothing.
void TF_service::showFrom(const QPoint& topLeft) {
  move(topLeft.x(), topLeft.y() + 35);
  show();
  raise();
  activateWindow();
}

// A tool that fails leaves the database as it was (its unit is rolled back)
// and says why.
template <typename Work>
void TF_service::guarded(Work work) {
  // DbError is caught first so that its own text() is shown even if it is also a std::exception.
  // The work runs to its end before guarded returns, which is why the handlers' lambdas may
  // capture their locals by reference.
  try {
    work();
  } catch (const shell::DbError& error) {
    say(error.text());
  } catch (const std::exception& error) {
    say(QString::fromUtf8(error.what()));
  }
}

// Shared by both posting checks; the flag picks the question, the memo, the journal and the report
// file together. One consent covers the search and the marking that follows it.
void TF_service::runCheck(bool sales) {
  const QString question =
      sales ? QStringLiteral("Запустить проверку таблиц?") : QStringLiteral("Запустить проверку таблиц закупок?");
  if (!dialogs_.yesNo(kCheckCaption, question)) return;
  const std::optional<Period> period = readPeriod(DateEdit1->text(), DateEdit2->text());
  if (!period) {
    say(kBadPeriod);
    return;
  }
  QPlainTextEdit* list = sales ? Memo1 : Memo3;
  const CheckedJournal journal = sales ? CheckedJournal::Sales : CheckedJournal::Purchases;
  guarded([&] {
    // Cleared before the search, so a search that throws leaves an empty list and not the numbers
    // of an earlier run.
    list->clear();
    const QStringList numbers = postingsWithoutLedger(services_.db(), journal, *period);
    list->setPlainText(numbers.join(u'\n'));
    // The folder and the name are simply joined, so programFolder() has to end with a separator
    // for the report to land inside it.
    const QString report =
        shell::programFolder() + (sales ? QStringLiteral("spisok13.txt") : QStringLiteral("spisok14.txt"));
    // The numbers are taken back from the memo, so what is marked is what the operator sees
    // listed. If nothing was found, linesOf hands over an empty list.
    say(markUnposted(services_.db(), journal, linesOf(list), report, beforeCommit).message);
  });
}

void TF_service::SpeedButton1Click() { runCheck(true); }

void TF_service::SpeedButton5Click() { runCheck(false); }

void TF_service::SpeedButton2Click() {
  const int choice = ComboBox1->currentIndex();
  if (choice < 0) return;
  // The fields are compared as typed, before either is parsed, so they must match character for
  // character. After that period->from alone stands for the day.
  if (DateEdit1->text() != DateEdit2->text()) {
    say(kOneDayOnly);
    return;
  }
  const std::optional<Period> period = readPeriod(DateEdit1->text(), DateEdit2->text());
  if (!period) {
    say(kBadPeriod);
    return;
  }
  guarded([&] {
    // Index 0 is the cash table and index 1 the documents table, so the order of the items in
    // ComboBox1 must stay as the constructor sets it.
    const NumberRange range = dayNumberRange(services_.db(), choice == 0, period->from);
    Edit1->setText(range.first);
    Edit2->setText(range.last);
  });
}

// DateEdit1 is both ends of the period here, because only the target day counts and DateEdit2 is
// ignored. To move sales from 05.03 to 06.03, set both dates to 05.03, read the range with
// SpeedButton2, then change the first date to 06.03; Edit1 and Edit2 keep their numbers.
void TF_service::SpeedButton3Click() {
  const std::optional<Period> period = readPeriod(DateEdit1->text(), DateEdit1->text());
  if (!period) {
    say(kBadPeriod);
    return;
  }
  const QString day = period->from.toString(QStringLiteral("dd.MM.yyyy"));
  // The three texts go into one arg() call, which replaces the markers in a single pass; with
  // chained calls, a percent marker typed into Edit1 would itself be replaced.
  if (!dialogs_.yesNo(windowTitle(), QStringLiteral("Перенести продажи %1–%2 на дату %3?")
                                         .arg(Edit1->text().trimmed(), Edit2->text().trimmed(), day)))
    return;
  guarded(
      [&] { say(moveSalesDate(services_.db(), period->from, Edit1->text(), Edit2->text(), beforeCommit).message); });
}

// The lines replace whatever the sales check left in Memo1. That check is not disturbed, since it
// refills the memo before reading it back.
void TF_service::BitBtn1Click() {
  guarded([&] { Memo1->setPlainText(periodErrors(services_.db()).join(u'\n')); });
}

// The memos are cleared outside guarded, so a failed check leaves both empty. The first click also
// removes the captions they start with.
void TF_service::Button3Click() {
  Memo4->clear();
  Memo5->clear();
  guarded([&] {
    const NumberCheck check = checkDocumentNumbers(services_.db(), CheckBox1->isChecked());
    Memo4->setPlainText(check.missing.join(u'\n'));
    Memo5->setPlainText(check.present.join(u'\n'));
  });
}

// The file is chosen first so that the question can name it. A cancelled choice gives an empty
// path and ends the command without a message.
void TF_service::Button1Click() {
  const QString path = dialogs_.openFile(*OpenDialog1);
  if (path.isEmpty()) return;
  if (!dialogs_.yesNo(windowTitle(), QStringLiteral("Загрузить цены закупки из файла %1?").arg(path))) return;
  guarded([&] { say(loadPurchasePrices(services_.db(), path, beforeCommit).message); });
}

// Takes the same steps as Button1Click and shares its OpenDialog1, so a change to that dialog's
// filter affects both loads.
void TF_service::Button2Click() {
  const QString path = dialogs_.openFile(*OpenDialog1);
  if (path.isEmpty()) return;
  if (!dialogs_.yesNo(windowTitle(), QStringLiteral("Загрузить штрих-коды из файла %1?").arg(path))) return;
  guarded([&] { say(loadBarcodes(services_.db(), path, beforeCommit).message); });
}

void TF_service::SpeedButton7Click() { close(); }

}  // namespace admin
