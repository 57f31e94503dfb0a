#include "support/program_folder.h"

#include "shell/program_folder.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

TemporaryProgramFolder::TemporaryProgramFolder(bool withDatabase) : path_(dir_.path() + u'/') {
  shell::setProgramFolder(path_);
  if (withDatabase && !copyTemplateDatabase(path_ + QStringLiteral("derado7re.fdb")))
    throw std::runtime_error("cannot copy the template database");
}

TemporaryProgramFolder::~TemporaryProgramFolder() { shell::setProgramFolder(QString()); }

bool TemporaryProgramFolder::write(const QString& relative, const QByteArray& bytes) const {
  QDir().mkpath(QFileInfo(path_ + relative).absolutePath());
  QFile file(path_ + relative);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray TemporaryProgramFolder::read(const QString& relative) const {
  QFile file(path_ + relative);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace testsupport
