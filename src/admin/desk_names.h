// The desks attached to the database named as people know them: the computer and the till.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace admin {

// Names this desk on its connection, at log-in and at every connect: its id
// (fiscal::setCashDesk), which the rows it writes keep and its X and Z
// reports look for, and its readable name ("computer/till") for the other
// desks to see (tellDeskName). Each under a variable of its own.
void nameDesk(shell::Db& db, const QString& deskId, const QString& readableName);

// Tells the other attachments which desk this connection is, as people know
// it ("computer/till"): a session context variable of the attachment
// (DERADO7RE_DESK_NAME), which the monitoring tables show to the others; the
// desk's id (DERADO7RE_DESK, read by the sales' trigger) is not touched.
// Nothing is left open: a transaction begun for it is rolled back. A failure
// is not the connection's: the desk is then named by its computer alone.
void tellDeskName(shell::Db& db, const QString& desk);

// The other attachments to the database as desks, each desk once, in the
// order met: the name a desk told at connect (a desk of an older program told
// it under the id's variable, a name with '/'); for an attachment that told
// none, the name its own process told on another attachment (a desk's reading
// connections), else its computer (or address) and its program's file name,
// as "kassa2: isql". Throws shell::DbError.
QStringList otherDesks(shell::Db& db);

// The same read in a transaction rolled back after; nullopt when they could
// not be read, `problem` then saying why.
std::optional<QStringList> checkOtherDesks(shell::Db& db, QString& problem);

}  // namespace admin
