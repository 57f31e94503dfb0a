// A temporary program folder for one test, with a copy of the template database.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary program folder for the length of a test: the program's files
// (INI, logs, lang, the database) are looked up there.
class TemporaryProgramFolder {
 public:
  // With `withDatabase`, a copy of the template database as derado7re.fdb.
  explicit TemporaryProgramFolder(bool withDatabase = true);
  ~TemporaryProgramFolder();
  TemporaryProgramFolder(const TemporaryProgramFolder&) = delete;
  TemporaryProgramFolder& operator=(const TemporaryProgramFolder&) = delete;

  QString path() const { return path_; }  // with a trailing '/'
  QString file(const QString& relative) const { return path_ + relative; }
  // Writes a file below the folder, making its folders.
  bool write(const QString& relative, const QByteArray& bytes) const;
  QByteArray read(const QString& relative) const;  // empty when missing

 private:
  QTemporaryDir dir_;
  QString path_;
  QString previous_;
};

// The program folder of a whole test program: a temporary folder that sees
// the program's own files beside the tests (forms, languages, manuals,
// texts) through links, so that what a test writes there (logs, settings,
// archives) never lands beside the real program. The test mains make one.
class ScratchProgramFolder {
 public:
  ScratchProgramFolder();
  ~ScratchProgramFolder();
  ScratchProgramFolder(const ScratchProgramFolder&) = delete;
  ScratchProgramFolder& operator=(const ScratchProgramFolder&) = delete;

 private:
  QTemporaryDir dir_;
};

}  // namespace testsupport
