#include "catalog/goods_pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace catalog {

namespace {

// Links followed before a path is given up as a loop.
constexpr int kMaxLinks = 40;

// The absolute path with every symbolic link resolved, also where its last
// parts do not exist yet: a dangling link is followed to where writing would
// go. Empty when the links loop.
QString resolvedPath(const QString& path, int links = 0) {
  if (links > kMaxLinks) return {};
  const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  if (info.exists()) return info.canonicalFilePath();
  if (info.isSymLink()) return resolvedPath(info.symLinkTarget(), links + 1);
  const QString parent = info.absolutePath();
  if (parent == info.absoluteFilePath()) return parent;  // the root
  const QString resolvedParent = resolvedPath(parent, links + 1);
  if (resolvedParent.isEmpty()) return {};
  return QDir::cleanPath(resolvedParent + u'/' + info.fileName());
}

}  // namespace

QString pictureLocationProblem(const QString& programFolder, const QString& path) {
  const QString folder = resolvedPath(programFolder);
  const QString resolved = resolvedPath(path);
  if (!folder.isEmpty() && !resolved.isEmpty() &&
      (resolved == folder || resolved.startsWith(folder.endsWith(u'/') ? folder : folder + u'/')))
    return {};
  return QStringLiteral("Путь %1 ведёт за пределы папки программы; изображение не используется.")
      .arg(QDir::toNativeSeparators(path));
}

QString pictureCodeProblem(const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("Не указан код товара для изображения.");
  for (const QChar c : trimmed) {
    if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
      return QStringLiteral("Код товара \"%1\" не может быть именем файла изображения.").arg(trimmed);
  }
  if (trimmed.contains(QStringLiteral("..")))
    return QStringLiteral("Код товара \"%1\" не может быть именем файла изображения.").arg(trimmed);
  return {};
}

QString picturesFolder(const QString& programFolder) { return programFolder + QStringLiteral("images/"); }

QString picturePath(const QString& programFolder, const QString& code) {
  if (!pictureCodeProblem(code).isEmpty()) return {};
  return picturesFolder(programFolder) + code.trimmed() + QStringLiteral(".jpg");
}

PictureStoreResult storePicture(const QString& programFolder, const QString& code, const QByteArray& jpegBytes) {
  PictureStoreResult result;
  result.error = pictureCodeProblem(code);
  if (!result.error.isEmpty()) return result;
  if (jpegBytes.isEmpty()) {
    result.error = QStringLiteral("Нет изображения для записи.");
    return result;
  }
  const QString folder = picturesFolder(programFolder);
  const QString path = picturePath(programFolder, code);
  // A link named "images" or like the picture must not carry the file away.
  result.error = pictureLocationProblem(programFolder, path);
  if (!result.error.isEmpty()) return result;
  if (!QDir().mkpath(folder)) {
    result.error = QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(folder));
    return result;
  }
  result.error = pictureLocationProblem(programFolder, path);
  if (!result.error.isEmpty()) return result;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(jpegBytes) != jpegBytes.size() || !file.commit()) {
    result.error =
        QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return result;
  }
  result.ok = true;
  result.path = path;
  return result;
}

}  // namespace catalog
