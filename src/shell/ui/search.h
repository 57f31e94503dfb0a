// Tf_search, "Поиск": goods found by any part of their name; the search window's caller codes.
#pragma once

#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>

namespace shell {

// The goods names the search window finds goods by: ls_descr (names,
// trimmed and upper-cased) and ls_fid (their keys as text), parallel by
// position in the order of the keys.
struct GoodsNames {
  QStringList ls_descr;
  QStringList ls_fid;

  // Appends one goods item the way the lists hold it.
  void add(const QString& fid, const QString& name);
  void clear();
};

struct GoodsFound {
  QString fid;
  QString descr;

  friend bool operator==(const GoodsFound&, const GoodsFound&) = default;
};

// The search text upper-cased, then every name that contains it, in list
// order. An empty text finds nothing.
QList<GoodsFound> searchGoodsNames(const GoodsNames& names, const QString& text);

// Caller codes of the search window (search_caller).
enum SearchCaller : int {
  kSearchGoodsList = 1,
  kSearchSale = 2,
  kSearchRepricing = 3,
  kSearchReceipt = 4,
  kSearchPosting = 5,
};

// The search-results window: finds goods by any part of their name in the
// lists of goods names. Reading every name takes a while on a big catalogue,
// so the lists are asked for when the window is first used and arrive later;
// a search asked meanwhile runs when they arrive.
class Tf_search : public FormBase {
  Q_OBJECT

 public:
  Tf_search(const FormEnvironment& environment, ShellServices& services, QWidget* parent = nullptr);

  TComboBox* cb_search;
  TButton* btn_search;
  QTableView* StringGrid1;

  // Where the lists come from: called once when the window is first opened
  // or searched in, and again after a failed read. The answer comes through
  // setGoodsNames or goodsNamesFailed, at once or later. Without a request
  // the window searches the lists it was given.
  void setGoodsNamesRequest(std::function<void()> request);
  // The lists to search; a search asked while they were read runs now.
  void setGoodsNames(GoodsNames names);
  // The lists could not be read: the caption says so, and the next search
  // asks for them again.
  void goodsNamesFailed(const QString& error);
  const GoodsNames& goodsNames() const { return names_; }
  bool goodsNamesLoading() const { return loading_; }

  // open_search's part: stores the caller, places the window 250 pixels
  // below the main window's top and shows it with the focus in the search
  // field; the last text and results stay.
  void showFor(int kind, const QPoint& mainWindowTopLeft);

  void btn_searchClick();
  void StringGrid1Click(int row);
  void StringGrid1Enter();

  // The key of the result grid's current row; empty when there is none.
  QString currentKey() const;

 signals:
  // The goods list moves to this goods item.
  void goodsChosen(const QString& fid);
  // The caller's window comes to the front with the focus in its code field
  // (the sale's also runs its click event).
  void backToCaller(int caller);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Asks for the lists when they are wanted and not yet asked for.
  void requestGoodsNames();
  void showResults(const QString& text);
  // The found row's key; empty outside the rows.
  QString keyAt(int row) const;

  ShellServices& services_;
  GoodsNames names_;
  class FoundModel;
  FoundModel* found_ = nullptr;
  std::function<void()> request_;
  bool namesKnown_ = true;
  bool loading_ = false;
  bool searchWaiting_ = false;
  QString waitingText_;
  QString captionBeforeLoading_;
};

}  // namespace shell
