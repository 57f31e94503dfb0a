// Tf_usluga, "Справочник "Номенклатура услуг"": the services catalogue with its groups, views, filters and sort.
#pragma once

#include "services/service_catalog.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <functional>
#include <optional>

namespace shell {
class Db;
class ShellServices;
}  // namespace shell

namespace services {

class RowsModel;
class Tf_e_uslg;
class Tf_ushkod;

struct CatalogueNeighbours {
  std::function<Tf_e_uslg*()> card;
  std::function<Tf_ushkod*()> labels;
  std::function<QPoint()> mainTopLeft;
  std::function<void()> showMainWindow;
};

// What waits for the operator; tests answer without boxes.
struct CatalogueDialogs {
  std::function<std::optional<QString>(const QString& caption, const QString& prompt)> askText;
  std::function<bool(const QString& caption, const QString& text)> askYesNo;
};

class Tf_usluga : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_usluga(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_usluga() override;

  shell::TDBGrid* DBGrid1 = nullptr;  // services
  shell::TDBGrid* DBGrid2 = nullptr;  // groups
  shell::TSpeedButton* SpeedButton7 = nullptr;
  // The services list's menu.
  shell::TMenuItem* m_add = nullptr;
  shell::TMenuItem* m_edit = nullptr;
  shell::TMenuItem* m_del = nullptr;
  shell::TMenuItem* m_bdel = nullptr;
  shell::TMenuItem* m_sh_del = nullptr;
  shell::TMenuItem* MenuItem2 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;
  shell::TMenuItem* MenuItem14 = nullptr;
  shell::TMenuItem* MenuItem3 = nullptr;
  shell::TMenuItem* MenuItem4 = nullptr;  // "Выгрузить  прайс-лист": no command yet
  // The groups list's menu.
  shell::TMenuItem* MenuItem9 = nullptr;
  shell::TMenuItem* mg_edit = nullptr;
  shell::TMenuItem* mg_add = nullptr;
  shell::TMenuItem* mg_del = nullptr;
  shell::TMenuItem* mg_sh_del = nullptr;
  shell::TMenuItem* MenuItem5 = nullptr;
  shell::TMenuItem* MenuItem12 = nullptr;

  CatalogueNeighbours neighbours;
  CatalogueDialogs dialogs;

  // MenuItem15Click: the change commands for 3 < rights < 11, both lists
  // read again with their current statements, the window shown.
  void openFromMenu(QPoint mainTopLeft, int rights);
  // After a card was saved.
  void refreshServices();

  void m_addClick();
  void m_editClick();
  void m_delClick();
  void m_bdelClick();
  void m_sh_delClick();
  void MenuItem2Click();
  void MenuItem1Click();
  void MenuItem14Click();
  void MenuItem3Click();
  void MenuItem9Click();
  void mg_editClick();
  void mg_addClick();
  void mg_delClick();
  void mg_sh_delClick();
  void MenuItem5Click();
  void MenuItem12Click();
  void DBGrid1TitleClick(int column);
  void DBGrid2TitleClick(int column);
  void DBGrid1CellClick();

  RowsModel* serviceModel() const { return services_model_; }
  RowsModel* groupModel() const { return groups_; }
  bool groupFilterOn() const { return groupFilter_; }
  int currentService() const;
  int currentGroup() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void loadServices();
  // The services list by `statement`, in its own order.
  void listServices(const Statement& statement);
  void loadGroups();
  // A change to the catalogue; when it fails it is rolled back and its reason told.
  void write(const std::function<void(shell::Db& db)>& change);
  std::optional<QString> askText(const QString& caption, const QString& prompt);
  bool askYesNo(const QString& caption, const QString& text);
  void typeAhead(const QString& text);

  shell::ShellServices& services_;
  RowsModel* services_model_;
  RowsModel* groups_;
  Statement servicesStatement_;
  QString servicesOrder_;
  ServiceView groupView_ = ServiceView::Active;
  QString groupsOrder_;
  bool groupFilter_ = false;
  QString search_;
};

}  // namespace services
