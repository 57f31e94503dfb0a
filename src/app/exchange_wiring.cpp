// The exchange in the main window: the store exchange window, the settings window's FTP downloads and the backup's
// upload.
#include "admin/ftp_transfer.h"
#include "admin/ui/inet.h"
#include "admin/ui/service_commands.h"
#include "admin/ui/sys_opt.h"
#include "app/main_window.h"

#include <QAbstractButton>
#include <QSpinBox>

namespace app {

namespace {

// The library routines connect with the settings window's fields as they
// stand, saved or not.
admin::FtpLink linkOf(const admin::Tf_sys* settings) {
  admin::FtpLink link;
  if (!settings) return link;
  const auto text = [settings](const char* name) {
    const auto* edit = settings->component<shell::TEdit>(QString::fromLatin1(name));
    return edit ? edit->text() : QString();
  };
  link.login = {text("Edit2").trimmed(), text("Edit48"), text("Edit49")};
  return link;
}

// Runs a library routine behind the progress dialog.
void runFtp(QWidget* parent, const admin::Tf_sys* settings, const std::function<void(admin::FtpLink&)>& work) {
  admin::runFtpBehindDialog(parent, QStringLiteral("FTP"), linkOf(settings), work);
}

}  // namespace

bool TForm1::wireExchange(shell::FormBase* window) {
  auto* inet = qobject_cast<admin::Tf_inet*>(window);
  if (!inet) return false;
  inet->hooks.Sendftp = [this](const QString& fileName) { Sendftp(fileName); };
  inet->hooks.Mgetftp = [this](const QString& prefix) { Mgetftp(prefix); };
  inet->hooks.ftpLink = [this] { return linkOf(windows_.get<admin::Tf_sys>()); };
  inet->hooks.focusMainWindow = [this] {
    show();
    activateWindow();
  };
  setHandler(QStringLiteral("m_inetClick"), [this, inet] { inet->openFromMenu(QPoint(x(), y() + 50)); });
  return true;
}

void TForm1::wireFtpTransfers(admin::Tf_sys* settings, admin::ServiceCommands& commands) {
  const auto folder = [settings] {
    const auto* edit = settings->component<shell::TEdit>(u"Edit12");
    return edit ? edit->text().trimmed() : QString();
  };
  // Each report as the log has it; a failure also says why.
  const auto report = [this](const admin::DownloadReport& outcome) {
    for (qsizetype i = 0; i < outcome.texts.size(); ++i) {
      const bool last = i + 1 == outcome.texts.size();
      say(outcome.texts[i] +
          (last && !outcome.fetched && !outcome.reason.isEmpty() ? u'\n' + outcome.reason : QString()));
    }
  };
  settings->setServiceAction(QStringLiteral("btn_getmyftpfile"), [this, settings, folder, report] {
    // The fields are read here, on the window's thread; the transfer runs on another.
    admin::DownloadReport outcome;
    const int role = services_.settings.yametode;
    const QString into = folder();
    runFtp(settings, settings, [&](admin::FtpLink& link) {
      outcome = admin::downloadSpecialBackup(link, into, role, QDate::currentDate(), services_.logs);
    });
    report(outcome);
  });
  settings->setServiceAction(QStringLiteral("btn_getftpfile"), [this, settings, folder, report] {
    const auto* store = settings->component<QSpinBox>(u"se_mag_id");
    const int number = store ? store->value() : 1;
    admin::DownloadReport outcome;
    const QString into = folder();
    runFtp(settings, settings, [&](admin::FtpLink& link) {
      outcome = admin::downloadTestFiles(link, into, number, QDate::currentDate(), services_.logs);
    });
    report(outcome);
  });
  // The start list's Page Up and End press the two buttons.
  for (const char* button : {"btn_getftpfile", "btn_getmyftpfile"})
    setHandler(QLatin1String(button) + QStringLiteral("Click"), [settings, name = QString::fromLatin1(button)] {
      if (auto* widget = settings->component<QAbstractButton>(name)) widget->click();
    });
  commands.ftpSend = [this, settings](const QString& file) {
    const int role = services_.settings.yametode;
    const int store = services_.settings.id_mag;
    runFtp(this, settings, [&](admin::FtpLink& link) {
      admin::ftp_send(link, file, role, store, QDate::currentDate(), services_.logs);
    });
  };
}

}  // namespace app
