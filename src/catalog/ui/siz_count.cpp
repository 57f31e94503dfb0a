/*
 * Shows the stock of one goods item broken down by size, and on request lists incorrect stocks
 * over all goods. showFor or Edit1Enter puts the chosen name and key into Label3 and Label4, and
 * SpeedButton1Click reads the key back from Label4, so that label is the window's state and not
 * just display. The counting itself is done by functions that get the database and the sklad
 * setting; this code shows their lines, totals and errors.
 */
#include "catalog/ui/siz_count.h"

#include "catalog/sizes.h"
#include "shell/db_error.h"
#include "shell/shell_services.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPlainTextEdit>

namespace catalog {

Tf_siz_count::Tf_siz_count(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowFlag(Qt::Tool);
  setWindowTitle(QStringLiteral("Справка по размерам"));
  resize(625, 598);
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Наименование"));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Код товара"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"));
  Label5 = add<shell::TLabel>(QStringLiteral("Label5"), QStringLiteral("Выбрать по коду/штрихкоду (с размером)"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Посчитать"));
  Memo1 = add<QPlainTextEdit>(QStringLiteral("Memo1"));
  Memo2 = add<QPlainTextEdit>(QStringLiteral("Memo2"));
  MenuItem1 = add<shell::TMenuItem>(QStringLiteral("MenuItem1"), QStringLiteral("Выбрать некорректные остатки"));
  Label7 = add<shell::TLabel>(QStringLiteral("Label7"), QStringLiteral("Итого по размерам"));
  Label6 = add<shell::TLabel>(QStringLiteral("Label6"), QStringLiteral("0"));
  Label9 = add<shell::TLabel>(QStringLiteral("Label9"), QStringLiteral("Итого всего"));
  Label8 = add<shell::TLabel>(QStringLiteral("Label8"), QStringLiteral("0"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("X"));

  Memo1->setReadOnly(true);
  // Result lines are bold and 4 points larger than the default: a 9 point font becomes 13.
  QFont memoFont = Memo1->font();
  memoFont.setBold(true);
  memoFont.setPointSize(memoFont.pointSize() + 4);
  Memo1->setFont(memoFont);
  Memo1->setContextMenuPolicy(Qt::ActionsContextMenu);
  // addAction does not take ownership, so the parent is set as well and the action is destroyed
  // together with Memo1.
  MenuItem1->setParent(Memo1);
  Memo1->addAction(MenuItem1);
  // Never placed in the layout: it is the buffer where MenuItem1Click gathers its lines before
  // showing them.
  Memo2->hide();

  auto* layout = new QGridLayout(this);
  layout->addWidget(Label1, 0, 0);
  layout->addWidget(Label3, 0, 1);
  layout->addWidget(SpeedButton5, 0, 2, Qt::AlignRight);
  layout->addWidget(Label2, 1, 0);
  layout->addWidget(Label4, 1, 1);
  layout->addWidget(Label5, 2, 0);
  layout->addWidget(Edit1, 2, 1);
  layout->addWidget(SpeedButton1, 2, 2);
  layout->addWidget(Memo1, 3, 0, 1, 3);
  layout->addWidget(Label7, 4, 0);
  layout->addWidget(Label6, 4, 1);
  layout->addWidget(Label9, 5, 0);
  layout->addWidget(Label8, 5, 1);
  layout->setRowStretch(3, 1);

  connect(Edit1, &QLineEdit::returnPressed, this, &Tf_siz_count::Edit1Enter);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_siz_count::SpeedButton1Click);
  connect(MenuItem1, &QAction::triggered, this, &Tf_siz_count::MenuItem1Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_siz_count::SpeedButton5Click);
  question_ = [this](const QString& caption, const QString& text) {
    return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  created();
}

// Clears the old results first, so figures of the previous goods never stand under the new name.
// Nothing is counted until SpeedButton1 is pressed. raise() brings the window forward when it was
// already open.
void Tf_siz_count::showFor(const QString& name, const QString& goodsKey, QPoint placement) {
  Memo1->clear();
  Edit1->clear();
  Label6->setText(QStringLiteral("0"));
  Label8->setText(QStringLiteral("0"));
  move(placement);
  Label3->setText(name);
  Label4->setText(goodsKey);
  show();
  raise();
}

// Name and key are replaced together, so they belong to the same goods; after an error both keep
// the previous choice. Choosing does not start the count.
void Tf_siz_count::Edit1Enter() {
  try {
    const GoodsChoice choice = chooseGoods(services_.db(), Edit1->text());
    if (!choice.error.isEmpty()) {
      say(choice.error);
      return;
    }
    Label3->setText(choice.name);
    Label4->setText(choice.key);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

void Tf_siz_count::SpeedButton1Click() {
  Memo1->clear();
  try {
    const SizeCount count = countSizes(services_.db(), Label4->text(), services_.settings.sklad);
    if (!count.error.isEmpty()) {
      say(count.error);
      return;
    }
    // Comes after the error test, so what countSizes reports for a blank key is still told. With
    // no error and no key, the totals stay untouched.
    if (Label4->text().trimmed().isEmpty()) return;
    for (const QString& line : count.lines) Memo1->appendPlainText(line);
    Label6->setText(QString::number(count.total));
    Label8->setText(count.balance);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// The answer covers all goods, so the chosen name, key and totals are overwritten. Label4 then
// holds no goods key until Edit1Enter or showFor sets one. A missing question_ counts as a
// refusal.
void Tf_siz_count::MenuItem1Click() {
  if (!question_ ||
      !question_(QStringLiteral("Предупреждение"),
                 QStringLiteral("ВНИМАНИЕ! Процесс длительный. Будет проверена вся номенклатура. Продолжить?")))
    return;
  Label6->setText(QStringLiteral(" "));
  Label8->setText(QStringLiteral(" "));
  Label3->setText(QStringLiteral("___________ "));
  Label4->setText(QStringLiteral("___________ "));
  Memo1->clear();
  Memo2->clear();
  Memo1->appendPlainText(
      QStringLiteral("Идет проверка! Процесс длительный. Будет проверена вся номенклатура. Ожидайте."));
  // The check runs in this same call and holds up the event loop, so the waiting notice has to be
  // painted now; otherwise it would not appear until the work is over.
  repaint();
  try {
    const IncorrectStocks found = incorrectStocks(services_.db(), services_.settings.sklad);
    if (!found.error.isEmpty()) {
      Memo1->clear();
      say(found.error);
      return;
    }
    for (const QString& line : found.lines) Memo2->appendPlainText(line);
    // Replaces the waiting notice with all lines at once; when nothing was found Memo1 ends up
    // empty. The error paths clear the notice themselves.
    Memo1->setPlainText(Memo2->toPlainText());
  } catch (const shell::DbError& error) {
    Memo1->clear();
    say(error.text());
  }
}

}  // namespace catalog
