// Tf_post, "Контрагенты": the counterparty picker; its choice goes back through the caller codes, and the
// registration of a caller that only takes the code and comes forward again.
#pragma once

#include "catalog/picker_callers.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace catalog {

class PostListModel;
class Tf_newpost;

// The counterparty picker: documents, journals, reports and the settings
// choose a counterparty here. The caller stores its code in post_caller and
// opens the picker; the choice goes back through the code's entry in
// PostCallers, never through a return value.
class Tf_post : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_post(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_post() override;

  shell::TDBGrid* DBGrid1;
  shell::TPanel* DBNavigator1;
  shell::TMenuItem* MenuItem1;  // "Новый покупатель"
  shell::TMenuItem* MenuItem2;  // "Новый поставщик"
  shell::TSpeedButton* SpeedButton7;

  // The caller's opening steps: stores the code (and, for a code that
  // several windows share, which window stored it), places the picker 50
  // pixels below the caller's top-left corner, sets the caller's list or
  // keeps the last one, opens it, sets the pop-up entries and shows the
  // picker with the focus in the list. The caller's own guards come first.
  void showFor(int callerCode, QPoint callerTopLeft, const QString& callerWindow = {});
  // The same without showing, for a caller that shows the picker modally.
  void prepareFor(int callerCode, QPoint callerTopLeft, const QString& callerWindow = {});

  // Replaces the list's filter; the order goes back to the name.
  void setList(PostFilter filter);
  const PostListQuery& listQuery() const { return list_; }
  // Runs the list again; positions it on `fid` when given and present,
  // otherwise on the first row.
  void refreshList(std::optional<qint64> fid = std::nullopt);

  int rowCount() const;
  // The row the list stands on; nullopt in an empty list.
  std::optional<PickedFirm> currentRow() const;

  // The grid's handlers.
  void DBGrid1TitleClick(int column);
  void DBGrid1KeyPress(const QString& text, bool escape);
  // The choice: the current row goes to the caller that post_caller names.
  void DBGrid1Choose();
  void MenuItem1Click();
  void MenuItem2Click();

  // The new-counterparty dialog that the pop-up entries open.
  void setNewPostDialog(Tf_newpost* dialog);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void moveTo(int row);

  shell::ShellServices& services_;
  PostListModel* SQLQuery1;
  PostListQuery list_;
  QPointer<Tf_newpost> newpost_;
};

// Registers `code` under `windowName` for a window that takes a
// counterparty of `list` from the picker: the chosen code goes to `open`,
// and the window is raised and activated when the picker closes.
[[nodiscard]] PostCallers::Registration addRaisingCaller(int code, PostFilter list, QWidget& window,
                                                         std::function<void(const QString& code)> open,
                                                         const QString& windowName);

}  // namespace catalog
