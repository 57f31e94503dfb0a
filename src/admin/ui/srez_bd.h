// Tf_srez_bd, "Инвентаризация со срезом остатков  базы данных": the database cut at a date, run from the settings
// window.
#pragma once

#include "admin/trimming.h"
#include "shell/shell_services.h"
#include "shell/ui/components.h"
#include "shell/ui/date_edit.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;

namespace shell {
class BackgroundReader;
}

namespace admin {

// The questions and notices of the run; tests answer them without a screen.
struct SrezDialogs {
  std::function<bool(const QString& caption, const QString& text)> askYesNo;
  std::function<bool(const QString& caption, const QString& text)> askOkCancel;
  std::function<void(const QString& text)> inform;
};

// The cut: asks, backs the database up (the run stops without a fresh
// backup), cuts it on a connection of its own in a worker thread while the
// window shows each step and the rows done, then backs the trimmed database
// up and restores it over the live one.
class Tf_srez_bd : public shell::FormBase {
  Q_OBJECT

 public:
  Tf_srez_bd(const shell::FormEnvironment& environment, shell::ShellServices& services, SrezDialogs dialogs = {},
             QWidget* parent = nullptr);
  ~Tf_srez_bd() override;

  shell::TLabel* Label11;
  shell::TDateEdit* DateEdit1;
  shell::TButton* Button1;
  shell::TSpeedButton* SpeedButton7;
  shell::TLabel* Label12;
  shell::TLabel* Label13;
  shell::TLabel* Label14;

  // The settings window's "Срез БД": the stocktaking in progress forgotten,
  // the date set to today, the window placed at `topLeft` and shown.
  void openAt(const QPoint& topLeft);
  // Run as Button1's click.
  void SpeedButton3Click();
  // Leaving the date: a date fewer than 10 days from today only warns.
  void DateEdit1Exit();
  void SpeedButton7Click() { close(); }

  bool isRunning() const { return running_; }
  // The step text and the progress bar as they stand.
  QString stepText() const;
  int progressValue() const;
  int progressMaximum() const;
  const TrimOutcome& lastOutcome() const { return outcome_; }

 signals:
  // The run has ended, whichever way.
  void finished();

 private:
  void showStep(const QString& text);
  void showRows(qint64 done, qint64 total);
  void cutDone(const TrimOutcome& outcome);
  void endRun();
  BackupSettings backupSettings() const;
  QString mess(int page, int number) const { return services_.messages.mess(page, number); }

  shell::ShellServices& services_;
  SrezDialogs dialogs_;
  QLabel* stepLabel_;
  QProgressBar* progress_;
  std::unique_ptr<shell::BackgroundReader> worker_;
  TrimOutcome outcome_;
  bool running_ = false;
};

}  // namespace admin
