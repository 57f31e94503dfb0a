// Tf_klava_prichod, "Горячие клавиши при закупке": the receipt window's hot keys in words.
#pragma once

#include "shell/ui/form_base.h"

#include <QStringList>
#include <vector>

namespace receipt {

class Tf_klava_prichod : public shell::FormBase {
  Q_OBJECT

 public:
  explicit Tf_klava_prichod(const shell::FormEnvironment& environment = {}, QWidget* parent = nullptr);

  // The help's lines, top to bottom.
  static const QStringList& hotKeyTexts();
  std::vector<shell::TLabel*> StaticText;
  // At `top`, its right edge on the screen's right edge.
  void place(int screenRight, int top);
};

}  // namespace receipt
