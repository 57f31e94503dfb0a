// Package accounting of postings and transfers (Change_tupak): running package and quantity totals in TUPAK.
#pragma once

#include "receipt/receipt_context.h"

#include <QString>
#include <QStringList>

namespace receipt {

// The journal's FREG4 on a posting's rows while its package rows are due:
// set by the posting's commit with upak on, cleared with the package rows.
inline constexpr int kPackagesDue = 1;

// The text of a failed package update (with its blanks).
QString packagesFailureText();

enum class PackagesStatus { Written, NotDue, Failed };

// Change_tupak for the posted document `number`, in a posting unit of its
// own, hard committed: per stored line in order a TUPAK row for the arrival
// warehouse with the previous totals (the newest row of the goods and
// warehouse dated today or later; 0 and 0 when none) plus the line's
// packages and quantity; then for a transfer the same for the outflow
// warehouse, minus. Only while the journal says the rows are due (else
// NotDue, nothing written). A failure rolls back the package rows alone.
// Nothing is told; throws nothing.
PackagesStatus writePackageRows(const ReceiptContext& context, const QString& number, QString* error = nullptr);

// At start: the posted postings and transfers whose package rows a stop
// left unwritten get them now; each one done or failed is named in the
// event log. The numbers written are returned.
QStringList writeDuePackageRows(const ReceiptContext& context);

}  // namespace receipt
