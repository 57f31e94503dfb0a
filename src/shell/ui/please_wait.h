// Tf_red (no title; it reads "МИНУТОЧКУ!!"): the please-wait window shown while a backup runs.
#pragma once

#include "shell/ui/components.h"
#include "shell/ui/form_base.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace shell {

// Where the please-wait window stands: centred across the screen and 80
// pixels below its middle.
QPoint pleaseWaitPosition(const QRect& screen, const QSize& window);

// The please-wait window the backup shows while gbak runs.
class Tf_red : public FormBase {
  Q_OBJECT

 public:
  explicit Tf_red(const FormEnvironment& environment = {}, QWidget* parent = nullptr);

  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* Label4;
  TLabel* Label5;

  // Places the window on the primary screen.
  void FormCreate();
};

}  // namespace shell
