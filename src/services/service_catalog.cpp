/*
 * Builds the catalogue's select statements and carries out its reads and writes. The filter
 * functions only return SQL text with its bound values; serviceRows then replaces the ordering,
 * adds the page and runs the result. Typed search text travels as a bound value, and a column name
 * gets into the SQL only from a fixed list. Card and group changes run inside a posting unit, and
 * deletion only sets a flag, so a row can be made active again.
 */
#include "services/service_catalog.h"

#include "catalog/ean13.h"
#include "services/service_statements.h"
#include "shell/posting_unit.h"
#include "shell/shared_routines.h"

#include <limits>

namespace services {

namespace {

// serviceRows reads these columns by position, so a change of order here has to be repeated there
// and in serviceColumns. The sale window's two filters select just the first three.
const QString kColumns = QStringLiteral("fid, fdescr, fcena, fmaxskidka, fshkod, ffirm, fgroup");

// The statement's text without its order, ordered by the column (one of
// `allowed`, else `fallback`), ties broken on the key.
QString reordered(QString sql, const QString& field, const QStringList& allowed, const QString& fallback) {
  // A column name cannot be bound as a parameter, so it is matched against the allowed list before
  // it is joined to the SQL; an unknown name falls back silently.
  const QString order = allowed.contains(field.toLower()) ? field.toLower() : fallback;
  // Cuts from the last ordering onwards, so whatever must follow it, such as paging, has to be
  // added afterwards. A statement without an ordering is left whole.
  const qsizetype at = sql.lastIndexOf(QStringLiteral(" order by "));
  if (at >= 0) sql.truncate(at);
  sql = sql.trimmed() + QStringLiteral(" order by ") + order + QStringLiteral(" asc");
  // The key breaks ties between equal names or prices, which keeps the row order fixed from one
  // page to the next.
  if (order != QLatin1String("fid")) sql += QStringLiteral(", fid asc");
  return sql;
}

std::optional<Currency> cardAmount(const QString& text) {
  return shell::readAmount(text, shell::AmountRule::NotNegative);
}

}  // namespace

// The backslash is escaped as well, otherwise a typed one would act on the character after it. For
// example, 50%_a becomes 50\%\_a.
QString likeEscaped(const QString& text) {
  QString escaped;
  for (const QChar c : text) {
    if (c == u'\\' || c == u'%' || c == u'_') escaped += u'\\';
    escaped += c;
  }
  return escaped;
}

QString serviceBarcode(const QString& code) {
  QString digits = code.trimmed().left(12);
  if (digits.isEmpty()) return {};
  // isDigit also accepts digits of other scripts; these lie above '9' and are refused by the
  // second test.
  for (const QChar c : digits)
    if (!c.isDigit() || c.unicode() > u'9') return {};
  // The prefix keeps a code apart from the padding: with "2" for both, codes 1 and 17 would each
  // give 2 1 followed by ten sevens. As it is, 17 starts with 417.
  QString body = (digits.endsWith(u'7') ? QStringLiteral("4") : QStringLiteral("2")) + digits;
  // Code 123 becomes 2123 and is filled up to 212377777777. A code of 12 digits is one too long
  // after the prefix and loses its last digit, though that digit has already chosen the prefix.
  body = body.left(12);
  while (body.size() < 12) body += u'7';
  const std::optional<QChar> check = catalog::CalcCheckSum(body);
  return check ? body + *check : QString();
}

// Tariff 3 adds "tarif-3;" at the end. Tokens already in the text are kept, and no separator is
// put in front of the new one.
std::optional<QString> withTariff(const QString& properties, int tariff) {
  if (tariff < 0 || tariff > 9) return std::nullopt;
  return properties + QStringLiteral("tarif-") + QString::number(tariff) + u';';
}

const QStringList& serviceColumns() {
  static const QStringList columns = {"FID", "FDESCR", "FCENA", "FMAXSKIDKA", "FSHKOD", "FFIRM", "FGROUP"};
  return columns;
}

Statement serviceListStatement(ServiceView view) {
  return {QStringLiteral("select ") + kColumns + QStringLiteral(" from tusluga where fud = ? order by fdescr asc"),
          {view == ServiceView::Deleted ? 1 : 0}};
}

// Blank text leaves the pattern %%, which matches each active service whose extra properties are
// not null.
Statement propertyFilterStatement(const QString& text) {
  return {QStringLiteral("select ") + kColumns +
              QStringLiteral(" from tusluga where fud = 0 and fdopf like ? escape '\\' order by fdescr asc"),
          {u'%' + likeEscaped(text.trimmed()) + u'%'}};
}

Statement groupFilterStatement(int group) {
  return {QStringLiteral("select ") + kColumns +
              QStringLiteral(" from tusluga where fud = 0 and fgroup = ? order by fdescr asc"),
          {group}};
}

Statement vinFilterStatement(const QString& text) {
  return {QStringLiteral("select fid, fdescr, fcena from tusluga where fud = 0 and fdopf like ? escape '\\' "
                         "order by fdescr asc"),
          {u'%' + likeEscaped(text.trimmed()) + u'%'}};
}

// Writes one mark for each group and binds the keys in the same order, so three groups give in
// (?,?,?). The list must hold at least one group.
Statement groupsFilterStatement(const QList<int>& groups) {
  Statement st;
  QStringList marks;
  for (const int group : groups) {
    marks << QStringLiteral("?");
    st.values << group;
  }
  st.sql = QStringLiteral("select fid, fdescr, fcena from tusluga where fud <> 1 and fgroup in (") + marks.join(u',') +
           QStringLiteral(") order by fdescr asc");
  return st;
}

// Needs a statement with all seven catalogue columns. The key appears twice in a row, as its
// identity and as the first cell.
std::vector<ListRow> serviceRows(shell::Db& db, const Statement& statement, const QString& orderField, Page page) {
  static const QStringList orders = {"fid", "fdescr", "fcena", "fmaxskidka", "fshkod", "ffirm", "fgroup"};
  QString sql = reordered(statement.sql, orderField.isEmpty() ? QStringLiteral("fdescr") : orderField, orders,
                          QStringLiteral("fdescr"));
  QVariantList values = statement.values;
  // Paging comes after the reordering, which would otherwise cut it off, and extends both the text
  // and the bound values.
  addPage(sql, values, page);
  std::vector<ListRow> rows;
  QSqlQuery q = db.exec(sql, values);
  while (shell::Db::next(q))
    rows.push_back(
        {q.value(0).toInt(),
         {q.value(0).toInt(), q.value(1).toString().trimmed(), shownAmount(q.value(2)), shownAmount(q.value(3)),
          q.value(4).toString().trimmed(), q.value(5).toInt(), q.value(6).toInt()}});
  return rows;
}

std::optional<ServiceCard> readServiceCard(shell::Db& db, int key, QChar separator) {
  QSqlQuery q = db.exec(QStringLiteral("select fid, fgroup, ffirm, fdescr, fcena, fmaxskidka, fshkod, fdopf, fcomment "
                                       "from tusluga where fid = ?"),
                        {key});
  if (!shell::Db::next(q)) return std::nullopt;
  ServiceCard card;
  card.key = q.value(0).toInt();
  card.group = q.value(1).toInt();
  card.firm = q.value(2).toInt();
  card.name = q.value(3).toString().trimmed();
  // Amounts become text because the card holds them as typed; saveServiceCard parses them again.
  card.price = amountText(Currency::fromVariant(q.value(4)), separator);
  card.maxDiscount = amountText(Currency::fromVariant(q.value(5)), separator);
  card.barcode = q.value(6).toString().trimmed();
  card.properties = q.value(7).toString().trimmed();
  card.comment = q.value(8).toString().trimmed();
  return card;
}

CardCheck saveServiceCard(shell::Db& db, const ServiceCard& card, CardMode mode) {
  const std::optional<Currency> price = cardAmount(card.price);
  const std::optional<Currency> discount = cardAmount(card.maxDiscount);
  // A new card needs its key too: the caller sets it beforehand, and a key of 0 or below is
  // refused in both modes.
  if (card.name.trimmed().isEmpty() || !price || !discount || card.key <= 0) return CardCheck::BadFields;
  // One list serves both statements, so their marks must stay in this order. The key is last
  // because the update uses it in its where clause; the insert names fid last among its bound
  // columns to match.
  const QVariantList values = {card.group,
                               card.name.trimmed(),
                               price->toDouble(),
                               discount->toDouble(),
                               card.properties.trimmed(),
                               card.comment.trimmed(),
                               card.firm,
                               card.barcode.trimmed(),
                               QDate::currentDate(),
                               card.key};
  if (mode == CardMode::New) {
    execInUnit(db,
               QStringLiteral("insert into tusluga (fgroup, fdescr, fcena, fmaxskidka, fdopf, fcomment, ffirm, fshkod, "
                              "fdate, fid, fud) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
               values);
    return CardCheck::Saved;
  }
  const int changed =
      execInUnit(db,
                 QStringLiteral("update tusluga set fgroup = ?, fdescr = ?, fcena = ?, fmaxskidka = ?, "
                                "fdopf = ?, fcomment = ?, ffirm = ?, fshkod = ?, fdate = ? where fid = ?"),
                 values);
  // No changed row means that the service is no longer in the table.
  return changed > 0 ? CardCheck::Saved : CardCheck::NoSuchService;
}

bool setServiceDeleted(shell::Db& db, int key, bool deleted) {
  return execInUnit(db, QStringLiteral("update tusluga set fud = ? where fid = ?"), {deleted ? 1 : 0, key}) > 0;
}

std::vector<ListRow> groupRows(shell::Db& db, ServiceView view, const QString& orderField) {
  static const QStringList orders = {"fid", "fdescr"};
  const QString sql =
      reordered(QStringLiteral("select fid, fdescr from tgusluga where fud = ?"),
                orderField.isEmpty() ? QStringLiteral("fdescr") : orderField, orders, QStringLiteral("fdescr"));
  std::vector<ListRow> rows;
  QSqlQuery q = db.exec(sql, {view == ServiceView::Deleted ? 1 : 0});
  while (shell::Db::next(q))
    rows.push_back({q.value(0).toInt(), {q.value(0).toInt(), q.value(1).toString().trimmed()}});
  return rows;
}

std::optional<int> addServiceGroup(shell::Db& db, const QString& name) {
  if (name.trimmed().isEmpty()) return std::nullopt;
  shell::PostingUnit unit(db);
  // Taken from the generator first, so the key can be returned without reading the new row back.
  const int key = static_cast<int>(db.idCounter(QStringLiteral("GEN_TGUSLUGA_ID")));
  db.exec(QStringLiteral("insert into tgusluga (fid, fdescr, fud) values (?, ?, 0)"), {key, name.trimmed()});
  unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
  return key;
}

bool renameServiceGroup(shell::Db& db, int key, const QString& name) {
  // False can therefore mean a blank name as well as a missing group.
  if (name.trimmed().isEmpty()) return false;
  return execInUnit(db, QStringLiteral("update tgusluga set fdescr = ? where fid = ?"), {name.trimmed(), key}) > 0;
}

bool setGroupDeleted(shell::Db& db, int key, bool deleted) {
  return execInUnit(db, QStringLiteral("update tgusluga set fud = ? where fid = ?"), {deleted ? 1 : 0, key}) > 0;
}

}  // namespace services
