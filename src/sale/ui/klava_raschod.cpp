/*
 * Shows the sale window's keys in two windows, one with lines of text and one with a picture. The
 * picture is painted by keyLegendPicture while its window is being built and then stays in the
 * label as a pixmap. The text window fills its labels from hotKeyTexts; its button asks the
 * pictureWindow callback for the other window, places it, shows it and calls backToSale. The
 * painted table and the text list are separate, so a key that appears in both has to be changed in
 * both.
 */
#include "sale/ui/klava_raschod.h"

#include "sale/ui/desk_window_parts.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace sale {

namespace {

// The image and the picture window both take this size, so the picture fills the window without
// margins. The width divides evenly into three columns of 302.
constexpr int kPictureWidth = 906;
constexpr int kPictureHeight = 602;

// Both texts are UTF-8 and are read back with QString::fromUtf8; a Latin-1 conversion would garble
// the Cyrillic and the arrows.
struct KeyLegend {
  const char* key;
  const char* meaning;
};

// The sale window's keys as the help's texts name them.
constexpr KeyLegend kLegend[] = {
    {"F1", "Эта справка"},
    {"F2", "Открыть / закрыть"},
    {"F3", "Рестарт сканера"},
    {"F4", "Калькулятор"},
    {"F5", "Провести по складу"},
    {"F8", "Подбор"},
    {"F9", "Сохранить без проведения"},
    {"Ctrl+J", "Журнал продаж"},
    {"Ctrl+Z", "Закрыть продажу"},
    {"Ctrl+Пробел", "E-mail покупателя"},
    {"Ctrl+Delete", "Удалить строку"},
    {"Enter", "Закрыть доп. окно"},
    {"Shift+←", "Возврат"},
    {"Shift+→", "Продажа"},
    {"Ctrl+↑", "Провести"},
    {"Ctrl+↓", "Калькулятор"},
    {"Ctrl+→", "Подбор"},
    {"/ + код", "Группа в подборе"},
    {"− (цифр.)", "Количество, вес"},
    {"Ctrl+Alt", "Безнал вкл/выкл"},
    {"Home", "Резервная копия"},
    {"Insert", "Отчёты по кассе"},
    {"↑ / ↓", "Показать / скрыть шапку"},
    {"Ctrl+Q", "Описание товара"},
};

// Key caps in three columns, each with its meaning beside it.
QPixmap keyLegendPicture() {
  QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  // A new QImage starts with uninitialised pixels, so the fill has to come before the first
  // drawing.
  image.fill(QColor(245, 245, 240));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont title = painter.font();
  title.setPixelSize(24);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(0, 10, kPictureWidth, 36), Qt::AlignCenter, QStringLiteral("Клавиши формы «Продажа»"));

  // The painter still holds the bold title font, so the key font inherits its weight and only the
  // meaning font switches it off.
  QFont keyFont = painter.font();
  keyFont.setPixelSize(15);
  QFont meaningFont = keyFont;
  meaningFont.setBold(false);
  constexpr int columns = 3;
  constexpr int columnWidth = kPictureWidth / columns;
  constexpr int rowHeight = 62;
  constexpr int top = 60;
  int index = 0;
  for (const KeyLegend& legend : kLegend) {
    // Entries run left to right, then down. Index 4 gives column 1 and row 1: left = 12 + 302 =
    // 314, y = 60 + 62 = 122. The 24 entries take eight rows; a ninth would end at 556 + 44 = 600,
    // just inside the height of 602, so 27 entries are the limit.
    const int left = 12 + (index % columns) * columnWidth;
    const int y = top + (index / columns) * rowHeight;
    const QRect cap(left, y, 128, 44);
    // This pen draws the outline of the cap and also colours both texts that follow.
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawRoundedRect(cap, 6, 6);
    painter.setFont(keyFont);
    painter.drawText(cap, Qt::AlignCenter, QString::fromUtf8(legend.key));
    painter.setFont(meaningFont);
    // The width left for the meaning is 302 - 128 - 22 = 152 pixels; a longer text wraps inside
    // the height of the cap.
    painter.drawText(QRect(cap.right() + 10, y, columnWidth - cap.width() - 22, cap.height()),
                     Qt::AlignVCenter | Qt::TextWordWrap, QString::fromUtf8(legend.meaning));
    ++index;
  }
  return QPixmap::fromImage(image);
}

}  // namespace

Tf_klava_raschod::Tf_klava_raschod(const shell::FormEnvironment& environment, QWidget* parent)
    : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Горячие клавиши формы \"Продажи\""));
  Image1 = add<QLabel>(QStringLiteral("Image1"));
  // Making a QPixmap needs a QGuiApplication, so this window can be built only once the
  // application object exists.
  Image1->setPixmap(keyLegendPicture());
  Image1->setToolTip(QStringLiteral("Ctrl+n означает:удерживаем Ctrl  и жмем нужную кнопку (n) клавиатуры"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Image1);
  // The fixed size also makes width() right before the first show, which place() depends on.
  setFixedSize(kPictureWidth, kPictureHeight);
  created();
}

// On a screen 1920 wide the left edge lands at 1920 - 906 = 1014; a main window top of 0 gives y =
// 20.
void Tf_klava_raschod::place(int screenWidth, int mainWindowTop) { move(screenWidth - width(), mainWindowTop + 20); }

// Built on the first call and kept, so the returned reference stays valid. The list must hold at
// least kTextCount entries, because the constructor reads that many by index; entries beyond that
// number would get no label.
const QStringList& Tf_klava_raschod2::hotKeyTexts() {
  static const QStringList texts = {
      QStringLiteral("Форма продажи открывается при нажатии на главной (стартовой) форме клавиши F2, закрывается по F2 "
                     "или по Ctrl+Z"),
      QStringLiteral("F5 или Ctrl+стрелка вверх = провести по складу"),
      QStringLiteral("F4 или Ctrl+стрелка вниз = калькулятор"),
      QStringLiteral("F3 - рестарт блютуз-сканера"),
      QStringLiteral("Shift+стрелка влево - \"Возврат\",    Shift+стрелка вправо- \"Продажа\""),
      QStringLiteral("F8  или Ctrl+стрелка вправо- открыть \"Подбор\""),
      QStringLiteral("/ и затем код группы- открыть группу в подборе"),
      QStringLiteral("Ctrl+Пробел  = Ввести e-mail покупателя"),
      QStringLiteral("  Ctrl+Delete - удаление строки из списка"),
      QStringLiteral("Enter - закрыть доп.окно продажи"),
      QStringLiteral("Стрелка вверх- показать шапку, стрелка вниз- скрыть шапку"),
      QStringLiteral("Ctrl+J или Ctrl+F9 - показать журнал продаж,  F9-сохранить без проведения по складу"),
      QStringLiteral("Клавиша \"-\" (на правой клавиатуре) - вывести форму ввода количества (считать вес с весов)"),
      QStringLiteral("Прим. Фокус в окне ввода кода"),
      QStringLiteral("Home- резервное копирование, Insert- отчеты по кассе (открытие смены ФР)"),
      QStringLiteral("Ctrl+Alt - включить/выключить безнал"),
      QStringLiteral("В подборе:"),
      QStringLiteral("F9 или Ctrl+стрелка вправо- перейти на группы, F9 или Ctrl+стрелка влево -перейти на товары,  F8 "
                     "или Ctrl+стрелка влево - закрыть\"Подбор\"")};
  return texts;
}

Tf_klava_raschod2::Tf_klava_raschod2(const shell::FormEnvironment& environment, QWidget* parent)
    : FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Горячие клавиши при продаже"));
  setWindowFlag(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < kTextCount; ++i) {
    StaticText.at(static_cast<size_t>(i)) =
        add<shell::TLabel>(QStringLiteral("StaticText%1").arg(i + 1), hotKeyTexts().at(i));
    // Plain text: the lines' own blanks stay as they are.
    StaticText.at(static_cast<size_t>(i))->setTextFormat(Qt::PlainText);
    // Long lines wrap: the window stands at the screen's right edge.
    StaticText.at(static_cast<size_t>(i))->setWordWrap(true);
    layout->addWidget(StaticText.at(static_cast<size_t>(i)));
  }
  SpeedButton1 = add<shell::TSpeedButton>(QStringLiteral("SpeedButton1"), QStringLiteral("Показать картинку"));
  // Left alignment keeps the button at its own width instead of stretching it across the window.
  layout->addWidget(SpeedButton1, 0, Qt::AlignLeft);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tf_klava_raschod2::SpeedButton1Click);
  created();
}

void Tf_klava_raschod2::SpeedButton1Click() {
  // Either the callback or the window it returns may be missing. An empty std::function throws
  // when called, hence the test before each call.
  if (Tf_klava_raschod* picture = pictureWindow ? pictureWindow() : nullptr) {
    picture->place(primaryScreenWidth(), mainWindowTop ? mainWindowTop() : 0);
    picture->show();
  }
  // Runs even when there was no picture to show, and after show(), so that the entry line gets the
  // focus last.
  if (backToSale) backToSale();
}

}  // namespace sale
