#include "shell/transaction_options.h"

#include <ibase.h>

#include <cstdarg>
#include <cstring>
#include <vector>

// The driver calls the client library's isc_start_transaction with no
// parameter block. The program defines that entry itself (and exports it,
// see the build), so the driver's call comes here; it starts the same
// transaction through isc_start_multiple, with the parameters a
// ReadCommittedTransaction asked for when the driver gave none.

namespace {

struct RequestedTransaction {
  bool wanted = false;
  bool applied = false;
  std::vector<char> parameters;
};

thread_local RequestedTransaction requested;

// The layout isc_start_multiple reads: one entry per database.
struct TransactionEntry {
  isc_db_handle* database;
  int parameterLength;
  const char* parameters;
};

}  // namespace

extern "C" ISC_STATUS isc_start_transaction(ISC_STATUS* status, isc_tr_handle* transaction, short count, ...) {
  std::vector<TransactionEntry> entries(count > 0 ? static_cast<std::size_t>(count) : 0, TransactionEntry{});
  va_list arguments;
  va_start(arguments, count);
  for (TransactionEntry& entry : entries) {
    entry.database = va_arg(arguments, isc_db_handle*);
    entry.parameterLength = va_arg(arguments, int);
    entry.parameters = va_arg(arguments, const char*);
  }
  va_end(arguments);
  if (requested.wanted && entries.size() == 1 && entries[0].parameterLength == 0) {
    entries[0].parameterLength = static_cast<int>(requested.parameters.size());
    entries[0].parameters = requested.parameters.data();
    requested.applied = true;
  }
  return isc_start_multiple(status, transaction, count, entries.data());
}

namespace shell {

ReadCommittedTransaction::ReadCommittedTransaction(int lockWaitSeconds) {
  requested = RequestedTransaction{};
  requested.wanted = true;
  const auto seconds = static_cast<unsigned>(lockWaitSeconds > 0 ? lockWaitSeconds : 1);
  requested.parameters = {isc_tpb_version3,
                          isc_tpb_write,
                          isc_tpb_read_committed,
                          isc_tpb_rec_version,
                          isc_tpb_wait,
                          isc_tpb_lock_timeout,
                          4};
  for (int byte = 0; byte < 4; ++byte)
    requested.parameters.push_back(static_cast<char>((seconds >> (8 * byte)) & 0xff));
}

ReadCommittedTransaction::~ReadCommittedTransaction() { requested = RequestedTransaction{}; }

bool ReadCommittedTransaction::applied() const { return requested.applied; }

}  // namespace shell
