/*
 * Reads, numbers and writes client records, with one field table driving the select, the insert,
 * the update and the checks. For a new client the caller takes a key from newClientKey, puts it in
 * FID and then calls saveClient with isNew set. Loading and numbering let database errors through,
 * while saveClient reports them to the user and returns false.
 */
#include "wholesale/wholesale_clients.h"

#include "shell/posting_unit.h"
#include "shell/text_input.h"

namespace wholesale {

// The order here fixes the meaning of each index in WholesaleClient::texts. The short name must
// stay first, because shortName() and the empty-name check read texts[0]. The array size is
// repeated in the header, so a new field changes both.
const std::array<ClientField, 10>& clientFields() {
  static const std::array<ClientField, 10> fields = {{
      {"FSHORTNAME", QStringLiteral("Краткое наименование"), 80},
      {"FFULLNAME", QStringLiteral("Полное наименование"), 250},
      {"FADDRESS", QStringLiteral("Адрес "), 250},
      {"FINN", QStringLiteral("ИНН"), 30},
      {"FKPP", QStringLiteral("КПП"), 30},
      {"FBIK", QStringLiteral("БИК"), 15},
      {"FBANK", QStringLiteral("Банк"), 250},
      {"FCORDEP", QStringLiteral("Корр.счет"), 50},
      {"FRASDEP", QStringLiteral("Расч.счет"), 50},
      {"FIPOGRN", QStringLiteral("ИП ОГРН"), 30},
  }};
  return fields;
}

std::vector<WholesaleClient> loadClients(shell::Db& db) {
  QString columns;
  for (const ClientField& field : clientFields()) columns += QStringLiteral(", ") + QLatin1String(field.column);
  // "is distinct from" also keeps rows whose FUD is null, which a plain <> 1 would drop.
  QSqlQuery query = db.exec(QStringLiteral("select FID") + columns +
                            QStringLiteral(" from TCLIOPT where FUD is distinct from 1 order by FID"));
  std::vector<WholesaleClient> clients;
  while (shell::Db::next(query)) {
    WholesaleClient client;
    client.FID = query.value(0).toInt();
    // Column 0 of the result is FID, so texts[0] comes from column 1 and texts[9] from column 10.
    for (size_t i = 0; i < client.texts.size(); ++i)
      client.texts[i] = query.value(static_cast<int>(i) + 1).toString().trimmed();
    clients.push_back(client);
  }
  return clients;
}

int newClientKey(shell::Db& db) {
  // A client's code never repeats an own firm's code in TFIRM (the first
  // client would otherwise take the shop's own "1") nor another client's.
  constexpr int kTries = 1000;
  for (int tried = 1;; ++tried) {
    const int key = static_cast<int>(db.idCounter(QStringLiteral("GEN_TCLIOPT_ID")));
    // RDB$DATABASE holds a single row, so the query yields one value when either table has the key
    // and no row otherwise. The key is bound twice, once for each placeholder.
    const bool taken =
        db.scalar(QStringLiteral("select 1 from RDB$DATABASE where exists (select 1 from TFIRM where FID = ? and "
                                 "FPRIZNAK = 0) or exists (select 1 from TCLIOPT where FID = ?)"),
                  {key, key})
            .isValid();
    if (!taken || tried >= kTries) return key;
  }
}

bool saveClient(const sale::SaleContext& context, const WholesaleClient& client, bool isNew) {
  // The values gather in field order while being checked, so a refusal returns before the database
  // is touched.
  QVariantList values;
  for (size_t i = 0; i < client.texts.size(); ++i) {
    const ClientField& field = clientFields()[i];
    const QString text = client.texts[i].trimmed();
    QString problem = shell::singleLineProblem(field.caption.trimmed(), text);
    if (problem.isEmpty()) problem = shell::tooLongProblem(field.caption.trimmed(), text, field.width);
    if (!problem.isEmpty()) {
      context.tell(problem);
      return false;
    }
    values << text;
  }
  if (client.texts[0].trimmed().isEmpty()) {
    context.tell(QStringLiteral("Не задано краткое наименование клиента"));
    return false;
  }
  QString sql;
  if (isNew) {
    QString columns = QStringLiteral("FID");
    QString marks = QStringLiteral("?");
    for (const ClientField& field : clientFields()) {
      columns += QStringLiteral(", ") + QLatin1String(field.column);
      marks += QStringLiteral(", ?");
    }
    // The marks cover FID and the ten fields, eleven in all; FUD is the twelfth column and gets a
    // literal 0.
    sql = QStringLiteral("insert into TCLIOPT (") + columns + QStringLiteral(", FUD) values (") + marks +
          QStringLiteral(", 0)");
    // Placeholders are filled by position: FID leads in the insert, but comes last in the update,
    // where it belongs to the where clause.
    values.prepend(client.FID);
  } else {
    QStringList sets;
    for (const ClientField& field : clientFields()) sets << QLatin1String(field.column) + QStringLiteral(" = ?");
    sql = QStringLiteral("update TCLIOPT set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" where FID = ?");
    values << client.FID;
  }
  try {
    shell::PostingUnit unit(context.db());
    // An error thrown here skips the commit and ends in the handler below.
    context.db().exec(sql, values);
    unit.commit(shell::PostingUnit::CommitMode::CommitRetaining);
    return true;
  } catch (const shell::DbError& error) {
    context.tell(error.text());
    return false;
  }
}

}  // namespace wholesale
