// "Загрузить из ВК1": counterparties taken over from the tFirm table of another database file.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>

namespace catalog {

// The fields the sibling product's table "tFirm" must offer; a file whose
// table lacks one of them is not taken.
const QStringList& sourceFirmFields();

struct FirmImportResult {
  bool ok = false;
  int added = 0;
  int skipped = 0;  // codes already in TFIRM, repeated in the file, or empty
  QString error;    // when !ok: what went wrong, naming the file
};

// "Загрузить из ВК1": every counterparty of the file's "tFirm" whose code is
// not yet in TFIRM (deleted rows included) is added under a new key, keeps
// its code and gets `kind`. The file is opened through a connection of its
// own, read whole and closed again; the new rows are written in one unit and
// committed retaining, or not at all.
FirmImportResult importFirms(shell::Db& db, const QString& sourcePath, int kind);

}  // namespace catalog
