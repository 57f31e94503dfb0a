/*
 * Builds a frameless, fixed-size notice of five centred labels on a maroon ground and places it on
 * the primary screen. The constructor sets the size first and calls FormCreate last, because the
 * placement is worked out from the window's size.
 */
#include "shell/ui/please_wait.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QVBoxLayout>

namespace shell {

QPoint pleaseWaitPosition(const QRect& screen, const QSize& window) {
  // The 80 pixels run from the screen's middle to the window's top edge, not to its centre. A 598
  // by 186 window on a 1920 by 1080 screen at (0, 0) goes to (661, 620).
  return {screen.x() + screen.width() / 2 - window.width() / 2, screen.y() + screen.height() / 2 + 80};
}

namespace {

TLabel* styled(TLabel* label, int pixelSize, bool wrapped = false) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixelSize);
  label->setFont(font);
  QPalette palette = label->palette();
  // Set on each label itself, so the text stays black whatever text colour the palette it starts
  // from holds.
  palette.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(palette);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(wrapped);
  return label;
}

}  // namespace

Tf_red::Tf_red(const FormEnvironment& environment, QWidget* parent) : FormBase(environment, parent) {
  setWindowFlag(Qt::FramelessWindowHint);
  setFixedSize(598, 186);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(0x80, 0x00, 0x00));  // maroon
  setPalette(palette);
  setAutoFillBackground(true);

  Label1 = styled(add<TLabel>("Label1", QStringLiteral("МИНУТОЧКУ!!")), 32);
  Label2 = styled(add<TLabel>("Label2", QStringLiteral("Дождитесь завершения процесса!!")), 32);
  Label3 = styled(add<TLabel>("Label3", QStringLiteral("Не закрывайте программы, не выключайте компьютер,")), 21);
  Label4 = styled(add<TLabel>("Label4", QStringLiteral("пока не завершится выполнение задачи.")), 21);
  Label5 = styled(add<TLabel>("Label5", QStringLiteral("Желательно добавить дополнительно 5-7 минут до выключения ПК "
                                                       "(для завершения проверки БД  антивирусом)")),
                  13, true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(2);
  for (TLabel* label : {Label1, Label2, Label3, Label4, Label5}) layout->addWidget(label);

  created();
  FormCreate();
}

void Tf_red::FormCreate() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen there is nothing to centre on, so the window keeps its position.
  if (!screen) return;
  move(pleaseWaitPosition(screen->geometry(), size()));
}

}  // namespace shell
