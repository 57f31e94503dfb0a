// Tf_zp2, "Список заявок поставщику": the supplier requests of a period, their lines, printing, the text file and the
// web page; Tf_zp3, "Заявка", lives in zp3.h.
#pragma once

#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"
#include "wholesale/zp_list.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <vector>

class QStandardItemModel;

namespace reports {
class PreparedReport;
class TemplateEditor;
}  // namespace reports

namespace wholesale {

class Tf_zp;

class Tf_zp2 : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_zp2(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);
  ~Tf_zp2() override;

  shell::TLabel* Label3 = nullptr;  // "Список заявок"
  shell::TDBGrid* DBGrid1 = nullptr;
  shell::TMenuItem* MenuItem1 = nullptr;  // "Удалить"
  shell::TLabel* Label4 = nullptr;        // "Содержание заявки"
  shell::TDBGrid* DBGrid2 = nullptr;
  shell::TLabel* Label1 = nullptr;  // "Итого по заявке:"
  shell::TLabel* Label2 = nullptr;
  shell::TLabel* Label5 = nullptr;  // "c"
  shell::TDateEdit* DateEdit1 = nullptr;
  shell::TLabel* Label6 = nullptr;  // "по"
  shell::TDateEdit* DateEdit2 = nullptr;
  shell::TSpeedButton* SpeedButton4 = nullptr;   // "Выбрать за период"
  shell::TSpeedButton* SpeedButton1 = nullptr;   // "Создать заявку"
  shell::TSpeedButton* SpeedButton3 = nullptr;   // "Выгрузить в файл в Excel (Calc)"
  shell::TSpeedButton* SpeedButton5 = nullptr;   // "Печать"
  shell::TSpeedButton* SpeedButton6 = nullptr;   // "Редактор"
  shell::TSpeedButton* SpeedButton11 = nullptr;  // "как WEB- страницу "
  shell::TSpeedButton* SpeedButton7 = nullptr;   // closes the window
  shell::TSaveDialog* SaveDialog1 = nullptr;
  shell::TSaveDialog* SaveDialog2 = nullptr;

  // What the window reaches outside; the main window fills these, tests answer at once.
  std::function<Tf_zp*()> builder;
  std::function<QString(shell::TSaveDialog*)> chooseSaveFile;  // empty: cancelled
  std::function<void(const reports::PreparedReport&)> preview;
  std::function<bool(const QString& text, const QString& caption)> askYesNo;
  // Sendftp with a bare file name of the exchange folder.
  std::function<void(const QString& fileName)> Sendftp;

  // m_oper_zpClick: below rights level 4 nothing; else placed at the main
  // window's left edge 35 pixels below its top, both dates today, shown.
  // False when the firm, the warehouse or the suppliers cannot be read:
  // the database message is shown and the window is not.
  bool openFromMenu(QPoint mainWindowTopLeft);

  void SpeedButton4Click();   // the period's requests
  void DBGrid1DblClick();     // open the current request
  void SpeedButton1Click();   // a new request
  void MenuItem1Click();      // delete the current request
  void SpeedButton5Click();   // print
  void SpeedButton6Click();   // the template editor
  void SpeedButton3Click();   // the text file
  void SpeedButton11Click();  // the web page and its upload
  void itogo_zp();
  // A title click sorts that grid by the column.
  void DBGrid1TitleClick(int column);
  void DBGrid2TitleClick(int column);

  const std::vector<RequestListRow>& requests() const { return requests_; }
  const std::vector<RequestLine>& lines() const { return lines_; }
  qint64 openedRequest() const { return opened_ ? opened_->number : 0; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const RequestListRow* currentRequest() const;
  void showLines();
  void showRequests();
  bool prepareForm(reports::PreparedReport* prepared, QString* error);

  shell::ShellServices& services_;
  QStandardItemModel* list_ = nullptr;
  QStandardItemModel* lineRows_ = nullptr;
  std::vector<RequestListRow> requests_;
  std::vector<RequestLine> lines_;
  std::optional<RequestListRow> opened_;
  QPointer<reports::TemplateEditor> editor_;
};

}  // namespace wholesale
