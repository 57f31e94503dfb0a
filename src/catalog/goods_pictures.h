// Goods pictures "images/<code>.jpg": the file of a code, and storing one inside the program folder.
#pragma once

#include <QByteArray>
#include <QString>

namespace catalog {

// A goods item's picture is "images/<trimmed code>.jpg" under the program
// folder; the file name is the only link between the item and its picture.

// The reason a code cannot name a picture file; empty when it can. The code
// becomes a file name, so anything that could leave the folder is refused.
QString pictureCodeProblem(const QString& code);

// "<programFolder>images/" (programFolder ends with '/').
QString picturesFolder(const QString& programFolder);

// The picture file of the trimmed code; empty when the code is refused.
QString picturePath(const QString& programFolder, const QString& code);

// Empty when `path` lies inside the program folder once every symbolic link
// on the way is resolved (also a link whose target does not exist yet, and
// the folder's own links); else the refusal naming the path. A link inside
// the folder that points outside it is outside.
QString pictureLocationProblem(const QString& programFolder, const QString& path);

struct PictureStoreResult {
  bool ok = false;
  QString path;   // the file written
  QString error;  // why nothing was written
};

// Writes the JPEG bytes as the picture of `code`, creating the folder
// "images" first and replacing an older picture only once the new one is
// complete on disk. Nothing is created or written outside the program folder.
PictureStoreResult storePicture(const QString& programFolder, const QString& code, const QByteArray& jpegBytes);

}  // namespace catalog
