#include "admin/desk_names.h"

#include "admin/backup.h"
#include "fiscal/cash_book.h"
#include "fiscal/desk_identity.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <vector>

namespace admin {

namespace {

// The desk's readable name. The desk's id has a variable of its own,
// DERADO7RE_DESK (fiscal::setCashDesk), which the sales' trigger reads.
const QString kDeskNameVariable = QStringLiteral("DERADO7RE_DESK_NAME");
// Where a desk of an older program told its readable name.
const QString kFormerNameVariable = QStringLiteral("DERADO7RE_DESK");

struct Attachment {
  QString process;  // the computer (or address) and the process number
  QString desk;     // the name the attachment told; empty when none
  QString plain;    // the computer and the program, for one that told none
};

}  // namespace

void nameDesk(shell::Db& db, const QString& deskId, const QString& readableName) {
  fiscal::setCashDesk(db, deskId);
  tellDeskName(db, readableName);
}

void tellDeskName(shell::Db& db, const QString& desk) {
  const bool open = db.inTransaction();
  try {
    db.scalar(QStringLiteral("select rdb$set_context('USER_SESSION', ?, ?) from RDB$DATABASE"),
              {kDeskNameVariable, desk.left(255)});
    if (!open && db.openPostingUnits() == 0) db.rollback();
  } catch (const shell::DbError&) {
    if (!open && db.inTransaction() && db.openPostingUnits() == 0) rollbackQuietly(db);
  }
}

QStringList otherDesks(shell::Db& db) {
  std::vector<Attachment> attachments;
  {
    QSqlQuery q = db.exec(
        QStringLiteral("select trim(coalesce(a.mon$remote_host, '')), trim(coalesce(a.mon$remote_address, '')), "
                       "coalesce(a.mon$remote_pid, 0), trim(coalesce(a.mon$remote_process, '')), trim(a.mon$user), "
                       "(select first 1 v.mon$variable_value from mon$context_variables v "
                       "where v.mon$attachment_id = a.mon$attachment_id and v.mon$variable_name = ?), "
                       "(select first 1 v.mon$variable_value from mon$context_variables v "
                       "where v.mon$attachment_id = a.mon$attachment_id and v.mon$variable_name = ?) "
                       "from mon$attachments a where a.mon$attachment_id <> current_connection "
                       "and coalesce(a.mon$system_flag, 0) = 0 order by a.mon$attachment_id"),
        {kDeskNameVariable, kFormerNameVariable});
    while (shell::Db::next(q)) {
      const QString host = q.value(0).toString();
      const QString address = q.value(1).toString();
      const QString computer = !host.isEmpty() ? host : address.section(u'/', 0, 0);
      const QString program = QFileInfo(q.value(3).toString().replace(u'\\', u'/')).fileName();
      QString plain = computer;
      if (!program.isEmpty()) plain += (plain.isEmpty() ? QString() : QStringLiteral(": ")) + program;
      if (plain.isEmpty()) plain = q.value(4).toString();
      QString desk = q.value(5).toString().trimmed();
      // An id tells people nothing; an older program's desk put its name there.
      if (const QString former = q.value(6).toString().trimmed(); desk.isEmpty() && fiscal::isFormerDeskName(former))
        desk = former;
      attachments.push_back({computer + u'#' + q.value(2).toString(), desk, plain});
    }
  }
  QStringList desks;
  for (const Attachment& attachment : attachments) {
    QString name = attachment.desk;
    for (const Attachment& other : attachments)
      if (name.isEmpty() && other.process == attachment.process) name = other.desk;
    if (name.isEmpty()) name = attachment.plain;
    if (!desks.contains(name)) desks << name;
  }
  return desks;
}

std::optional<QStringList> checkOtherDesks(shell::Db& db, QString& problem) {
  try {
    QStringList desks = otherDesks(db);
    rollbackQuietly(db);
    return desks;
  } catch (const shell::DbError& error) {
    rollbackQuietly(db);
    problem = QStringLiteral("Не удалось узнать, кто ещё подключён к базе данных: %1").arg(error.text());
    return std::nullopt;
  }
}

}  // namespace admin
