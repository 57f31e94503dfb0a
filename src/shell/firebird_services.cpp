/*
 * Drives Firebird through its C API: service manager actions such as backup, restore and shutdown,
 * and a marker database kept attached. A service method opens a ServiceSession, builds a request
 * of tagged bytes and hands it to run(), which starts the action and reads its output until the
 * service has stopped. Refused calls become a DbError with the text statusText() makes of the
 * status vector, except where a clean-up has to stay quiet. HeldMarker owns a raw attachment in
 * handle_, where zero means nothing is held.
 */
#include "shell/firebird_services.h"

#include <QRegularExpression>

#include <ibase.h>
#include <QByteArray>
#include <QStringList>
#include <QThread>

namespace shell {

namespace {

// fb_interpret writes one message into the buffer, moves `vector` on to the next and returns 0
// when none is left; the messages become the lines of one text.
QString statusText(const ISC_STATUS* status) {
  QStringList parts;
  char buffer[1024];
  const ISC_STATUS* vector = status;
  while (fb_interpret(buffer, sizeof buffer, &vector) > 0) parts << QString::fromUtf8(buffer);
  return parts.join(u'\n');
}

// Writes the tag, the length with its low byte first, then the bytes without a closing zero.
// Service requests take two length bytes, so 300 bytes (0x012C) are announced as 2C 01; the attach
// blocks take one, which can tell no more than 255. The length counts UTF-8 bytes, not characters.
void appendString(QByteArray& buffer, char tag, const QByteArray& value, bool twoByteLength) {
  buffer.append(tag);
  if (twoByteLength) {
    buffer.append(static_cast<char>(value.size() & 0xFF));
    buffer.append(static_cast<char>((value.size() >> 8) & 0xFF));
  } else {
    buffer.append(static_cast<char>(value.size()));
  }
  buffer.append(value);
}

// Writes a number with no length byte, low byte first whatever the machine's own order: 4096
// (0x1000) goes out as 00 10 00 00.
void appendInt(QByteArray& buffer, char tag, quint32 value) {
  buffer.append(tag);
  for (int i = 0; i < 4; ++i) buffer.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One attachment to the service manager for the length of one action.
class ServiceSession {
 public:
  // The embedded engine is reached by the bare service name, a server by its host and a colon
  // before it. A failed attach throws from here, so the destructor does not run; the error carries
  // the service name as its statement and not the block with the password.
  explicit ServiceSession(const ConnectionParams& params) {
    const QByteArray name = ConnectionParams::isEmbeddedHost(params.hostName)
                                ? QByteArray("service_mgr")
                                : (params.hostName.trimmed() + QStringLiteral(":service_mgr")).toUtf8();
    QByteArray spb;
    spb.append(static_cast<char>(isc_spb_version));
    spb.append(static_cast<char>(isc_spb_current_version));
    appendString(spb, isc_spb_user_name, params.user.toUtf8(), false);
    appendString(spb, isc_spb_password, params.password.toUtf8(), false);
    ISC_STATUS_ARRAY status{};
    if (isc_service_attach(status, static_cast<unsigned short>(name.size()), name.constData(), &handle_,
                           static_cast<unsigned short>(spb.size()), spb.constData())) {
      throw DbError(QStringLiteral("Не удалось подключиться к службе сервера базы данных"), QString::fromUtf8(name),
                    statusText(status));
    }
  }
  ~ServiceSession() {
    ISC_STATUS_ARRAY status{};
    if (handle_) isc_service_detach(status, &handle_);
  }

  // A query of the server's state (not of a database): the answer's buffer.
  QByteArray query(const QString& what, char item) {
    ISC_STATUS_ARRAY status{};
    const char request[] = {item};
    // The size is passed as an unsigned short, so it has to stay below 65536. The buffer comes
    // back whole, not cut to the answer: the caller finds the end by the answer's own tags.
    QByteArray buffer(16384, '\0');
    if (isc_service_query(status, &handle_, nullptr, 0, nullptr, sizeof request, request,
                          static_cast<unsigned short>(buffer.size()), buffer.data()))
      throw DbError(what, {}, statusText(status));
    return buffer;
  }

  // Returns only once the service has ended, handing the lines to `progress` as they come; with an
  // empty `progress` the output is still read.
  void run(const QString& what, const QByteArray& request, const FirebirdServices::Progress& progress) {
    ISC_STATUS_ARRAY status{};
    if (isc_service_start(status, &handle_, nullptr, static_cast<unsigned short>(request.size()), request.constData()))
      throw DbError(what, {}, statusText(status));
    // The verbose output is read to its end, line by line: a service whose
    // output is not read stops and waits for its reader. An empty answer
    // comes while the service is busy (a loaded machine) as well as after
    // its end, so it only ends the reading once the service has said it has
    // stopped and the lines it left are read. The output also ends a moment
    // before the action does: a restore brings the new database on line
    // after its last line, and a connection made in that moment found it
    // shut down.
    const char lineQuery[] = {isc_info_svc_line};
    const char runningQuery[] = {isc_info_svc_running};
    char buffer[8192];
    bool stopped = false;
    for (;;) {
      if (isc_service_query(status, &handle_, nullptr, 0, nullptr, sizeof lineQuery, lineQuery, sizeof buffer, buffer))
        throw DbError(what, {}, statusText(status));
      // A line answer is the item code, two length bytes with the low one first, then the text: 05
      // 00 means five bytes from buffer + 3.
      const int length = buffer[0] == isc_info_svc_line ? isc_vax_integer(buffer + 1, 2) : 0;
      if (length > 0) {
        if (progress) progress(QString::fromUtf8(buffer + 3, length));
        continue;
      }
      // `stopped` was set in an earlier round, so this empty answer was asked for after the
      // service had ended. Leaving as soon as it was set would lose lines written between the last
      // empty answer and the stop.
      if (stopped) break;
      if (isc_service_query(status, &handle_, nullptr, 0, nullptr, sizeof runningQuery, runningQuery, sizeof buffer,
                            buffer))
        throw DbError(what, {}, statusText(status));
      stopped = buffer[0] != isc_info_svc_running || isc_vax_integer(buffer + 1, 4) == 0;
      if (!stopped) QThread::msleep(2);
    }
    // A failed action leaves its error for the next query of the session.
    if (isc_service_query(status, &handle_, nullptr, 0, nullptr, sizeof lineQuery, lineQuery, sizeof buffer, buffer))
      throw DbError(what, {}, statusText(status));
  }

 private:
  isc_svc_handle handle_ = 0;
};

}  // namespace

// The request names the database without its host, which went into the session's name. The service
// opens both paths on the machine it runs on, so with a server the backup file is made there and
// not at the calling desk.
void FirebirdServices::backup(const ConnectionParams& params, const QString& backupFile, const Progress& progress,
                              bool collectGarbage) {
  ServiceSession session(params);
  QByteArray request;
  request.append(static_cast<char>(isc_action_svc_backup));
  appendString(request, isc_spb_dbname, params.databaseName.toUtf8(), true);
  appendString(request, isc_spb_bkp_file, backupFile.toUtf8(), true);
  if (!collectGarbage) appendInt(request, isc_spb_options, isc_spb_bkp_no_garbage_collect);
  request.append(static_cast<char>(isc_spb_verbose));
  session.run(QStringLiteral("Не удалось сделать резервную копию базы данных"), request, progress);
}

void FirebirdServices::restore(const ConnectionParams& params, const QString& backupFile, bool replace,
                               const Progress& progress) {
  ServiceSession session(params);
  QByteArray request;
  request.append(static_cast<char>(isc_action_svc_restore));
  appendString(request, isc_spb_bkp_file, backupFile.toUtf8(), true);
  appendString(request, isc_spb_dbname, params.databaseName.toUtf8(), true);
  // Create refuses a database file that is already there; replace writes over it.
  appendInt(request, isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
  request.append(static_cast<char>(isc_spb_verbose));
  session.run(QStringLiteral("Не удалось восстановить базу данных из резервной копии"), request, progress);
}

void FirebirdServices::validate(const ConnectionParams& params, const Progress& progress) {
  ServiceSession session(params);
  QByteArray request;
  request.append(static_cast<char>(isc_action_svc_validate));
  appendString(request, isc_spb_dbname, params.databaseName.toUtf8(), true);
  session.run(QStringLiteral("Не удалось проверить базу данных"), request, progress);
}

void FirebirdServices::shutDown(const ConnectionParams& params, Shutdown level) {
  ServiceSession session(params);
  QByteArray request;
  request.append(static_cast<char>(isc_action_svc_properties));
  appendString(request, isc_spb_dbname, params.databaseName.toUtf8(), true);
  request.append(static_cast<char>(isc_spb_prp_shutdown_mode));
  request.append(static_cast<char>(level == Shutdown::Single ? isc_spb_prp_sm_single : isc_spb_prp_sm_full));
  // No wait and no force: refused at once while anybody is attached.
  appendInt(request, isc_spb_prp_attachments_shutdown, 0);
  session.run(QStringLiteral("Не удалось закрыть базу данных для других рабочих мест"), request, {});
}

std::optional<FirebirdServices::Shutdown> FirebirdServices::shutdownMode(const ConnectionParams& params) {
  return header(params).shutdown;
}

// Picks its values out of the statistics the engine prints, so it rests on their English labels. A
// label that does not turn up leaves its field as Header starts it: no shutdown, -1, an empty
// text.
FirebirdServices::Header FirebirdServices::header(const ConnectionParams& params) {
  ServiceSession session(params);
  QByteArray request;
  request.append(static_cast<char>(isc_action_svc_db_stats));
  appendString(request, isc_spb_dbname, params.databaseName.toUtf8(), true);
  appendInt(request, isc_spb_options, isc_spb_sts_hdr_pages);
  QString attributes;
  Header read;
  session.run(QStringLiteral("Не удалось прочитать заголовок базы данных"), request, [&](const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("Attributes"))) attributes = line;
    if (trimmed.startsWith(QLatin1String("Creation date")))
      read.created = trimmed.mid(static_cast<qsizetype>(qstrlen("Creation date"))).trimmed();
    if (trimmed.startsWith(QLatin1String("Next transaction"))) {
      bool number = false;
      // The number is the last word of the line: "Next transaction 1234" gives 1234. With no
      // number the last word is "transaction", the conversion fails and -1 stays.
      const qint64 value = trimmed.section(QRegularExpression(QStringLiteral("\\s+")), -1).toLongLong(&number);
      if (number) read.nextTransaction = value;
    }
  });
  // "full shutdown" has to be looked for first: it also contains "shutdown" and would otherwise be
  // told as Single.
  if (attributes.contains(QLatin1String("full shutdown")))
    read.shutdown = Shutdown::Full;
  else if (attributes.contains(QLatin1String("shutdown")) || attributes.contains(QLatin1String("maintenance")))
    read.shutdown = Shutdown::Single;
  return read;
}

void FirebirdServices::bringOnline(const ConnectionParams& params) {
  ServiceSession session(params);
  QByteArray request;
  request.append(static_cast<char>(isc_action_svc_properties));
  appendString(request, isc_spb_dbname, params.databaseName.toUtf8(), true);
  request.append(static_cast<char>(isc_spb_prp_online_mode));
  request.append(static_cast<char>(isc_spb_prp_sm_normal));
  session.run(QStringLiteral("Не удалось открыть базу данных для других рабочих мест"), request, {});
}

QStringList FirebirdServices::databasesInUse(const ConnectionParams& params) {
  QStringList names;
  if (ConnectionParams::isEmbeddedHost(params.hostName)) return names;
  ServiceSession session(params);
  const QByteArray answer = session.query(QStringLiteral("Не удалось узнать, какие базы данных открыты на сервере"),
                                          isc_info_svc_svr_db_info);
  if (answer.isEmpty() || answer[0] != static_cast<char>(isc_info_svc_svr_db_info)) return names;
  // The counts are a tag and four bytes; a name is a tag, two length bytes and the text, so a name
  // of 20 bytes moves `at` on by 23. An unknown tag ends the walk, since its length cannot be
  // told, and a name that would run past the buffer is left out.
  for (qsizetype at = 1; at < answer.size();) {
    const char tag = answer[at];
    if (tag == static_cast<char>(isc_info_flag_end) || tag == static_cast<char>(isc_info_end)) break;
    if (tag == static_cast<char>(isc_spb_num_att) || tag == static_cast<char>(isc_spb_num_db)) {
      at += 5;
    } else if (tag == static_cast<char>(isc_spb_dbname) && at + 3 <= answer.size()) {
      const int length = isc_vax_integer(answer.constData() + at + 1, 2);
      if (at + 3 + length > answer.size()) break;
      names << QString::fromUtf8(answer.constData() + at + 3, length);
      at += 3 + length;
    } else {
      break;
    }
  }
  return names;
}

// Only detaches: the database file stays on the server unless drop() removed it before.
HeldMarker::~HeldMarker() {
  ISC_STATUS_ARRAY status{};
  isc_db_handle handle = handle_;
  if (handle) isc_detach_database(status, &handle);
}

// Does nothing when a database is already held, even if `params` names another. With `make` set,
// an attach that fails for whatever reason leads on to make(), and its DbError is then the one the
// caller sees.
void HeldMarker::hold(const ConnectionParams& params, bool make) {
  if (handle_) return;
  const QByteArray name = ConnectionParams::isEmbeddedHost(params.hostName)
                              ? params.databaseName.toUtf8()
                              : (params.hostName.trimmed() + u':' + params.databaseName).toUtf8();
  QByteArray dpb;
  dpb.append(static_cast<char>(isc_dpb_version1));
  appendString(dpb, isc_dpb_user_name, params.user.toUtf8(), false);
  appendString(dpb, isc_dpb_password, params.password.toUtf8(), false);
  ISC_STATUS_ARRAY status{};
  isc_db_handle handle = 0;
  if (isc_attach_database(status, static_cast<short>(name.size()), name.constData(), &handle,
                          static_cast<short>(dpb.size()), dpb.constData()) == 0) {
    handle_ = handle;
    return;
  }
  if (!make) throw DbError(QStringLiteral("Нет базы данных"), QString::fromUtf8(name), statusText(status));
  // Not there yet: made, which attaches to it.
  this->make(params);
}

// handle_ is set only after the server has made the database, so held() stays false when this
// throws.
void HeldMarker::make(const ConnectionParams& params, bool overwrite) {
  if (handle_) return;
  const QString name = ConnectionParams::isEmbeddedHost(params.hostName)
                           ? params.databaseName
                           : params.hostName.trimmed() + u':' + params.databaseName;
  ISC_STATUS_ARRAY status{};
  isc_db_handle handle = 0;
  if (overwrite) {
    // No statement says "over what is there": the parameter block of the API call does.
    const auto appendDpbInt = [](QByteArray& dpb, char tag, quint32 value) {
      // Entries of a database parameter block carry a length byte, which appendInt leaves out:
      // 4096 becomes the tag, 04, then 00 10 00 00.
      dpb.append(tag);
      dpb.append(static_cast<char>(4));
      for (int i = 0; i < 4; ++i) dpb.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    QByteArray dpb;
    dpb.append(static_cast<char>(isc_dpb_version1));
    appendString(dpb, isc_dpb_user_name, params.user.toUtf8(), false);
    appendString(dpb, isc_dpb_password, params.password.toUtf8(), false);
    appendDpbInt(dpb, isc_dpb_page_size, 4096);
    appendDpbInt(dpb, isc_dpb_overwrite, 1);
    const QByteArray file = name.toUtf8();
    if (isc_create_database(status, static_cast<short>(file.size()), file.constData(), &handle,
                            static_cast<short>(dpb.size()), dpb.constData(), 0))
      throw DbError(QStringLiteral("Не удалось создать отметку обновления на сервере"), name, statusText(status));
    handle_ = handle;
    return;
  }
  // The statement has no parameters: every text in it is quoted.
  const auto quoted = [](QString text) { return text.replace(u'\'', QStringLiteral("''")); };
  // Doubled quotes keep a name such as d'or inside its literal, as d''or. One arg() call fills the
  // three places in a single pass; chained calls would take a "%2" inside the name for a place to
  // fill.
  const QByteArray statement = QStringLiteral("create database '%1' user '%2' password '%3' page_size 4096")
                                   .arg(quoted(name), quoted(params.user), quoted(params.password))
                                   .toUtf8();
  isc_tr_handle transaction = 0;
  if (isc_dsql_execute_immediate(status, &handle, &transaction, 0, statement.constData(), 3, nullptr))
    throw DbError(QStringLiteral("Не удалось создать отметку обновления на сервере"), name, statusText(status));
  handle_ = handle;
}

void HeldMarker::dropIfThere(const ConnectionParams& params) {
  HeldMarker database;
  try {
    // Without the false, a missing database would be created just to be dropped.
    database.hold(params, false);
  } catch (const DbError&) {
    return;
  }
  database.drop();
}

// handle_ is cleared first, so the destructor has nothing left to detach whatever the server
// answers. A successful drop ends the attachment by itself; after a refused one it is still open
// and is detached here, and the file stays.
void HeldMarker::drop() {
  ISC_STATUS_ARRAY status{};
  isc_db_handle handle = handle_;
  handle_ = 0;
  if (handle && isc_drop_database(status, &handle)) isc_detach_database(status, &handle);
}

}  // namespace shell
