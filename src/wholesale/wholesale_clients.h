// The wholesale clients (TCLIOPT): their columns as data, the list, and adding or changing a client.
#pragma once

#include "sale/sale_context.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace wholesale {

// One client's texts, in the order of clientFields().
struct WholesaleClient {
  int FID = 0;
  std::array<QString, 10> texts;
  QString shortName() const { return texts[0]; }
};

// The edited columns of TCLIOPT: name, caption and width.
struct ClientField {
  const char* column;
  QString caption;
  int width;
};
const std::array<ClientField, 10>& clientFields();

// The clients not deleted (FUD <> 1), by key. Throws shell::DbError.
std::vector<WholesaleClient> loadClients(shell::Db& db);

// A key for a new client from GEN_TCLIOPT_ID, past the codes of own firms
// (TFIRM, FPRIZNAK 0) and of clients already there. Throws shell::DbError.
int newClientKey(shell::Db& db);

// "Зафиксировать в БД": the new client inserted with FUD 0, or the changed
// client updated, with bound values, in one unit committed retaining.
// Texts are trimmed; a text wider than its column or holding a line break is
// refused with its message. Returns false (told) on a refusal or failure.
bool saveClient(const sale::SaleContext& context, const WholesaleClient& client, bool isNew);

}  // namespace wholesale
