// A desk's identity: an id made once and kept in the program folder, which stays the same whatever the computer's
// name and the desk's number become.
#pragma once

#include <QString>

namespace fiscal {

// The file in the program folder that keeps the desk's ids: one line a
// workplace, its key (thisWorkplace), '=' and the desk's id. A program folder
// copied to another computer makes an id of its own there, and two users of
// one terminal server sharing a program folder are two desks.
inline constexpr char kDeskFileName[] = "desk.ini";

// The workplace's key: this computer's own id as the system keeps it (it
// survives a rename of the computer; its name where the system keeps none)
// and the name of the system's user who runs the program.
QString thisWorkplace();

// The desk's id for `workplace` kept in the desk file of `folder`, made and
// written there at the first call. Empty when the file cannot be read or
// written; `error` says why then.
QString deskIdentity(const QString& folder, const QString& workplace, QString* error = nullptr);

// The name a desk's cash orders carried before desks kept an id: the
// computer's name and the desk's number (setting nkas, "Номер кассы").
QString formerDeskName(int deskNumber);

// Whether a desk's name is such a former name (ids have no '/').
bool isFormerDeskName(const QString& desk);

}  // namespace fiscal
