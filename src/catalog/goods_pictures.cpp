/*
 * Turns a goods code into the path of its picture and writes JPEG bytes there. The code is checked
 * first because it becomes part of a path, then the resulting location is checked against the
 * program folder, and the bytes are written last. Each step reports through a message text, where
 * an empty text means it passed, so storePicture returns at the first text that is not empty.
 */
#include "catalog/goods_pictures.h"
#include "shell/program_folder.h"
#include "shell/whole_file.h"

#include <QDir>
#include <QFileInfo>

namespace catalog {

QString pictureLocationProblem(const QString& programFolder, const QString& path) {
  if (shell::liesUnderFolder(programFolder, path)) return {};
  return QStringLiteral("Путь %1 ведёт за пределы папки программы; изображение не используется.")
      .arg(QDir::toNativeSeparators(path));
}

QString pictureCodeProblem(const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("Не указан код товара для изображения.");
  // The loop sees the trimmed code, so a line break at either end is dropped while one in the
  // middle is refused. A code such as "a/b" would otherwise name a file in a subfolder.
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
  // Checked again because mkpath has run since the first check: folders that did not exist then
  // exist now, and the path may resolve differently.
  result.error = pictureLocationProblem(programFolder, path);
  if (!result.error.isEmpty()) return result;
  result.error = shell::writeWholeFile(path, jpegBytes);
  if (!result.error.isEmpty()) return result;
  result.ok = true;
  result.path = path;
  return result;
}

}  // namespace catalog
