// The desks attached to the database named as people know them: the computer and the till.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace admin {

// Tells the other attachments which desk this connection is ("computer/till",
// as its cash orders name it): a session context variable of the attachment,
// which the monitoring tables show to the others. Nothing is left open: a
// transaction begun for it is rolled back. A failure is not the connection's:
// the desk is then named by its computer alone.
void tellDeskName(shell::Db& db, const QString& desk);

// The other attachments to the database as desks, each desk once, in the
// order met: the name a desk told at connect; for an attachment that told
// none, the name its own process told on another attachment (a desk's reading
// connections), else its computer (or address) and its program's file name,
// as "kassa2: isql". Throws shell::DbError.
QStringList otherDesks(shell::Db& db);

// The same read in a transaction rolled back after; nullopt when they could
// not be read, `problem` then saying why.
std::optional<QStringList> checkOtherDesks(shell::Db& db, QString& problem);

}  // namespace admin
