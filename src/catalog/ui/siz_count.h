// Tf_siz_count, "Справка по размерам": one item's stock by size, and the check of every item.
#pragma once

#include "shell/ui/form_base.h"

#include <QPoint>
#include <QString>
#include <functional>

class QPlainTextEdit;

namespace shell {
class ShellServices;
}

namespace catalog {

// "Справка по размерам": the stock of each size of one goods item, and the
// check of all goods whose size stocks do not add up to their balance.
class Tf_siz_count : public shell::FormBase {
  Q_OBJECT

 public:
  // A Yes/No question; true for Yes. Tests answer without a box.
  using Question = std::function<bool(const QString& caption, const QString& text)>;

  Tf_siz_count(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent = nullptr);

  shell::TLabel* Label1 = nullptr;  // "Наименование"
  shell::TLabel* Label3 = nullptr;  // the goods name
  shell::TLabel* Label2 = nullptr;  // "Код товара"
  shell::TLabel* Label4 = nullptr;  // the goods key
  shell::TLabel* Label5 = nullptr;  // "Выбрать по коду/штрихкоду (с размером)"
  shell::TEdit* Edit1 = nullptr;
  shell::TSpeedButton* SpeedButton1 = nullptr;  // "Посчитать"
  QPlainTextEdit* Memo1 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;        // hidden: collects the lines of the check
  shell::TMenuItem* MenuItem1 = nullptr;  // "Выбрать некорректные остатки"
  shell::TLabel* Label7 = nullptr;        // "Итого по размерам"
  shell::TLabel* Label6 = nullptr;
  shell::TLabel* Label9 = nullptr;  // "Итого всего"
  shell::TLabel* Label8 = nullptr;
  shell::TSpeedButton* SpeedButton5 = nullptr;  // hide

  // An opener's showing: the memo and the choice field emptied, the totals
  // "0", the item's name and key set, the window placed and shown, not
  // modally. Counting waits for "Посчитать".
  void showFor(const QString& name, const QString& goodsKey, QPoint placement);

  void Edit1Enter();         // choose an item by key or size barcode
  void SpeedButton1Click();  // count the sizes
  void MenuItem1Click();     // find incorrect stocks
  void SpeedButton5Click() { hide(); }

  void setQuestion(Question question) { question_ = std::move(question); }

 private:
  shell::ShellServices& services_;
  Question question_;
};

}  // namespace catalog
