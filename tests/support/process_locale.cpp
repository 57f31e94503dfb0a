/*
 * Finds or builds a Russian C locale and switches the process to a locale for the length of a
 * test. russianLocale() tries the installed one first, then compiles one into a shared temporary
 * folder and tries again. ProcessLocale changes global state of the whole process, so objects of
 * it must end in reverse order of their making.
 */
#include "support/process_locale.h"

#include "shell/number_locale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>

namespace testsupport {

namespace {

constexpr const char* kRussian = "ru_RU.UTF-8";

bool available(const char* name) {
  // Copied into a string, because a later setlocale() may overwrite the text it returned.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  const bool found = std::setlocale(LC_ALL, name) != nullptr;
  std::setlocale(LC_ALL, before.c_str());
  return found;
}

// localedef from the system's locale sources into a folder of our own;
// test programs running side by side each compile into a folder of their
// own and the first one's rename wins.
bool compileRussian(const QString& folder) {
  if (QFileInfo::exists(folder + QStringLiteral("/") + QString::fromLatin1(kRussian) + QStringLiteral("/LC_NUMERIC")))
    return true;
  QDir().mkpath(QFileInfo(folder).absolutePath());
  // Made beside the target, so the rename stays within one file system.
  QTemporaryDir scratch(folder + QStringLiteral(".XXXXXX"));
  if (!scratch.isValid()) return false;
  QProcess localedef;
  localedef.start(QStringLiteral("localedef"),
                  {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"),
                   QStringLiteral("UTF-8"), scratch.filePath(QString::fromLatin1(kRussian))});
  if (!localedef.waitForFinished(120'000)) return false;
  if (!QFileInfo::exists(scratch.filePath(QString::fromLatin1(kRussian) + QStringLiteral("/LC_NUMERIC")))) return false;
  // The rename fails when another program's folder is already there; ours is then removed, and the
  // check below accepts the other one.
  if (QDir().rename(scratch.path(), folder)) scratch.setAutoRemove(false);
  return QFileInfo::exists(folder + QStringLiteral("/") + QString::fromLatin1(kRussian) +
                           QStringLiteral("/LC_NUMERIC"));
}

}  // namespace

std::string russianLocale() {
  static const std::string name = [] {
    if (available(kRussian)) return std::string(kRussian);
    const QString folder = QDir::temp().filePath(QStringLiteral("derado7re_locales"));
    if (!compileRussian(folder)) return std::string();
    // Must be set before the second try, which finds the compiled locale only through it.
    qputenv("LOCPATH", QFile::encodeName(folder));
    return available(kRussian) ? std::string(kRussian) : std::string();
  }();
  return name;
}

ProcessLocale::ProcessLocale(const std::string& name) : before_(std::setlocale(LC_ALL, nullptr)) {
  set_ = !name.empty() && std::setlocale(LC_ALL, name.c_str()) != nullptr;
  // Read before the start-up step, which may change the point.
  localePoint_ = currentPoint();
  shell::keepPointInNumbers();
}

ProcessLocale::~ProcessLocale() { std::setlocale(LC_ALL, before_.c_str()); }

std::string ProcessLocale::currentPoint() { return std::localeconv()->decimal_point; }

}  // namespace testsupport
