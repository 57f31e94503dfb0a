// Parts shared by the small windows around the sale: a picture box and the primary screen's width.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace sale {

// The width of the primary screen; the windows around the sale place
// themselves by it (0 without a screen).
int primaryScreenWidth();

// A picture drawn over the whole box, stretched or kept in proportion. A
// file that is missing or cannot be read leaves the box empty: an
// advertising or goods picture is never worth stopping the seller for.
class PictureBox : public QWidget {
 public:
  enum class Fit { Stretch, Proportional };
  explicit PictureBox(Fit fit = Fit::Stretch);

  // True when the file gave a picture.
  bool load(const QString& path);
  void setPicture(const QPixmap& picture);
  void clear();
  bool hasPicture() const { return !picture_.isNull(); }
  const QPixmap& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Fit fit_;
  QPixmap picture_;
};

}  // namespace sale
