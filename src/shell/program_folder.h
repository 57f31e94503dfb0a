// The program folder and how stored paths and folders are used under it.
#pragma once

#include <QString>

namespace shell {

// prog_dir: the folder of the executable, or the folder named by the
// environment variable DERADO7RE_HOME. Ends with '/'.
QString programFolder();
// Overrides the folder for this process (tests, the settings switch).
void setProgramFolder(const QString& folder);

// A path as the settings write it ("forms\nomenkl.lrf", "C:\base\x.fdb",
// "/srv/x.fdb"): backslashes become '/', and a relative path lies under the
// program folder. A bare Windows drive stands for the folder "archive" there.
// The stored text is never changed; only its use is.
QString resolveProgramPath(const QString& storedPath);
// Whether a stored folder names only a Windows drive ("c:\", "D:", "e:/"),
// as the folder settings do by default. No such folder exists here, so the
// program uses kDriveStandIn of the program folder in its place.
bool isWindowsDriveRoot(const QString& storedPath);
inline const QString kDriveStandIn = QStringLiteral("archive");
// The folder a file or folder dialog opens in for a stored folder setting
// (`changfolder`, `ArchFolderz`, ...): the folder resolved as above, the
// stand-in of a bare drive made when it is missing, as the logs make it, so
// that the dialog never falls back to some other folder. An empty setting
// stays empty: the dialog's own choice.
QString dialogStartFolder(const QString& storedFolder);
// Whether a stored path names its place itself ("/srv/x", "C:\\x") rather than
// lying under the program folder.
bool isAbsoluteStoredPath(const QString& storedPath);
// The folder in '/' form, cleaned, ending with '/'.
QString withSlash(QString folder);

// Whether `path` lies in `folder` once every symbolic link on both is
// resolved, also a link whose target does not exist yet (where writing would
// go): a link inside the program folder that points elsewhere is elsewhere.
bool liesUnderFolder(const QString& folder, const QString& path);

// The file `name` in `folder` whatever the case of its letters, since a file
// copied from Windows or restored by hand may be spelt "derado7re.ini": the
// exact spelling first, else the first match in name order. When none
// exists, the exact spelling in the folder.
QString fileIgnoringCase(const QString& folder, const QString& name);

}  // namespace shell
