#include "shell/transaction_options.h"

#include <dlfcn.h>
#include <ibase.h>

#include <strings.h>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <vector>

// The driver calls the client library's isc_start_transaction with no
// parameter block. The program defines that entry itself (and exports it,
// see the build), so the driver's call comes here; it starts the same
// transaction through isc_start_multiple, with the parameters a
// ReadCommittedTransaction asked for when the driver gave none, and tells a
// TransactionStartWatch the handle it got.
// The entries that run a statement or open a blob under a transaction are
// the program's own too: they pass the call on to the client library's,
// with the handle a TransactionRebind names in place of the statement's own;
// so is the one that closes a statement's cursor (below).

namespace {

struct RequestedTransaction {
  bool wanted = false;
  bool applied = false;
  std::vector<char> parameters;
};

thread_local RequestedTransaction requested;
thread_local bool snapshotsOnly = false;

thread_local bool watching = false;
thread_local isc_tr_handle watched = 0;

thread_local isc_tr_handle rebindFrom = 0;
thread_local isc_tr_handle rebindTo = 0;

std::atomic<std::uint64_t> prepares{0};
std::atomic<std::uint64_t> metadataPrepares{0};

// A statement that changes the database's metadata: its first word, after
// blanks and comments, creates, alters or drops something.
bool changesMetadata(const char* text, std::size_t length) {
  std::size_t at = 0;
  for (;;) {
    while (at < length && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
    if (at + 1 < length && text[at] == '-' && text[at + 1] == '-') {
      while (at < length && text[at] != '\n') ++at;
    } else if (at + 1 < length && text[at] == '/' && text[at + 1] == '*') {
      const char* end = static_cast<const char*>(memmem(text + at + 2, length - at - 2, "*/", 2));
      at = end == nullptr ? length : static_cast<std::size_t>(end - text) + 2;
    } else {
      break;
    }
  }
  std::size_t end = at;
  while (end < length && ((text[end] >= 'A' && text[end] <= 'Z') || (text[end] >= 'a' && text[end] <= 'z'))) ++end;
  const std::size_t size = end - at;
  for (const char* word : {"CREATE", "ALTER", "DROP", "RECREATE", "COMMENT", "GRANT", "REVOKE", "DECLARE"})
    if (std::strlen(word) == size && strncasecmp(text + at, word, size) == 0) return true;
  return false;
}

// The handle a call runs under: the rebound one in place of the statement's.
isc_tr_handle* runningHandle(isc_tr_handle* transaction, isc_tr_handle& rebound) {
  if (transaction == nullptr || rebindFrom == 0 || rebindTo == 0 || *transaction != rebindFrom) return transaction;
  rebound = rebindTo;
  return &rebound;
}

// The client library's own entry of that name.
template <typename Entry>
Entry libraryEntry(const char* name) {
  return reinterpret_cast<Entry>(dlsym(RTLD_NEXT, name));
}

ISC_STATUS missingEntry(ISC_STATUS* status) {
  if (status != nullptr) {
    status[0] = isc_arg_gds;
    status[1] = isc_unavailable;
    status[2] = isc_arg_end;
  }
  return isc_unavailable;
}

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
  static const char snapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
  if (snapshotsOnly && entries.size() == 1 && entries[0].parameterLength == 0) {
    entries[0].parameterLength = static_cast<int>(sizeof snapshot);
    entries[0].parameters = snapshot;
  } else if (requested.wanted && entries.size() == 1 && entries[0].parameterLength == 0) {
    entries[0].parameterLength = static_cast<int>(requested.parameters.size());
    entries[0].parameters = requested.parameters.data();
    requested.applied = true;
  }
  const ISC_STATUS result = isc_start_multiple(status, transaction, count, entries.data());
  if (watching && result == 0) watched = *transaction;
  return result;
}

extern "C" ISC_STATUS isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* transaction, isc_stmt_handle* statement,
                                       unsigned short dialect, const XSQLDA* input) {
  using Entry = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*);
  static const Entry entry = libraryEntry<Entry>("isc_dsql_execute");
  if (entry == nullptr) return missingEntry(status);
  isc_tr_handle rebound = 0;
  return entry(status, runningHandle(transaction, rebound), statement, dialect, input);
}

extern "C" ISC_STATUS isc_dsql_execute2(ISC_STATUS* status, isc_tr_handle* transaction, isc_stmt_handle* statement,
                                        unsigned short dialect, const XSQLDA* input, const XSQLDA* output) {
  using Entry =
      ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const XSQLDA*, const XSQLDA*);
  static const Entry entry = libraryEntry<Entry>("isc_dsql_execute2");
  if (entry == nullptr) return missingEntry(status);
  isc_tr_handle rebound = 0;
  return entry(status, runningHandle(transaction, rebound), statement, dialect, input, output);
}

extern "C" ISC_STATUS isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* transaction, isc_stmt_handle* statement,
                                       unsigned short length, const ISC_SCHAR* text, unsigned short dialect,
                                       XSQLDA* output) {
  using Entry = ISC_STATUS (*)(ISC_STATUS*, isc_tr_handle*, isc_stmt_handle*, unsigned short, const ISC_SCHAR*,
                               unsigned short, XSQLDA*);
  static const Entry entry = libraryEntry<Entry>("isc_dsql_prepare");
  if (entry == nullptr) return missingEntry(status);
  prepares.fetch_add(1, std::memory_order_relaxed);
  if (text != nullptr && changesMetadata(text, length != 0 ? length : std::strlen(text)))
    metadataPrepares.fetch_add(1, std::memory_order_relaxed);
  return entry(status, transaction, statement, length, text, dialect, output);
}

// The driver closes a statement's cursor before every run of it, open or
// not, and the client library answers a closed one with an error that the
// driver reads out as text (through the message file, several reads of it
// a statement) and then lets pass. A cursor that is closed already is what
// the driver asked for: it is answered as closed, and the driver reads
// nothing.
extern "C" ISC_STATUS isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle* statement, unsigned short option) {
  using Entry = ISC_STATUS (*)(ISC_STATUS*, isc_stmt_handle*, unsigned short);
  static const Entry entry = libraryEntry<Entry>("isc_dsql_free_statement");
  if (entry == nullptr) return missingEntry(status);
  const ISC_STATUS result = entry(status, statement, option);
  if (option == DSQL_close && status != nullptr && status[0] == isc_arg_gds && status[1] == isc_dsql_cursor_close_err) {
    status[1] = 0;
    status[2] = isc_arg_end;
    return 0;
  }
  return result;
}

extern "C" ISC_STATUS isc_open_blob2(ISC_STATUS* status, isc_db_handle* database, isc_tr_handle* transaction,
                                     isc_blob_handle* blob, ISC_QUAD* id, ISC_USHORT length,
                                     const ISC_UCHAR* parameters) {
  using Entry = ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_tr_handle*, isc_blob_handle*, ISC_QUAD*, ISC_USHORT,
                               const ISC_UCHAR*);
  static const Entry entry = libraryEntry<Entry>("isc_open_blob2");
  if (entry == nullptr) return missingEntry(status);
  isc_tr_handle rebound = 0;
  return entry(status, database, runningHandle(transaction, rebound), blob, id, length, parameters);
}

extern "C" ISC_STATUS isc_create_blob2(ISC_STATUS* status, isc_db_handle* database, isc_tr_handle* transaction,
                                       isc_blob_handle* blob, ISC_QUAD* id, short length, const ISC_SCHAR* parameters) {
  using Entry =
      ISC_STATUS (*)(ISC_STATUS*, isc_db_handle*, isc_tr_handle*, isc_blob_handle*, ISC_QUAD*, short, const ISC_SCHAR*);
  static const Entry entry = libraryEntry<Entry>("isc_create_blob2");
  if (entry == nullptr) return missingEntry(status);
  isc_tr_handle rebound = 0;
  return entry(status, database, runningHandle(transaction, rebound), blob, id, length, parameters);
}

namespace shell {

ReadCommittedTransaction::ReadCommittedTransaction(int lockWaitSeconds) {
  requested = RequestedTransaction{};
  requested.wanted = true;
  requested.parameters = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version};
  if (lockWaitSeconds == 0) {
    requested.parameters.push_back(isc_tpb_nowait);
    return;
  }
  const auto seconds = static_cast<unsigned>(lockWaitSeconds > 0 ? lockWaitSeconds : 1);
  requested.parameters.insert(requested.parameters.end(), {isc_tpb_wait, isc_tpb_lock_timeout, 4});
  for (int byte = 0; byte < 4; ++byte)
    requested.parameters.push_back(static_cast<char>((seconds >> (8 * byte)) & 0xff));
}

ReadCommittedTransaction::~ReadCommittedTransaction() { requested = RequestedTransaction{}; }

bool ReadCommittedTransaction::applied() const { return requested.applied; }

ReadOnlySnapshots::ReadOnlySnapshots() : previous_(snapshotsOnly) { snapshotsOnly = true; }

ReadOnlySnapshots::~ReadOnlySnapshots() { snapshotsOnly = previous_; }

bool ReadOnlySnapshots::active() { return snapshotsOnly; }

TransactionStartWatch::TransactionStartWatch() {
  watching = true;
  watched = 0;
}

TransactionStartWatch::~TransactionStartWatch() { watching = false; }

TransactionHandle TransactionStartWatch::handle() const { return watched; }

TransactionRebind::TransactionRebind(TransactionHandle preparedUnder, TransactionHandle runsIn)
    : previousFrom_(rebindFrom), previousTo_(rebindTo) {
  rebindFrom = preparedUnder;
  rebindTo = runsIn;
}

TransactionRebind::~TransactionRebind() {
  rebindFrom = previousFrom_;
  rebindTo = previousTo_;
}

std::uint64_t serverStatementPrepares() { return prepares.load(std::memory_order_relaxed); }

std::uint64_t metadataStatementPrepares() { return metadataPrepares.load(std::memory_order_relaxed); }

}  // namespace shell
