/*
 * Shows the sizes of one goods item as a tick list and turns the ticked ones into barcodes.
 * Opening the window puts the goods code and name into two labels; the command later reads the
 * code back from Label1, so that label carries the item from one step to the other. The finished
 * barcodes leave through the hooks, first the binding of each one, then the price-tag list, then
 * the display of the extra barcodes.
 */
#include "catalog/ui/sizshkod.h"

#include "catalog/sizes.h"
#include "shell/program_folder.h"
#include "shell/shell_services.h"

#include <QGridLayout>

namespace catalog {

Tf_sizshkod::Tf_sizshkod(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowFlag(Qt::Tool);
  setWindowTitle(QStringLiteral("Выбор размеров"));
  resize(269, 516);
  CheckListBox1 = add<shell::TCheckListBox>(QStringLiteral("CheckListBox1"));
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"));
  Label2->setWordWrap(true);
  CheckBox1 = add<shell::TCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("внести в список для печати этикеток"));
  CheckBox1->setChecked(true);
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral(" Создать штрихкоды"));
  SpeedButton1->setHint(
      QStringLiteral("Создать в справочнике штрихкодов новые штрихкоды с размерами для данного товара"));
  SpeedButton5 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton5"), QStringLiteral("X"));

  auto* layout = new QGridLayout(this);
  layout->addWidget(Label1, 0, 0);
  layout->addWidget(SpeedButton5, 0, 1, Qt::AlignRight);
  layout->addWidget(Label2, 1, 0, 1, 2);
  layout->addWidget(CheckListBox1, 2, 0, 1, 2);
  layout->addWidget(CheckBox1, 3, 0, 1, 2);
  layout->addWidget(SpeedButton1, 4, 0, 1, 2);
  layout->setRowStretch(2, 1);

  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_sizshkod::SpeedButton1Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &Tf_sizshkod::SpeedButton5Click);
  created();
}

void Tf_sizshkod::showFor(const QString& codeText, const QString& name, QPoint placement) {
  // With the setting off or the file absent the tick list is not touched and keeps the items and
  // ticks of an earlier opening.
  if (services_.settings.siz) {
    const SizeRange range = readSizeRange(sizeRangePath(shell::programFolder()));
    if (range.exists) {
      CheckListBox1->setItems(range.sizes);
      if (!range.error.isEmpty()) say(range.error);
    }
  }
  move(placement);
  Label1->setText(codeText);
  Label2->setText(name);
  show();
  raise();
}

void Tf_sizshkod::SpeedButton1Click() {
  const QString code = Label1->text();
  QStringList barcodes;
  for (int i = 0; i < CheckListBox1->count(); ++i) {
    if (!CheckListBox1->checked(i)) continue;
    const SizeBarcode made = sizeBarcode(code, CheckListBox1->item(i)->text());
    if (!made.error.isEmpty()) {
      say(made.error);
      return;
    }
    barcodes << made.barcode;
  }
  // The barcodes were made from the code as the label shows it; the hooks get it trimmed. With
  // nothing ticked this loop does nothing, but the steps after it still run. Each hook is tested
  // first, because calling an empty std::function throws.
  for (const QString& barcode : barcodes)
    if (hooks_.addShkod) hooks_.addShkod(code.trimmed(), barcode);
  if (CheckBox1->isChecked() && hooks_.addToPriceTags) hooks_.addToPriceTags(code.trimmed());
  if (hooks_.showExtraBarcodes) hooks_.showExtraBarcodes(code.trimmed());
  say(QStringLiteral("Выполнено"));
}

}  // namespace catalog
