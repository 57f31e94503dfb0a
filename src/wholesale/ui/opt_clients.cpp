// The wholesale window's clients page: the list with its type-ahead, adding a client, changing one and saving.
#include "shell/db_error.h"
#include "shell/model_search.h"
#include "shell/shell_services.h"
#include "wholesale/ui/opt.h"

#include <QStandardItemModel>
#include <QTableView>

namespace wholesale {

// Keeps three things in step: the loaded clients_, the name list built from them row for row, and
// the document's client, so one index serves both lists. clientMode_ governs the page: 0 is
// browsing, 1 adding, 2 changing. Outside 0 selectClient does nothing, which keeps a click or the
// type-ahead from overwriting half-typed fields. Saving must therefore set the mode back to 0
// before it reloads the list, because the reload ends in selectClient.
void Tf_opt::loadClientList(std::optional<int> current) {
  clients_ = loadClients(services_.db());
  clientNames_->setRowCount(0);
  for (const WholesaleClient& client : clients_) {
    auto* item = new QStandardItem(client.shortName());
    item->setEditable(false);
    clientNames_->appendRow(item);
  }
  // Without a wanted key, or when no client has it, the first client is taken; an empty list gives
  // -1.
  int index = clients_.empty() ? -1 : 0;
  if (current) {
    for (size_t i = 0; i < clients_.size(); ++i)
      if (clients_[i].FID == *current) index = static_cast<int>(i);
  }
  selectClient(index);
}

// The current client of the list is the document's client.
void Tf_opt::selectClient(int index) {
  if (clientMode_ != 0) return;
  // An index outside the list becomes -1, which also takes the client off the document.
  currentClient_ = index >= 0 && index < static_cast<int>(clients_.size()) ? index : -1;
  if (currentClient_ < 0) {
    document_.clientId.reset();
    document_.clientName.clear();
  } else {
    document_.clientId = clients_[static_cast<size_t>(currentClient_)].FID;
    document_.clientName = clients_[static_cast<size_t>(currentClient_)].shortName();
    DBGrid5->setCurrentIndex(clientNames_->index(currentClient_, 0));
  }
  showClient();
  DBEdit19->setText(document_.clientName);
}

void Tf_opt::showClient() {
  const WholesaleClient shown = currentClient_ >= 0 ? clients_[static_cast<size_t>(currentClient_)] : WholesaleClient();
  DBEdit26->setText(currentClient_ >= 0 ? QString::number(shown.FID) : QString());
  for (size_t i = 0; i < clientEdits.size(); ++i) clientEdits[i]->setText(shown.texts[i]);
}

void Tf_opt::SpeedButton20Click() {
  if (clientMode_ != 0) return;
  int key = 0;
  try {
    // The key is fetched before the mode changes, so a database error leaves the page browsing
    // with its fields untouched.
    key = newClientKey(services_.db());
  } catch (const shell::DbError& error) {
    tell(error.text());
    return;
  }
  clientMode_ = 1;
  DBEdit26->setText(QString::number(key));
  for (shell::TDBEdit* edit : clientEdits) {
    edit->clear();
    edit->setReadOnly(false);
  }
  SpeedButton21->show();
  clientEdits[0]->setFocus();
}

void Tf_opt::SpeedButton19Click() {
  if (clientMode_ != 0 || currentClient_ < 0) return;
  clientMode_ = 2;
  for (shell::TDBEdit* edit : clientEdits) edit->setReadOnly(false);
  SpeedButton21->show();
  clientEdits[0]->setFocus();
}

void Tf_opt::SpeedButton21Click() {
  if (clientMode_ == 0) return;
  WholesaleClient client;
  // The key is read back from the field: SpeedButton20Click put a new one there, showClient the
  // existing one.
  client.FID = DBEdit26->text().toInt();
  for (size_t i = 0; i < clientEdits.size(); ++i) client.texts[i] = clientEdits[i]->text().trimmed();
  // A refusal keeps the mode and the texts for the operator to mend.
  if (!saveClient(context_, client, clientMode_ == 1)) return;
  clientMode_ = 0;
  for (shell::TDBEdit* edit : clientEdits) edit->setReadOnly(true);
  SpeedButton21->hide();
  try {
    // The saved client stays current, and with it the document's client.
    loadClientList(client.FID);
  } catch (const shell::DbError& error) {
    tell(error.text());
  }
}

void Tf_opt::DBGrid5KeyPress(const QString& character) {
  if (character == QStringLiteral("\x1b")) {
    grid_search_text_.clear();
    return;
  }
  grid_search_text_ += character;
  // The text grows with each key: "a" then "b" looks for "ab". A miss keeps both the selection and
  // the text, and Escape starts afresh.
  const int row = shell::findRowStartingWith(*clientNames_, 0, grid_search_text_);
  if (row >= 0) selectClient(row);
}

}  // namespace wholesale
