/*
 * Builds a window of four boxes for container stock and runs the database action behind each
 * button. A click checks its fields, calls the matching container function on the services'
 * database and reports the outcome as a refusal text, ERROR! or OK. Purchase and write-off share
 * movement() and differ only in their fields and kind. Each handler catches database errors
 * itself, so the window stays usable after a failure.
 */
#include "stock/ui/tara.h"

#include "shell/ui/dialog_texts.h"
#include "stock/container_movement.h"

#include <QGridLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace stock {

namespace {

const QString kCapacityLabel = QStringLiteral("Задайте вместительность единицы тары  в граммах");
const QString kCountLabel = QStringLiteral("Задайте количество в шт.");
const QString kError = QStringLiteral("ERROR!");

}  // namespace

Tf_tara::Tf_tara(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Операции с тарой"));
  setFixedSize(591, 406);

  GroupBox1 = add<shell::TGroupBox>("GroupBox1", QStringLiteral("Закупка тары"));
  Label1 = addTo<shell::TLabel>(GroupBox1, "Label1", kCapacityLabel);
  Edit1 = addTo<shell::TEdit>(GroupBox1, "Edit1");
  Label2 = addTo<shell::TLabel>(GroupBox1, "Label2", kCountLabel);
  Edit2 = addTo<shell::TEdit>(GroupBox1, "Edit2");
  SpeedButton1 = addTo<shell::TSpeedButton>(GroupBox1, "SpeedButton1", QStringLiteral("Внести в базу"));
  GroupBox2 = add<shell::TGroupBox>("GroupBox2", QStringLiteral("Списание тары"));
  Label3 = addTo<shell::TLabel>(GroupBox2, "Label3", kCapacityLabel);
  Edit3 = addTo<shell::TEdit>(GroupBox2, "Edit3");
  Label4 = addTo<shell::TLabel>(GroupBox2, "Label4", kCountLabel);
  Edit4 = addTo<shell::TEdit>(GroupBox2, "Edit4");
  SpeedButton2 = addTo<shell::TSpeedButton>(GroupBox2, "SpeedButton2", QStringLiteral("Списать"));
  GroupBox3 = add<shell::TGroupBox>("GroupBox3", QStringLiteral("Остаток тары"));
  Label5 = addTo<shell::TLabel>(GroupBox3, "Label5", kCapacityLabel);
  Edit5 = addTo<shell::TEdit>(GroupBox3, "Edit5");
  DateEdit3 = addTo<shell::TDateEdit>(GroupBox3, "DateEdit3");
  Label6 = addTo<shell::TLabel>(GroupBox3, "Label6", QStringLiteral("Остаток в шт."));
  DBEdit1 = addTo<shell::TDBEdit>(GroupBox3, "DBEdit1");
  SpeedButton3 = addTo<shell::TSpeedButton>(GroupBox3, "SpeedButton3", QStringLiteral("Выбрать на дату"));
  GroupBox4 = add<shell::TGroupBox>("GroupBox4", QStringLiteral("Срез"));
  DateEdit4 = addTo<shell::TDateEdit>(GroupBox4, "DateEdit4");
  SpeedButton4 = addTo<shell::TSpeedButton>(GroupBox4, "SpeedButton4", QStringLiteral("Удалить записи до"));
  Label7 = add<shell::TLabel>(
      "Label7", QStringLiteral("Расход тары проходит при продаже с применением сканера (считали товар, считали тару)"));
  DBEdit1->setReadOnly(true);

  // Digits only: counts and capacities are whole numbers without a sign.
  for (shell::TEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5}) {
    // Nine digits at most keep the largest entry, 999999999, within a 32-bit int. An empty text
    // also passes, which is why the handlers test for it themselves. The edit owns its validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    edit->setMaximumWidth(120);
  }

  // The long capacity captions wrap instead of running under the next field; the date shows whole.
  for (shell::TLabel* label : {Label1, Label3, Label5}) label->setWordWrap(true);
  DateEdit3->setMinimumWidth(DateEdit3->sizeHint().width());

  // Lays a box out as labels in row 0 over fields in row 1, one column for each pair, with the
  // button in the column after the last field. GroupBox3 has three pairs, so its fields take
  // columns 0 to 2 and the button column 3. A null label leaves the cell above its field empty.
  auto row = [](QGroupBox* box, std::initializer_list<std::pair<QWidget*, QWidget*>> cells, QWidget* button) {
    auto* grid = new QGridLayout(box);
    int column = 0;
    for (const auto& [label, field] : cells) {
      if (label) grid->addWidget(label, 0, column);
      grid->addWidget(field, 1, column++);
    }
    grid->addWidget(button, 1, column);
  };
  row(GroupBox1, {{Label1, Edit1}, {Label2, Edit2}}, SpeedButton1);
  row(GroupBox2, {{Label3, Edit3}, {Label4, Edit4}}, SpeedButton2);
  row(GroupBox3, {{Label5, Edit5}, {nullptr, DateEdit3}, {Label6, DBEdit1}}, SpeedButton3);
  row(GroupBox4, {{nullptr, DateEdit4}}, SpeedButton4);
  auto* layout = new QVBoxLayout(this);
  // The casts give the braced list a single element type; without them the loop would not compile,
  // as the boxes and the label have different pointer types.
  for (QWidget* w : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(GroupBox2),
                     static_cast<QWidget*>(GroupBox3), static_cast<QWidget*>(GroupBox4), static_cast<QWidget*>(Label7)})
    layout->addWidget(w);
  Label7->setWordWrap(true);

  // Any answer other than Yes counts as a refusal. The member is a replaceable function, and
  // SpeedButton4Click() looks it up at the moment of the click.
  confirm = [this](const QString& text) { return shell::askYesNo(this, QString(), text) == shell::Answer::Yes; };
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_tara::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tf_tara::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_tara::SpeedButton3Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_tara::SpeedButton4Click);

  // Called last, when the components exist, are laid out and have their clicks connected.
  created();
}

void Tf_tara::openFromMenu(int rights, const QPoint& mainTopLeft) {
  if (rights < 5) return;
  move(mainTopLeft.x(), mainTopLeft.y() + 80);
  // Each opening puts the balance date back to today. DateEdit4, the limit of the purge, is not
  // touched here.
  DateEdit3->setDate(QDate::currentDate());
  show();
  // The window may already be open behind others; show() alone would not bring it to the front.
  raise();
  activateWindow();
}

// Records one purchase or write-off: both texts are turned into numbers, then written as a single
// movement of the given kind. The fields keep their contents afterwards, so another click records
// the same movement again.
void Tf_tara::movement(shell::TEdit* capacityEdit, shell::TEdit* countEdit, int kind) {
  // Either field empty: nothing to record, and nothing said.
  if (capacityEdit->text().trimmed().isEmpty() || countEdit->text().trimmed().isEmpty()) return;
  QString refusal;
  const std::optional<int> capacity =
      containerNumber(capacityEdit->text(), QStringLiteral("Вместительность"), &refusal);
  // The count is parsed only when the capacity was accepted. The refusal therefore speaks of the
  // first bad field, and an empty count stands for a failure of either one.
  const std::optional<int> count =
      capacity ? containerNumber(countEdit->text(), QStringLiteral("Количество"), &refusal) : std::nullopt;
  if (!count) {
    say(refusal);
    return;
  }
  try {
    // Both values can be dereferenced here, since a count exists only if the capacity does.
    writeContainerMovement(services_.db(), *capacity, *count, static_cast<ContainerMovementKind>(kind));
  } catch (const shell::DbError&) {
    say(kError);
    return;
  }
  say(QStringLiteral("OK"));
}

void Tf_tara::SpeedButton1Click() { movement(Edit1, Edit2, static_cast<int>(ContainerMovementKind::Purchase)); }

void Tf_tara::SpeedButton2Click() { movement(Edit3, Edit4, static_cast<int>(ContainerMovementKind::WriteOff)); }

void Tf_tara::SpeedButton3Click() {
  // An empty or blank capacity ends the click silently, as in movement(), and the balance shown
  // before stays.
  if (Edit5->text().trimmed().isEmpty()) return;
  QString refusal;
  const std::optional<int> capacity = containerNumber(Edit5->text(), QStringLiteral("Вместительность"), &refusal);
  if (!capacity) {
    say(refusal);
    return;
  }
  if (!DateEdit3->date().isValid()) {
    say(kError);
    return;
  }
  try {
    const std::optional<qint64> balance = containerBalance(services_.db(), *capacity, DateEdit3->date());
    // No balance for this capacity and date empties the field instead of showing 0, and still ends
    // with OK. After a database error the earlier figure remains on screen.
    DBEdit1->setText(balance ? QString::number(*balance) : QString());
  } catch (const shell::DbError&) {
    say(kError);
    return;
  }
  say(QStringLiteral("OK"));
}

void Tf_tara::SpeedButton4Click() {
  // The question comes before the date check, so declining ends without any message, and an
  // invalid date is reported only after a Yes.
  if (!confirm(QStringLiteral("Delete? Are you sure?"))) return;
  if (!DateEdit4->date().isValid()) {
    say(kError);
    return;
  }
  try {
    purgeContainerRows(services_.db(), DateEdit4->date());
  } catch (const shell::DbError&) {
    say(kError);
    return;
  }
  // Reached only when the purge returned without a database error; it does not tell whether there
  // were rows to delete.
  say(QStringLiteral("OK"));
}

}  // namespace stock
