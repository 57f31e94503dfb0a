#include "app/main_window.h"

#include "shell/program_folder.h"
#include "shell/shared_routines.h"

#include <QDate>
#include <QHBoxLayout>
#include <QMessageBox>

namespace app {

namespace {
const QString kNotConnected = QStringLiteral("ВНИМАНИЕ! К базе данных не подсоединились");
}

TForm1::TForm1(shell::Db& db, MessageSink messages, QWidget* parent)
    : QMainWindow(parent), db_(db), messages_(std::move(messages)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("derado7re(x64)"));
  auto* bar = new QWidget(this);
  auto* layout = new QHBoxLayout(bar);
  Label5 = new QLabel(bar);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label2 = new QLabel(QStringLiteral("Версия (x64)"), bar);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label1 = new QLabel(bar);
  Label1->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(Label5);
  layout->addWidget(Label2);
  layout->addWidget(Label1, 1);
  setCentralWidget(bar);
  move(5, 5);
}

void TForm1::FormCreate(const shell::DatabaseSettings& settings) {
  progDir_ = shell::programFolder();
  Label5->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
  QString failure;
  try {
    shell::setUpConnection(db_, settings, progDir_);
  } catch (const shell::DbError& error) {
    failure = error.text();
  }
  if (!failure.isEmpty() || !db_.isConnected()) {
    Label1->setText(kNotConnected);
    showMessage(failure.isEmpty() ? kNotConnected : failure);
    return;
  }
  Label1->setText(QStringLiteral("База данных: ") + db_.params().databaseName);
  Label2->setText(QStringLiteral("Версия (x64)-") + shell::ReadVersion());
}

void TForm1::showMessage(const QString& text) {
  if (messages_) {
    messages_(text);
    return;
  }
  QMessageBox::warning(this, windowTitle(), text);
}

}  // namespace app
