/*
 * Finds the program folder and turns stored, often Windows-style, paths into usable ones under it.
 * The folder is worked out afresh on each call, so an override set later affects only paths
 * resolved after it. resolveProgramPath builds on programFolder, and dialogStartFolder on both.
 * fileIgnoringCase and liesUnderFolder instead look at the disk, for spelling and for symbolic
 * links.
 */
#include "shell/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

// A function-local static is built on first use, so other static initialisers may call this early.
QString& overriddenFolder() {
  static QString folder;
  return folder;
}

}  // namespace

QString withSlash(QString folder) {
  folder = QDir::cleanPath(QDir::fromNativeSeparators(folder));
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

bool isWindowsDriveRoot(const QString& storedPath) {
  QString path = storedPath.trimmed();
  path.replace(u'\\', u'/');
  while (path.endsWith(u'/')) path.chop(1);
  // "c:\" has become "c:" by now. A longer path such as "c:/base" fails the size test.
  return path.size() == 2 && path[0].isLetter() && path[0].unicode() < 128 && path[1] == u':';
}

bool isAbsoluteStoredPath(const QString& storedPath) {
  QString path = storedPath.trimmed();
  path.replace(u'\\', u'/');
  // A drive-letter path from another system stays as typed, so that the
  // message about the missing file names it.
  return path.startsWith(u'/') || (path.size() > 2 && path[1] == u':' && path[2] == u'/');
}

QString fileIgnoringCase(const QString& folder, const QString& name) {
  const QString base = withSlash(folder);
  if (QFileInfo::exists(base + name)) return base + name;
  // The name filter ignores case but also reads *, ? and [ as wildcards, hence the full comparison
  // of each match below.
  const QStringList matches = QDir(base).entryList({name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& match : matches) {
    if (match.compare(name, Qt::CaseInsensitive) == 0) return base + match;
  }
  return base + name;
}

namespace {

// Links followed before a path is given up as a loop.
constexpr int kMaxLinks = 40;

// The absolute path with every symbolic link resolved, also where its last
// parts do not exist yet. Empty when the links loop.
QString resolvedPath(const QString& path, int links = 0) {
  if (links > kMaxLinks) return {};
  const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  if (info.exists()) return info.canonicalFilePath();
  // exists() follows links, so a link reaching this point has no target yet; its target path is
  // resolved instead.
  if (info.isSymLink()) return resolvedPath(info.symLinkTarget(), links + 1);
  const QString parent = info.absolutePath();
  if (parent == info.absoluteFilePath()) return parent;  // the root
  const QString resolvedParent = resolvedPath(parent, links + 1);
  if (resolvedParent.isEmpty()) return {};
  // For "/a/link/new.txt", where link leads to /b and new.txt is missing, this gives "/b/new.txt".
  return QDir::cleanPath(resolvedParent + u'/' + info.fileName());
}

}  // namespace

bool liesUnderFolder(const QString& folder, const QString& path) {
  const QString resolvedFolder = resolvedPath(folder);
  const QString resolved = resolvedPath(path);
  if (resolvedFolder.isEmpty() || resolved.isEmpty()) return false;
  // The added slash keeps "/srv/app2" from counting as inside "/srv/app".
  return resolved == resolvedFolder ||
         resolved.startsWith(resolvedFolder.endsWith(u'/') ? resolvedFolder : resolvedFolder + u'/');
}

QString programFolder() {
  if (!overriddenFolder().isEmpty()) return overriddenFolder();
  const QString home = qEnvironmentVariable("DERADO7RE_HOME");
  if (!home.isEmpty()) return withSlash(QFileInfo(home).absoluteFilePath());
  if (QCoreApplication::instance()) return withSlash(QCoreApplication::applicationDirPath());
  return withSlash(QDir::currentPath());
}

void setProgramFolder(const QString& folder) {
  // An empty folder removes the override.
  overriddenFolder() = folder.isEmpty() ? QString() : withSlash(QFileInfo(folder).absoluteFilePath());
}

QString resolveProgramPath(const QString& storedPath) {
  QString path = storedPath.trimmed();
  path.replace(u'\\', u'/');
  if (path.isEmpty()) return programFolder();
  // Must come before the absolute test, which would accept "c:/" as it stands.
  if (isWindowsDriveRoot(path)) return programFolder() + kDriveStandIn;
  if (isAbsoluteStoredPath(path)) return QDir::cleanPath(path);
  return QDir::cleanPath(programFolder() + path);
}

QString dialogStartFolder(const QString& storedFolder) {
  // Checked first because resolveProgramPath turns an empty text into the program folder.
  if (storedFolder.trimmed().isEmpty()) return {};
  const QString folder = resolveProgramPath(storedFolder);
  if (isWindowsDriveRoot(storedFolder)) QDir().mkpath(folder);
  return folder;
}

}  // namespace shell
