/*
 * Reads the TFIRM rows for the counterparty picker, inserts a counterparty typed on the spot, and
 * keeps the table that leads from a caller code to its callbacks. A window calls add and holds the
 * Registration it gets back; the entry lasts as long as that object. storedBy notes which window
 * used a code last, and find uses that name to choose among entries sharing the code.
 */
#include "catalog/picker_callers.h"

#include "catalog/barcode_store.h"
#include "shell/db.h"

#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace catalog {

namespace {

// Each condition starts with a blank because statement() appends it straight after the table name.
// All adds no condition.
QString whereOf(PostFilter filter) {
  switch (filter) {
    case PostFilter::OwnFirms:
      return QStringLiteral(" where FPRIZNAK=0");
    case PostFilter::Suppliers:
      return QStringLiteral(" where FPRIZNAK=1");
    case PostFilter::Buyers:
      return QStringLiteral(" where FPRIZNAK=2");
    case PostFilter::AllButDeleted:
      return QStringLiteral(" where FPRIZNAK<>3");
    case PostFilter::AllButOwnFirms:
      return QStringLiteral(" where FPRIZNAK<>0");
    case PostFilter::All:
      break;
  }
  return {};
}

// The driver pads a fixed-width UTF8 text to four bytes a character; a code
// keeps the blanks of its own 12 places, a name none.
constexpr int kPickerCodeWidth = 12;

// Strips whatever padding came back, then fills up to 12 places: "17" becomes "17" and ten blanks.
// The list and the single read both use it, so their codes compare equal.
QString codeAsStored(const QString& text) { return withoutPadding(text).leftJustified(kPickerCodeWidth); }

}  // namespace

QString postSortField(PostSort sort) {
  return sort == PostSort::Code ? QStringLiteral("FOBJECT") : QStringLiteral("FSHORTNAME");
}

// The text is put together from fixed pieces chosen by the two enums, so there is nothing to bind.
// readPostList reads by position and depends on this column order.
QString PostListQuery::statement() const {
  // FID last keeps rows of one name in a stable order between openings.
  return QStringLiteral("select FID, cast(FOBJECT as varchar(12)), cast(FSHORTNAME as varchar(80)) from TFIRM") +
         whereOf(filter) + QStringLiteral(" order by ") + postSortField(sort) + QStringLiteral(" asc, FID");
}

std::vector<PickedFirm> readPostList(shell::Db& db, const PostListQuery& query) {
  std::vector<PickedFirm> rows;
  QSqlQuery result = db.exec(query.statement());
  while (shell::Db::next(result)) {
    PickedFirm firm;
    firm.fid = result.value(0).toLongLong();
    firm.fobject = codeAsStored(result.value(1).toString());
    firm.fshortname = withoutPadding(result.value(2).toString());
    rows.push_back(std::move(firm));
  }
  return rows;
}

// Has no condition on FPRIZNAK, so a row marked deleted since the list was read is still returned,
// with its mark in fpriznak.
std::optional<PickedFirm> readPickedFirm(shell::Db& db, qint64 fid) {
  QSqlQuery result = db.exec(
      QStringLiteral("select FID, FOBJECT, FSHORTNAME, FPRIZNAK, FSKIDKA_POKUP from TFIRM where FID = ?"), {fid});
  if (!shell::Db::next(result)) return std::nullopt;
  PickedFirm firm;
  firm.fid = result.value(0).toLongLong();
  firm.fobject = codeAsStored(result.value(1).toString());
  firm.fshortname = withoutPadding(result.value(2).toString());
  firm.fpriznak = result.value(3).toInt();
  firm.fskidkaPokup = shell::Currency::fromVariant(result.value(4));
  return firm;
}

qint64 insertCounterparty(shell::Db& db, const NewCounterparty& c) {
  // Drawn before the insert because the key is needed twice, as FID and as the text of FOBJECT,
  // and is returned to the caller.
  const qint64 fid = db.idCounter(QStringLiteral("GEN_TFIRM_ID"));
  // A supplier has no discount, whatever the hidden buyer's field still holds.
  const double discount = c.buyer ? c.discount.toDouble() : 0.0;
  // The last value is FPRIZNAK: 2 puts the row into the Buyers list, 1 into Suppliers.
  db.exec(QStringLiteral("insert into TFIRM (FID, FOBJECT, FSHORTNAME, FFULLNAME, FADDRESS, FINN, FKPP, FBIK, "
                         "FBANK, FCORDEP, FRASDEP, FIPOGRN, FSKIDKA_POKUP, FPRIZNAK) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          {fid, QString::number(fid), c.shortName, c.fullName, c.address, c.inn, c.kpp, c.bik, c.bank, c.corrAccount,
           c.account, c.ogrn, discount, c.buyer ? 2 : 1});
  db.commitRetaining();
  return fid;
}

std::function<std::optional<PostFilter>()> postListOf(PostFilter filter) {
  return [filter]() -> std::optional<PostFilter> { return filter; };
}

// ---- PostCallers -----------------------------------------------------------

PostCallers::Registration::~Registration() {
  // The owner is null in a default-made or moved-from object, which then has no entry to remove.
  if (owner_) owner_->remove(id_);
}

// Emptying the source's owner leaves one object in charge of the entry, so destroying the source
// does not remove it.
PostCallers::Registration::Registration(Registration&& other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), id_(other.id_) {}

PostCallers::Registration& PostCallers::Registration::operator=(Registration&& other) noexcept {
  // The entry held so far is removed before the new one is taken over; without this test,
  // assigning an object to itself would remove its own entry.
  if (this != &other) {
    if (owner_) owner_->remove(id_);
    owner_ = std::exchange(other.owner_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

PostCallers& PostCallers::shared() {
  static PostCallers callers;
  return callers;
}

PostCallers::Registration PostCallers::add(int code, PostCaller caller, const QString& window) {
  // Removal goes by this id and not by the code, since several windows may share a code and only
  // one entry must go.
  const quint64 id = nextId_++;
  entries_.push_back({id, code, window, std::move(caller)});
  return Registration(this, id);
}

// Keeps one record per code, overwritten by each later call. It stays when the window's entry is
// removed; find then falls back.
void PostCallers::storedBy(int code, const QString& window) {
  const auto storer =
      std::find_if(storers_.begin(), storers_.end(), [code](const Storer& s) { return s.code == code; });
  if (storer != storers_.end())
    storer->window = window;
  else
    storers_.push_back({code, window});
}

// With windows A and B registered in that order under one code and B stored last, the result is
// B's entry; once B is gone, it is A's. If nobody stored the code, the name is empty and an entry
// registered without a window name comes first. The entry is returned as a copy, so later changes
// to the table do not touch it.
std::optional<PostCaller> PostCallers::find(int code) const {
  QString window;
  for (const Storer& storer : storers_)
    if (storer.code == code) window = storer.window;
  const Entry* first = nullptr;
  for (const Entry& entry : entries_) {
    if (entry.code != code) continue;
    if (entry.window == window) return entry.caller;
    if (!first) first = &entry;
  }
  if (first) return first->caller;
  return std::nullopt;
}

void PostCallers::remove(quint64 id) {
  std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

}  // namespace catalog
