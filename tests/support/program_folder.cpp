/*
 * Points the program's folder lookup at temporary folders and puts it back when the objects end.
 * TemporaryProgramFolder serves one test and restores the folder set before it, so it can stand
 * inside a ScratchProgramFolder, which serves the whole run and ends by setting an empty folder.
 */
#include "support/program_folder.h"

#include "shell/program_folder.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

TemporaryProgramFolder::TemporaryProgramFolder(bool withDatabase)
    : path_(dir_.path() + u'/'), previous_(shell::programFolder()) {
  // previous_ was taken in the initialiser list, before this call replaces the value.
  shell::setProgramFolder(path_);
  if (withDatabase && !copyTemplateDatabase(path_ + QStringLiteral("derado7re.fdb")))
    throw std::runtime_error("cannot copy the template database");
}

TemporaryProgramFolder::~TemporaryProgramFolder() { shell::setProgramFolder(previous_); }

ScratchProgramFolder::ScratchProgramFolder() {
  const QDir program(QCoreApplication::applicationDirPath());
  const QDir scratch(dir_.path());
  // Folders usually carry the execute bit too, hence the isFile() test: without it they would be
  // skipped along with the programs.
  for (const QFileInfo& entry : program.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    // The programs themselves and what a run leaves stay out.
    if (entry.isFile() && entry.isExecutable()) continue;
    const QString name = entry.fileName();
    if (name.endsWith(QStringLiteral(".log"), Qt::CaseInsensitive) ||
        name.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive) ||
        name.endsWith(QStringLiteral(".fdb"), Qt::CaseInsensitive) || name == u"archive")
      continue;
    QFile::link(entry.absoluteFilePath(), scratch.filePath(name));
  }
  shell::setProgramFolder(dir_.path());
}

ScratchProgramFolder::~ScratchProgramFolder() { shell::setProgramFolder(QString()); }

bool TemporaryProgramFolder::write(const QString& relative, const QByteArray& bytes) const {
  // Parent folders come first, since opening a file for writing does not create them.
  QDir().mkpath(QFileInfo(path_ + relative).absolutePath());
  QFile file(path_ + relative);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray TemporaryProgramFolder::read(const QString& relative) const {
  QFile file(path_ + relative);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace testsupport
