// The report windows over posted documents in the main window: their openers, pickers and the FTP upload.
#include "admin/ui/inet.h"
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

// Adapts the main window to the FTP routines and wires the turnover, operations and services
// reports. Sendftp and Mgetftp build a BoxDialogs and an FtpUpload for each transfer and hand both
// to the shell functions of the same names. Questions appear as message boxes, messages go to say,
// and command lines go to the Tf_inet window. wireReports fills the hooks of the report window it
// is given; the services report reaches the upload through its own Sendftp hook.
class BoxDialogs : public shell::FtpDialogs {
 public:
  BoxDialogs(QWidget* parent, std::function<void(const QString&)> say, std::function<void(const QString&)> command)
      : parent_(parent), say_(std::move(say)), command_(std::move(command)) {}
  bool confirm(const QString& text, const QString& title) override {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent_);
    // Enter on a freshly opened box cancels, so a transfer needs a deliberate OK. Closing the box
    // also counts as a refusal.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
  }
  void tell(const QString& text) override { say_(text); }
  void command(const QString& line) override { command_(line); }

 private:
  // Parent for the boxes, not owned here.
  QWidget* parent_;
  std::function<void(const QString&)> say_;
  std::function<void(const QString&)> command_;
};

// Collects the transfer settings afresh for each call, so changed settings apply to the next
// transfer. The exchange folder goes through dialogStartFolder, while the address and login data
// are passed on as stored.
shell::FtpUpload ftpSettings(const shell::Settings& settings, const QString& programFolder) {
  shell::FtpUpload upload;
  upload.exchangeFolder = shell::dialogStartFolder(settings.changfolder);
  upload.logFolder = programFolder;
  upload.url = settings.ftp_url;
  upload.login = settings.ftp_login;
  upload.password = settings.ftp_passwd;
  return upload;
}

}  // namespace

void TForm1::Sendftp(const QString& fileName) {
  BoxDialogs dialogs(
      this, [this](const QString& text) { say(text); },
      [this](const QString& line) {
        // Looked up for every line; with no such window the line is dropped and the transfer goes
        // on.
        if (auto* inet = windows_.get<admin::Tf_inet>()) inet->showCommand(line);
      });
  // The shell:: prefix selects the free function rather than this method.
  shell::Sendftp(fileName, ftpSettings(services_.settings, prog_dir()), services_.messages, dialogs);
}

void TForm1::Mgetftp(const QString& prefix) {
  BoxDialogs dialogs(
      this, [this](const QString& text) { say(text); },
      [this](const QString& line) {
        if (auto* inet = windows_.get<admin::Tf_inet>()) inet->showCommand(line);
      });
  shell::Mgetftp(prefix, ftpSettings(services_.settings, prog_dir()), services_.messages, dialogs);
}

// Returns nothing, so a caller cannot learn whether the window was recognised; one of another
// class is ignored.
void TForm1::wireReports(shell::FormBase* window) {
  // One lambda serves all three classes, since it needs just the base window; the matching branch
  // stores a copy.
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
      // Anything but Yes is false.
      return QMessageBox::question(servicesReport, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    servicesReport->Sendftp = [this](const QString& fileName) { Sendftp(fileName); };
    servicesReport->periodWindow = [this] { return windows_.get<turnover::Tf_uslzaper>(); };
    // Opened without the rights level that the two commands above pass on.
    setHandler(QStringLiteral("MenuItem17Click"), [this, servicesReport] { servicesReport->openFromMenu(pos()); });
  }
}

}  // namespace app
