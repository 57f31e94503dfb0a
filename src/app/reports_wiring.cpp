// The report windows over posted documents in the main window: their openers, pickers and the FTP upload.
#include "app/main_window.h"
#include "catalog/ui/kontr.h"
#include "catalog/ui/newpost.h"
#include "catalog/ui/sklads.h"
#include "reports/ui/report_output.h"
#include "shell/ftp_upload.h"
#include "shell/program_folder.h"
#include "turnover/ui/docs.h"
#include "turnover/ui/otch.h"
#include "turnover/ui/otchu.h"

#include <QMessageBox>

namespace app {

namespace {

class BoxDialogs : public shell::FtpDialogs {
 public:
  BoxDialogs(QWidget* parent, std::function<void(const QString&)> say) : parent_(parent), say_(std::move(say)) {}
  bool confirm(const QString& text, const QString& title) override {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent_);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
  }
  void tell(const QString& text) override { say_(text); }

 private:
  QWidget* parent_;
  std::function<void(const QString&)> say_;
};

}  // namespace

void TForm1::Sendftp(const QString& fileName) {
  shell::FtpUpload upload;
  upload.exchangeFolder = shell::dialogStartFolder(services_.settings.changfolder);
  upload.logFolder = prog_dir();
  upload.url = services_.settings.ftp_url;
  upload.login = services_.settings.ftp_login;
  upload.password = services_.settings.ftp_passwd;
  BoxDialogs dialogs(this, [this](const QString& text) { say(text); });
  shell::Sendftp(fileName, upload, services_.messages, dialogs);
}

void TForm1::wireReports(shell::FormBase* window) {
  const auto preview = [window](const reports::PreparedReport& report) { reports::showPreview(report, window); };
  if (auto* turnoverWindow = qobject_cast<turnover::Tf_otch*>(window)) {
    turnoverWindow->preview = preview;
    turnoverWindow->warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
    setHandler(QStringLiteral("m_otch_obClick"),
               [this, turnoverWindow] { turnoverWindow->openFromMenu(session().rights, pos()); });
  } else if (auto* operations = qobject_cast<turnover::Tf_docs*>(window)) {
    operations->preview = preview;
    operations->firmPicker = [this] { return windows_.get<catalog::Tf_post>(); };
    operations->warehousePicker = [this] { return windows_.get<catalog::Tf_sklad>(); };
    setHandler(QStringLiteral("m_otch_rdClick"),
               [this, operations] { operations->openFromMenu(session().rights, pos()); });
  } else if (auto* servicesReport = qobject_cast<turnover::Tf_otchu*>(window)) {
    servicesReport->preview = preview;
    servicesReport->askYesNo = [servicesReport](const QString& text, const QString& title) {
      return QMessageBox::question(servicesReport, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    servicesReport->Sendftp = [this](const QString& fileName) { Sendftp(fileName); };
    servicesReport->periodWindow = [this] { return windows_.get<turnover::Tf_uslzaper>(); };
    setHandler(QStringLiteral("MenuItem17Click"), [this, servicesReport] { servicesReport->openFromMenu(pos()); });
  }
}

}  // namespace app
