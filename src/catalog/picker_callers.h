// Tf_post's data: the counterparty list, a counterparty entered on the spot, and the caller codes.
#pragma once

#include "shell/currency.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

namespace shell {
class Db;
}

namespace catalog {

// ---- The counterparty picker's list -------------------------------------

// The lists a caller may put into the counterparty picker. A fixed set, so
// no caller ever hands the picker a statement of its own.
enum class PostFilter {
  OwnFirms,        // FPRIZNAK=0
  Suppliers,       // FPRIZNAK=1
  Buyers,          // FPRIZNAK=2
  AllButDeleted,   // FPRIZNAK<>3, the list the picker starts with
  AllButOwnFirms,  // FPRIZNAK<>0, deleted ones included
  All,             // every row, deleted ones included
};

// The columns the list sorts by: the two columns of its grid.
enum class PostSort { Code, Name };

// What the list selects and in which order. It outlives a closing of the
// picker, so a caller that only opens the list gets what the previous one set.
struct PostListQuery {
  PostFilter filter = PostFilter::AllButDeleted;
  PostSort sort = PostSort::Name;

  // The statement that fills the grid: only the columns the list shows, as
  // variable texts, which the driver hands over faster than padded ones.
  QString statement() const;

  friend bool operator==(const PostListQuery&, const PostListQuery&) = default;
};

// The sort column's field, "FOBJECT" or "FSHORTNAME".
QString postSortField(PostSort sort);

// One counterparty as the picker lists it and hands it to its caller.
struct PickedFirm {
  qint64 fid = 0;
  QString fobject;     // FOBJECT as stored: the code keeps the blanks of its 12 places
  QString fshortname;  // FSHORTNAME without the blanks that pad it
  // Read for the choice only, not for the list.
  int fpriznak = 0;
  shell::Currency fskidkaPokup;  // a buyer's discount in percent

  QString code() const { return fobject.trimmed(); }
  QString name() const { return fshortname.trimmed(); }

  friend bool operator==(const PickedFirm&, const PickedFirm&) = default;
};

// The rows of the list in its order.
std::vector<PickedFirm> readPostList(shell::Db& db, const PostListQuery& query);
// The whole row of one counterparty; nullopt when it is gone.
std::optional<PickedFirm> readPickedFirm(shell::Db& db, qint64 fid);

// ---- A counterparty entered on the spot ----------------------------------

// The new-counterparty dialog's fields, as typed.
struct NewCounterparty {
  QString shortName;
  QString fullName;
  QString address;
  QString inn;
  QString kpp;
  QString bik;
  QString bank;
  QString corrAccount;
  QString account;
  QString ogrn;
  bool buyer = true;
  shell::Currency discount;  // stored for a buyer only; a supplier gets 0
};

// Inserts the counterparty under a new key of GEN_TFIRM_ID, with the key's
// decimal text as its code, and commits retaining. Returns the key. Throws
// DbError; a key drawn for a refused row is not used again.
qint64 insertCounterparty(shell::Db& db, const NewCounterparty& counterparty);

// ---- Caller codes ----------------------------------------------------------

// What the picker does with its pop-up entries "Новый покупатель" and
// "Новый поставщик" when a caller opens it.
enum class NewEntries { Unchanged, Buyer, Supplier };

// What a caller code stands for. The calling window registers it when it is
// created; the picker looks the stored post_caller up here on a choice.
struct PostCaller {
  // The list the caller sets on opening; an empty function, or nullopt,
  // keeps the list as the previous caller left it.
  std::function<std::optional<PostFilter>()> filter;
  NewEntries newEntries = NewEntries::Unchanged;
  // Writes the chosen counterparty into the calling window. A DbError
  // thrown here is shown and keeps the picker open.
  std::function<void(const PickedFirm&)> writeBack;
  // Runs after the picker has closed: brings the caller forward, focuses its field.
  std::function<void()> afterClose;
};

// A fixed list for PostCaller::filter.
std::function<std::optional<PostFilter>()> postListOf(PostFilter filter);

// The table of caller codes. One table for the run: the windows that call
// the picker are created before it and register here at their creation.
class PostCallers {
 public:
  // Removes its entry when it goes, so a write-back never outlives its window.
  class Registration {
   public:
    Registration() = default;
    ~Registration();
    Registration(Registration&& other) noexcept;
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

   private:
    friend class PostCallers;
    Registration(PostCallers* owner, quint64 id) : owner_(owner), id_(id) {}
    PostCallers* owner_ = nullptr;
    quint64 id_ = 0;
  };

  static PostCallers& shared();

  // Registers a code. Windows that share one code (the sale and the
  // wholesale window on 2, say) each register it under their class name and
  // name themselves when they open the picker.
  [[nodiscard]] Registration add(int code, PostCaller caller, const QString& window = {});

  // Remembers which of the windows sharing `code` stored it last.
  void storedBy(int code, const QString& window);

  // The entry of the window that stored the code, else the code's first
  // entry; nullopt for a code nobody registered (1000 among them).
  std::optional<PostCaller> find(int code) const;
  bool contains(int code) const { return find(code).has_value(); }

 private:
  struct Entry {
    quint64 id;
    int code;
    QString window;
    PostCaller caller;
  };
  struct Storer {
    int code;
    QString window;
  };
  void remove(quint64 id);

  std::vector<Entry> entries_;
  std::vector<Storer> storers_;
  quint64 nextId_ = 1;
};

}  // namespace catalog
