// Saving the assembly (SavePrichod, ReSavePrichod of Tf_sborka): header, component lines, journal and audit lines.
#pragma once

#include "receipt/assembly_document.h"
#include "receipt/receipt_context.h"
#include "receipt/receipt_saving.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace receipt {

// The operations-log lines of an assembly: the header
// "DD.MM.YYYY hh:mm:ss ----Zsaved=-skl-<warehouse>-nd-<number>-post-<VLE row 8>-OSN-<basis>-sum-<ed_itog_z>"
// and per line "code-<key>-price-<retail price>-qw-<quantity>".
QString assemblyHeaderAuditLine(const AssemblyDocument& document, const QString& number, const QDateTime& moment);
QString assemblyLineAuditLine(const AssemblyDocument& document, int row);

// The writer behind the assembly's saves: checks every line (a key, a
// quantity above 0, prices and sums that are numbers within
// shell::Currency; else SaveRefused naming the line), sets the three totals,
// then writes the header (kind 2), the lines with their wholesale figures
// and the journal row (FREG1 0, FREG2 2) and the audit lines. A stored
// document (doc_saved) replaces its rows only while its journal row is
// unposted (else SaveRefused saying what another desk made of it). The
// warehouse and firm come from the document's rule (0 and "" when none).
// Commits nothing; throws SaveRefused or SaveStepFailed (13/9, 13/10, 13/6).
WrittenReceipt writeAssembly(const ReceiptContext& context, AssemblyDocument& document);

// The first component line with nothing to move (zeroQuantityLine of the
// receipt, on the assembly's quantity column); 0 when none.
int zeroQuantityLine(const AssemblyDocument& document);

// SavePrichod(0) of the assembly window: writeAssembly in a posting unit of
// its own, committed (commit_it: hard, after `hidePicker`; else retaining);
// then doc_saved, ed_num and doc_number are set and `hideWindow` runs. A
// posted document is not saved again. Any failure rolls the unit back and
// keeps the document; its message is told after the rollback.
SaveOutcome saveAssembly(const ReceiptContext& context, AssemblyDocument& document,
                         const std::function<void()>& hidePicker = {}, const std::function<void()>& hideWindow = {});

}  // namespace receipt
