#include "wholesale/wholesale_posting.h"

#include "shell/drill_points.h"
#include "shell/posted_elsewhere.h"
#include "shell/posting_unit.h"
#include "stock/ledger_rows.h"
#include "wholesale/wholesale_saving.h"
#include "wholesale/wholesale_totals.h"

#include <QRandomGenerator>
#include <QThread>

namespace wholesale {

namespace {

struct Attempt {
  QString errors;
  bool conflict = false;
  std::vector<PostedLine> lines;

  void fail(const QString& reason, const shell::DbError* error = nullptr) {
    errors += u' ' + reason + u';';
    if (error && error->isUpdateConflict()) conflict = true;
  }
};

enum class AttemptEnd { Committed, RolledBack };

// The rows of the posting, read back from what the save wrote.
std::vector<stock::LedgerRow> ledgerRows(shell::Db& db, const WholesaleDocument& document, Attempt& attempt) {
  const qint64 key = document.opt_doc_id;
  QSqlQuery header = db.exec(QStringLiteral("select FDATE, FTIME, FSKLAD from TJOPT where FID = ?"), {key});
  if (!shell::Db::next(header))
    throw shell::DbError(QStringLiteral("Нет документа в журнале опта"), QStringLiteral("select from TJOPT"),
                         QString());
  const QDate date = header.value(0).toDate();
  const QTime time = header.value(1).toTime();
  const int warehouse = header.value(2).toInt();
  QSqlQuery lines =
      db.exec(QStringLiteral("select a.FTOVAR, a.FKOL, a.FUP, a.FCENAZ, a.FSUMZS, a.FSUMRS, a.FNS, a.FCENAO, a.FSUMOS, "
                             "b.FCENAR from TDDRASCHOD a left join TNOMENKL b on b.FID = a.FTOVAR where a.FNUMDOC = ? "
                             "order by a.FID"),
              {u'-' + QString::number(key)});
  std::vector<stock::LedgerRow> rows;
  while (shell::Db::next(lines)) {
    stock::LedgerRow row;
    row.number = QString::number(key);
    row.date = date;
    row.time = time;
    row.goods = lines.value(0).toInt();
    row.quantity = Currency::fromVariant(lines.value(1));
    row.packages = lines.value(2).toInt();
    row.purchasePrice = Currency::fromVariant(lines.value(3));
    row.purchaseSum = Currency::fromVariant(lines.value(4));
    row.retailSum = Currency::fromVariant(lines.value(5));
    row.line = lines.value(6).toInt();
    row.wholesalePrice = Currency::fromVariant(lines.value(7));
    row.wholesaleSum = Currency::fromVariant(lines.value(8));
    row.retailPrice = Currency::fromVariant(lines.value(9));
    row.warehouse = warehouse;
    row.firmCode = document.firmCode();
    row.direction = document.isReturn() ? stock::Direction::In : stock::Direction::Out;
    row.document = stock::LedgerDocument::Posting;
    rows.push_back(row);
    attempt.lines.push_back({QString::number(row.goods), row.quantity, *row.wholesalePrice});
  }
  return rows;
}

void writePosting(const sale::SaleContext& context, const WholesaleDocument& document, Attempt& attempt) {
  shell::Db& db = context.db();
  try {
    stock::writeLedgerRows(db, ledgerRows(db, document, attempt));
  } catch (const stock::LedgerRowFailed& failed) {
    attempt.fail(context.mess(44, 3) + u' ' + failed.goods(), &failed.error());
    return;
  } catch (const shell::DbError& error) {
    attempt.fail(context.mess(44, 3), &error);
    return;
  }
  shell::drillPoint("opt-ledger-written");

  try {
    if (document.card && document.card->fid != 0)
      db.exec(QStringLiteral("update TVIP set FSKIDKAM = coalesce(FSKIDKAM, 0) + ? where FID = ?"),
              {document.card->discount.toVariant(), document.card->fid});
  } catch (const shell::DbError& error) {
    attempt.fail(QStringLiteral("Ошибка при записи скидки по карте клиента"), &error);
    return;
  }

  const shell::Settings& s = context.settings();
  QString sets = QStringLiteral("FREG1 = 1");
  if (document.isReturn()) sets += QStringLiteral(", FREG2 = 1");
  if (s.vbs_save) sets += QStringLiteral(", FREG3 = 1");
  try {
    // Only while it is still unposted: another desk may have posted the
    // same document meanwhile, and it must not go to the ledger twice.
    const int marked =
        db.exec(QStringLiteral("update TJOPT set ") + sets + QStringLiteral(" where FID = ? and FREG1 = 0 and FUD = 0"),
                {document.opt_doc_id})
            .numRowsAffected();
    if (marked == 0) {
      const QVariant posted = db.scalar(QStringLiteral("select FREG1 from TJOPT where FID = ?"), {document.opt_doc_id});
      const QString number = QString::number(document.opt_doc_id);
      attempt.fail(posted.isValid() && posted.toInt() == 1
                       ? shell::postedElsewhereText(number)
                       : shell::elsewhereText(shell::ElsewhereState::Deleted, number));
    }
  } catch (const shell::DbError& error) {
    // Another desk's claim of the same row: its posting is under way or has
    // just committed; a new transaction (the retry) sees which.
    attempt.fail(error.isUpdateConflict() ? shell::postingElsewhereText(QString::number(document.opt_doc_id))
                                          : context.mess(44, 2),
                 &error);
    return;
  }
  shell::drillPoint("opt-journal-marked");
}

AttemptEnd postOnce(const sale::SaleContext& context, const WholesaleDocument& document, Attempt& attempt) {
  try {
    shell::PostingUnit unit(context.db());
    writePosting(context, document, attempt);
    if (!attempt.errors.isEmpty()) return AttemptEnd::RolledBack;
    shell::drillPoint("opt-before-commit");
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    return AttemptEnd::Committed;
  } catch (const shell::DbError& error) {
    attempt.fail(QStringLiteral("Ошибка записи проведения в БД"), &error);
    return AttemptEnd::RolledBack;
  }
}

// "Вы уверены?" while the shared transaction is held: no timer and no other
// window commits while the answer waits. Nothing is written under the hold.
bool confirmPosting(const sale::SaleContext& context) {
  shell::Db& db = context.db();
  const bool fresh = !db.inTransaction();
  std::optional<shell::PostingUnit> hold;
  try {
    hold.emplace(db);
  } catch (const shell::DbError&) {
    // Without a transaction to hold the question is asked all the same.
  }
  const bool yes = context.question({context.mess(3, 18), context.mess(3, 1), true});
  if (hold) hold->rollback();
  hold.reset();
  if (fresh && db.inTransaction() && db.openPostingUnits() == 0) {
    try {
      db.rollback();
    } catch (const shell::DbError&) {
      // Nothing was written under the hold.
    }
  }
  return yes;
}

}  // namespace

QString optPostingLogLine(const WholesaleDocument& document, const std::vector<PostedLine>& lines,
                          const QDateTime& moment) {
  QString text = moment.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QStringLiteral(" ---");
  const QString kind = QString::number(document.isReturn() ? 1 : 0);
  // Numbers with a point, as every line of the operations log writes them.
  for (const PostedLine& line : lines)
    text += QStringLiteral("-=S") + kind + QStringLiteral(" code=") + line.goods + QStringLiteral("-qw=") +
            line.quantity.toString() + QStringLiteral("-price=") + line.price.toString();
  return text;
}

QString optSummaryLogLine(const QString& kindText, qint64 key, const QString& user, const QDateTime& moment) {
  return moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("-opt-") + kindText + u' ' +
         QString::number(key) + QStringLiteral("-operator-") + user;
}

namespace {

// After a failed save that was to replace the stored document `replaced`:
// the text saying that another desk posted it or is posting it, empty when
// no other desk was in the way. An update conflict with that desk ended
// the save's transaction, so the row read now shows its work; any other
// failure took the save back in the same transaction, which still sees the
// row unchanged.
QString replacedElsewhereText(shell::Db& db, qint64 replaced) {
  try {
    QSqlQuery row = db.exec(QStringLiteral("select FREG1, FUD from TJOPT where FID = ?"), {replaced});
    const QString number = QString::number(replaced);
    if (!shell::Db::next(row)) return shell::elsewhereText(shell::ElsewhereState::Deleted, number);
    if (row.value(0).toInt() == 1) return shell::postedElsewhereText(number);
    // Replaced by another desk's save, whose posting follows it at once.
    if (row.value(1).toInt() != 0) return shell::postingElsewhereText(number);
    return {};
  } catch (const shell::DbError&) {
    return {};  // the save's own failure is all there is to tell
  }
}

// A posting that failed for `reasons`: kept in the document, which stays
// unposted, and told with mess(3,55) before them.
PostingResult failed(const sale::SaleContext& context, WholesaleDocument& document, PostingResult result,
                     const QString& reasons) {
  document.post_errors = reasons;
  document.opt_posted = false;
  result.status = PostingStatus::Failed;
  context.tell(context.mess(3, 55) + reasons);
  return result;
}

}  // namespace

PostingResult ProvedRaschod_opt(const sale::SaleContext& context, WholesaleDocument& document) {
  PostingResult result;
  document.post_errors.clear();
  if (!context.settings().nowar && !confirmPosting(context)) return result;
  if (document.opt_posted) {
    context.tell(context.mess(3, 17));
    return result;
  }
  if (!document.clientId || document.clientName.trimmed().isEmpty()) {
    context.tell(context.mess(3, 16));
    return result;
  }
  if (document.buyerCode() == document.firmCode()) context.tell(context.mess(3, 26));

  // The save of a stored document waits with its messages: when it failed
  // on another desk's work, the operator is told what that desk made of it.
  const qint64 replaced = document.replacedKey();
  QStringList told;
  const sale::SaleContext quiet{context.services, [&told](const QString& text) { told << text; }, context.ask,
                                context.askBox};
  const SaveStatus saved = Save_Raschod_opt(replaced ? quiet : context, document);
  if (saved == SaveStatus::Failed && replaced) {
    if (const QString elsewhere = replacedElsewhereText(context.db(), replaced); !elsewhere.isEmpty()) {
      document.post_errors.clear();
      result.status = PostingStatus::Failed;
      context.tell(elsewhere);
      return result;
    }
  }
  for (const QString& text : told) context.tell(text);
  if (saved == SaveStatus::Refused) return result;
  if (saved == SaveStatus::Failed) return failed(context, document, result, document.post_errors);
  shell::drillPoint("opt-saved");
  return postSavedDocument(context, document);
}

PostingResult postSavedDocument(const sale::SaleContext& context, WholesaleDocument& document) {
  PostingResult result;
  const shell::Settings& s = context.settings();
  shell::Db& db = context.db();

  const bool fresh = !db.inTransaction();
  Attempt attempt;
  for (int round = 1;; ++round) {
    result.attempts = round;
    attempt = Attempt();
    if (postOnce(context, document, attempt) == AttemptEnd::Committed) break;
    if (fresh && db.inTransaction()) {
      try {
        db.rollback();
      } catch (const shell::DbError&) {
        // Nothing of the posting was committed either way.
      }
    }
    if (attempt.conflict && round < kOptPostingAttempts) {
      // Another desk posted the same goods: a pause of its own for each desk.
      QThread::msleep(static_cast<unsigned long>(round * 10 + QRandomGenerator::global()->bounded(20)));
      continue;
    }
    return failed(context, document, result, attempt.errors);
  }
  shell::drillPoint("opt-committed");

  document.opt_posted = true;
  document.opt_saved = true;
  document.card.reset();
  try {
    QSqlQuery header = db.exec(QStringLiteral("select FDATE, FTIME from TJOPT where FID = ?"), {document.opt_doc_id});
    if (shell::Db::next(header)) {
      document.e_numdoc = QString::number(document.opt_doc_id);
      document.e_date = header.value(0).toDate().toString(QStringLiteral("dd.MM.yyyy"));
      document.e_time = header.value(1).toTime().toString(QStringLiteral("hh:mm:ss"));
    }
  } catch (const shell::DbError&) {
    // Only the shown number waits for the next look at the journal.
    document.e_numdoc = QString::number(document.opt_doc_id);
  }
  if (s.commit_it && !s.usn) {
    // The transaction ends here, without reconnecting; the posting is durable
    // already, and what the window shows was read above.
    try {
      db.commit();
    } catch (const shell::DbError& error) {
      context.services.logs.WriteLog(shell::logTimeStamp(), error.text());
    }
  }
  if (!context.services.logs.WriteLogP(optPostingLogLine(document, attempt.lines, QDateTime::currentDateTime())))
    context.tell(context.mess(3, 53));
  result.status = PostingStatus::Posted;
  context.tell(QStringLiteral("Проведено по складу"));
  return result;
}

PostingResult postButton(const sale::SaleContext& context, WholesaleDocument& document) {
  Itogo(document);
  if (document.isEmpty()) {
    context.tell(context.mess(3, 35));
    return {};
  }
  for (int row = 1; row < document.rowCount(); ++row) {
    const QString quantity = document.cell(row, ColQuantity).trimmed();
    if (quantity.isEmpty() || quantity == u"0") {
      document.currentRow = row;
      context.tell(zeroQuantityText(context, document, row));
      return {};
    }
  }
  const PostingResult result = ProvedRaschod_opt(context, document);
  if (document.opt_posted && !context.settings().avtras)
    context.services.logs.WriteLogP(optSummaryLogLine(
        document.kindText(), document.opt_doc_id, context.services.session.user_name, QDateTime::currentDateTime()));
  return result;
}

}  // namespace wholesale
