// Client cards (TVIP): the list, a new client, saving and deleting, the card code and its clashes, the top-up by card.
#pragma once

#include "reports/report.h"
#include "shell/currency.h"
#include "shell/db.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace shell {
class MessageTable;
}

namespace sale {

using shell::Currency;

// One TVIP row as the client cards list holds it; texts trimmed.
struct ClientCard {
  qint64 fid = 0;
  QString fobject;
  QString fshortname;
  QString fshkod;
  Currency fskidka;   // percent
  Currency fskidkam;  // the discount given through the card so far
  Currency fschet;    // the prepaid account
  int fud = 0;
  QStringList docs;  // DOC1 .. DOC8

  QString doc(int number) const { return docs.value(number - 1); }
};

// Which clients the list shows: the opening shows every client not marked
// deleted, the "Показать удаленные" switch the deleted or the live ones.
enum class ClientListKind { NotDeleted, Live, Deleted };

// The columns the list sorts by: the grid's columns in order.
enum class ClientSort { Name, Account, Barcode, DiscountSum };
// The sort of a grid column (0 .. 3); nullopt for any other.
std::optional<ClientSort> clientSortOfColumn(int column);

std::vector<ClientCard> readClientCards(shell::Db& db, ClientListKind kind, ClientSort sort);
std::optional<ClientCard> readClientCard(shell::Db& db, qint64 fid);

// The client cards as the card template reads them: the source "SQL_firm",
// one row per listed client.
reports::DataSource clientCardSource(const std::vector<ClientCard>& cards);

// ---- Search -------------------------------------------------------------

// The row the search field finds in the listed clients, -1 for none. A
// leading "!" (sent by some scanners) is dropped; a text shorter than 7
// characters is a client key, a longer one the beginning of a card code.
int findClientRow(const std::vector<ClientCard>& cards, const QString& typed);
// The search text without the scanner's "!".
QString searchText(const QString& typed);
// True when the search text is a card code rather than a key.
bool searchesByCardCode(const QString& text);

// The barcode field on Enter: a leading "!" (but not "!!") dropped; a text
// longer than 13 characters emptied.
QString cleanedCardBarcode(const QString& text);

// The percent field's keys: digits, Backspace and Enter pass, any other key
// becomes "0"; a field already holding more than two characters is reset
// to "0" before the key.
struct PercentKey {
  bool reset = false;
  QChar key;
};
PercentKey filterPercentKey(const QString& text, QChar key);

// ---- Card codes ---------------------------------------------------------

// The card code of a client key: "999" and the key, cut to 12 digits and
// filled on the right with "7", then the EAN-13 check digit.
// 15 -> "9991577777772".
QString clientCardCode(qint64 fid);

// Where a barcode is in use already, in every place the sale looks a scanned
// code up: goods, extra barcodes, packing labels and other clients. Empty
// when it is free; else the refusal to show. The client's own card
// (`ownClient`) does not count.
QString barcodeInUse(shell::Db& db, const shell::MessageTable& messages, const QString& barcode, qint64 ownClient);

// ---- Changes --------------------------------------------------------------

struct NewClient {
  QString name;
  QString barcode;
  QString document;  // DOC1
  QString phone;     // DOC2
};

// Inserts the client under a new key of GEN_TVIP_ID (a key some client
// holds already is skipped) with no discount and an empty account, and
// commits retaining. Returns the key. Throws DbError.
qint64 addClient(shell::Db& db, const NewClient& client);

// What "Записать изменения в БД" writes: the fields as typed.
struct ClientEdits {
  qint64 fid = 0;
  QString name;
  QString barcode;
  QString percent;
  QStringList docs;  // DOC1 .. DOC8 (DOC8 the services tariff)
};

// Writes the edits (trimmed) and makes the client active again; the account
// and the discount sum are left alone. A percent that is no number, or a
// changed barcode in use elsewhere, writes nothing: the refusal comes back.
// Commits retaining. Throws DbError.
QString saveClient(shell::Db& db, const shell::MessageTable& messages, const ClientEdits& edits);

// Marks the client deleted; the row stays. Commits retaining. Throws DbError.
void deleteClient(shell::Db& db, qint64 fid);

// ---- Top-up by card ------------------------------------------------------

struct CardTopUp {
  qint64 fid = 0;
  QString typedAmount;  // the answer of the amount box
  QChar delimiter = u'.';
  int warehouse = 0;      // setting sklad
  QString author;         // the user's name
  QString bookPartner;    // setting firm2: the book row's FPOST
  QString directionWord;  // "Приход"
  QDateTime now;
};

struct CardTopUpResult {
  enum class Outcome { Written, Nothing, Refused };
  Outcome outcome = Outcome::Nothing;
  QString refusal;  // Refused: the text to show
  Currency balance;
  QString history;  // DOC7
  int receiptKey = 0;
};

// A top-up paid by card, as one unit: the account raised (a negative one
// counts as empty) with its history text DOC7, and a card-paid cash receipt
// with its book row. An amount of zero writes nothing; a text that is no
// amount is refused. Another desk writing cash or the card at the same
// moment is waited for and the unit written again after it
// (shell::beginAgainAfterConflicts). On a database error nothing stays
// written (DbError).
CardTopUpResult topUpByCard(shell::Db& db, const CardTopUp& topUp);

}  // namespace sale
