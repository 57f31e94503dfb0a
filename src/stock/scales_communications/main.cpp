// ScalesCommunications: the stand-in for the label scales' network program; it keeps the PLUs it is sent.
//
//   ScalesCommunications WRITE <scale> <Products.csv>
//
// The PLUs of the file (the lines after the title) replace what scale
// <scale> held, in devices/labelscales/scale<scale>.csv of the program
// folder (the folder of this program, or DERADO7RE_HOME), and the command
// goes on a log beside them. Exit code 0 when written, 1 for bad arguments,
// 2 when the file cannot be read or the PLUs cannot be kept.

#include "shell/number_locale.h"
#include "shell/whole_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  shell::keepPointInNumbers();
  const QStringList args = app.arguments().mid(1);
  QTextStream err(stderr);
  bool scaleOk = false;
  const int scale = args.size() == 3 ? args[1].toInt(&scaleOk) : 0;
  if (args.size() != 3 || args[0].compare(QStringLiteral("WRITE"), Qt::CaseInsensitive) != 0 || !scaleOk) {
    err << "usage: ScalesCommunications WRITE <scale> <file>\n";
    return 1;
  }
  QString home = qEnvironmentVariable("DERADO7RE_HOME");
  if (home.isEmpty()) home = QCoreApplication::applicationDirPath();
  const QString folder = QDir(home).filePath(QStringLiteral("devices/labelscales"));
  QFile source(args[2]);
  if (!source.open(QIODevice::ReadOnly)) {
    err << "cannot read " << args[2] << "\n";
    return 2;
  }
  QList<QByteArray> lines = source.readAll().split('\n');
  QByteArray plus;
  int count = 0;
  for (int i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    if (line.isEmpty()) continue;
    plus += line + "\n";
    ++count;
  }
  const QString kept = QDir(folder).filePath(QStringLiteral("scale%1.csv").arg(scale));
  const QString error =
      QDir().mkpath(folder) ? shell::writeWholeFile(kept, lines.value(0).trimmed() + "\n" + plus) : kept;
  if (!error.isEmpty()) {
    err << "cannot write " << kept << ": " << error << "\n";
    return 2;
  }
  QFile log(QDir(folder).filePath(QStringLiteral("received.log")));
  if (log.open(QIODevice::Append)) {
    log.write(QStringLiteral("%1 WRITE %2 %3: %4 PLU\n")
                  .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                  .arg(scale)
                  .arg(args[2])
                  .arg(count)
                  .toUtf8());
  }
  return 0;
}
