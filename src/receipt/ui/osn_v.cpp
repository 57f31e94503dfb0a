/*
 * Runs a small tool window that collects a text, a document number and a date and returns them as
 * one string. The caller opens it with showFor and leaves a callback there; BitBtn1Click joins the
 * three fields with basisText, passes the result to that callback and hides the window. The
 * confirm button acts as the gate between the two: a reset disables it, and leaving the number
 * field or changing the date enables it again.
 */
#include "receipt/ui/osn_v.h"

#include "shell/ui/document_steps.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace receipt {

// Text "A", number "15" and date "D" give "A--15--от--D--". Nothing is escaped, so a double dash
// inside the text looks like a separator.
QString basisText(const QString& text, const QString& number, const QString& date) {
  return text + QStringLiteral("--") + number + QStringLiteral("--от--") + date + QStringLiteral("--");
}

Tf_osn_v::Tf_osn_v(const shell::FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Ввод данных"));
  setWindowFlags(Qt::Tool);
  Label1 = add<shell::TLabel>(QStringLiteral("Label1"), QStringLiteral("Ввод данных для поля \"Основание\""));
  Label2 = add<shell::TLabel>(QStringLiteral("Label2"), QStringLiteral("Текст"));
  Edit2 = add<shell::TEdit>(QStringLiteral("Edit2"), QStringLiteral("№ док."));
  Label3 = add<shell::TLabel>(QStringLiteral("Label3"), QStringLiteral("Номер документа"));
  Edit1 = add<shell::TEdit>(QStringLiteral("Edit1"));
  Label4 = add<shell::TLabel>(QStringLiteral("Label4"), QStringLiteral("Дата накладной"));
  DateEdit3 = add<shell::TDateEdit>(QStringLiteral("DateEdit3"));
  BitBtn1 = add<shell::TBitBtn>(QStringLiteral("BitBtn1"), QStringLiteral("Внести"));
  SpeedButton4 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton4"), QStringLiteral("x"));
  Edit2->setHint(QStringLiteral("Текст от номера отделяется двойным тире (--)"));
  SpeedButton4->setAutoRaise(true);
  auto* layout = new QGridLayout(this);
  layout->addWidget(Label1, 0, 0, 1, 2);
  layout->addWidget(SpeedButton4, 0, 2);
  layout->addWidget(Label2, 1, 0);
  layout->addWidget(Edit2, 1, 1, 1, 2);
  layout->addWidget(Label3, 2, 0);
  layout->addWidget(Edit1, 2, 1, 1, 2);
  layout->addWidget(Label4, 3, 0);
  layout->addWidget(DateEdit3, 3, 1, 1, 2);
  layout->addWidget(BitBtn1, 4, 1, 1, 2);
  resize(259, 153);
  Edit1->installEventFilter(this);
  DateEdit3->installEventFilter(this);
  connect(DateEdit3, &QLineEdit::textChanged, this, [this] { BitBtn1->setEnabled(true); });
  connect(BitBtn1, &QPushButton::clicked, this, &Tf_osn_v::BitBtn1Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &QWidget::hide);
  created();
}

void Tf_osn_v::showFor(QPoint place, bool reset, std::function<void(const QString&)> accepted) {
  accepted_ = std::move(accepted);
  // Without a reset the number, the date and the button's state stay as they were last left. The
  // text in Edit2 is kept in both cases.
  if (reset) {
    Edit1->clear();
    DateEdit3->setDate(QDate::currentDate());
    // Must follow setDate: a changed date text enables the button through the connection made in
    // the constructor.
    BitBtn1->setEnabled(false);
  }
  move(place);
  shell::bringBack(this, Edit2);
}

void Tf_osn_v::BitBtn1Click() {
  if (!BitBtn1->isEnabled()) return;
  if (accepted_) accepted_(basisText(Edit2->text(), Edit1->text(), DateEdit3->text()));
  hide();
}

bool Tf_osn_v::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the number field is enough to enable the button, even if the field is empty.
  if (watched == Edit1 && event->type() == QEvent::FocusOut) BitBtn1->setEnabled(true);
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Either Enter key moves on to the date, and the focus loss this causes enables the button
    // through the check above.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      DateEdit3->setFocus();
      return true;
    }
  }
  return FormBase::eventFilter(watched, event);
}

}  // namespace receipt
