#include "app/main_window.h"
#include "shell/program_folder.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("derado7re(x64)"));

  shell::Db db;
  app::TForm1 form1(db);
  form1.show();
  form1.FormCreate(shell::DatabaseSettings::defaults(shell::programFolder()));
  return QApplication::exec();
}
