/*
 * Shows the purchase hot keys as a plain window of labels, one for each text of a fixed list, with
 * the section titles in bold.
 */
#include "receipt/ui/klava_prichod.h"

#include <QVBoxLayout>

namespace receipt {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QStringList& Tf_klava_prichod::hotKeyTexts() {
  static const QStringList texts = {
      QStringLiteral("Закупки"),
      QStringLiteral("F3 в главном окне - открыть закупку"),
      QStringLiteral("Ctrl+F3 - выбор поставщика"),
      QStringLiteral("Ctrl+Enter - ввод основания"),
      QStringLiteral("Выберите поставщика, склад и операцию, затем сканируйте или вводите коды товаров"),
      QStringLiteral("F2 - закрыть форму закупок"),
      QStringLiteral("F3 - переподключение блютуз-сканера"),
      QStringLiteral("F7 - просмотр картинки товара"),
      QStringLiteral("F8 - открыть подбор"),
      QStringLiteral("F5 - провести по складу"),
      QStringLiteral("Подбор"),
      QStringLiteral("F3 - добавить товар"),
      QStringLiteral("F4 - изменить товар"),
      QStringLiteral("F5 - добавить товар по текущей"),
      QStringLiteral("F6 - изменить штрихкод"),
      QStringLiteral("F9 - перейти на группы и обратно"),
      QStringLiteral("F8-закрыть подбор"),
  };
  return texts;
}

Tf_klava_prichod::Tf_klava_prichod(const shell::FormEnvironment& environment, QWidget* parent)
    : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Горячие клавиши при закупке"));
  auto* layout = new QVBoxLayout(this);
  const QStringList& texts = hotKeyTexts();
  for (int i = 0; i < texts.size(); ++i) {
    // Names count from 1 while the list counts from 0, so the first text becomes StaticText1 and
    // the seventeenth StaticText17.
    auto* label = add<shell::TLabel>(QStringLiteral("StaticText%1").arg(i + 1), texts.at(i));
    label->setWordWrap(true);
    // Section titles are recognised by position or by exact text; rewording "Подбор" in the list
    // without changing it here would lose its bold type.
    if (i == 0 || texts.at(i) == QStringLiteral("Подбор")) {
      QFont font = label->font();
      font.setBold(true);
      label->setFont(font);
    }
    StaticText.push_back(label);
    layout->addWidget(label);
  }
  layout->addStretch();
  resize(592, 579);
  created();
}

// Puts the window's right edge at screenRight: at 1920 and a width of 592 its left edge lands at
// 1328.
void Tf_klava_prichod::place(int screenRight, int top) { move(screenRight - width(), top); }

}  // namespace receipt
