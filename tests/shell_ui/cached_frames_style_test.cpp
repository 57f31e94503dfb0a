// Line edit panels and group boxes painted from kept pictures look as the style paints them, in every state kept.
#include "shell/ui/cached_frames_style.h"

#include <gtest/gtest.h>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

QImage painted(const QStyle& style, const QStyleOptionFrame& option, const QLineEdit& edit, int times) {
  QImage image(option.rect.size() + QSize(40, 30), QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor(0xFD, 0x99, 0xBE));
  QPainter painter(&image);
  for (int i = 0; i < times; ++i) style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, &edit);
  return image;
}

// Pixels that differ, and by how much at most in a channel.
std::pair<int, int> difference(const QImage& a, const QImage& b) {
  int pixels = 0, most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      if (d) ++pixels;
      most = std::max(most, d);
    }
  return {pixels, most};
}

TEST(CachedFramesStyle, PaintsLineEditPanelsAsTheStyleDoes) {
  struct Case {
    QSize size;
    QStyle::State state;
    QColor base;
  };
  const Case cases[] = {
      {{120, 24}, QStyle::State_Enabled, {}},
      {{620, 44}, QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_Active, {}},
      {{620, 44}, QStyle::State_Enabled | QStyle::State_ReadOnly, QColor(0xFF, 0x00, 0xFF)},
      {{90, 30}, QStyle::State_None, {}},
  };
  const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  ASSERT_TRUE(plain);
  shell::CachedFramesStyle cached;
  QLineEdit edit;
  for (const Case& c : cases) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = QRect(QPoint(17, 11), c.size);
    option.state = c.state;
    option.lineWidth = 1;
    if (c.base.isValid()) option.palette.setColor(QPalette::Base, c.base);
    const QImage expected = painted(*plain, option, edit, 1);
    // Painted twice over itself: the second time from the kept picture.
    const auto first = difference(painted(cached, option, edit, 1), expected);
    const auto second = difference(painted(cached, option, edit, 1), expected);
    // The corners' smoothed pixels are blended twice, into the picture and
    // from it: a step of rounding, no more, and only there.
    for (const auto& [pixels, most] : {first, second}) {
      EXPECT_LE(most, 1) << c.size.width() << " state " << int(c.state);
      EXPECT_LE(pixels, 16) << c.size.width() << " state " << int(c.state);
    }
  }
  // One palette coloured again in place, as an entry field's is at each scan:
  // the panel follows each colour, and comes back to the first.
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = QRect(QPoint(5, 5), QSize(200, 30));
  option.state = QStyle::State_Enabled;
  option.lineWidth = 1;
  for (const QColor base : {QColor(0xFF, 0x00, 0xFF), QColor(0xFF, 0xFF, 0xE1), QColor(0xFF, 0x00, 0xFF)}) {
    option.palette.setColor(QPalette::Base, base);
    const auto [pixels, most] = difference(painted(cached, option, edit, 1), painted(*plain, option, edit, 1));
    EXPECT_LE(most, 1) << base.name().toStdString();
    EXPECT_LE(pixels, 16) << base.name().toStdString();
  }
}

// Group boxes as whole widgets, titled or not, flat, coloured, disabled.
TEST(CachedFramesStyle, PaintsGroupBoxesAsTheStyleDoes) {
  struct Case {
    QString title;
    bool flat;
    bool enabled;
    QColor window;
  };
  const Case cases[] = {
      {QStringLiteral("Итого по документу"), false, true, {}},
      {QString(), false, true, QColor(0xFD, 0x99, 0xBE)},
      {QStringLiteral("Поставщик"), true, true, {}},
      {QStringLiteral("Склад"), false, false, QColor(0xC0, 0xDC, 0xC0)},
  };
  const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  shell::CachedFramesStyle cached;
  for (const Case& c : cases) {
    const auto grab = [&](QStyle& style) {
      QGroupBox box(c.title);
      box.setStyle(&style);
      box.setFlat(c.flat);
      box.setEnabled(c.enabled);
      if (c.window.isValid()) {
        QPalette palette = box.palette();
        palette.setColor(QPalette::Window, c.window);
        box.setPalette(palette);
        box.setAutoFillBackground(true);
      }
      box.resize(420, 130);
      return box.grab().toImage();
    };
    const QImage expected = grab(*plain);
    for (int round = 0; round < 2; ++round) {
      const auto [pixels, most] = difference(grab(cached), expected);
      EXPECT_LE(most, 1) << c.title.toStdString();
      EXPECT_LE(pixels, 16) << c.title.toStdString();
    }
  }
}

}  // namespace
