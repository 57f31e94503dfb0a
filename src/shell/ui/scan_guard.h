// shell::ScanGuard: a barcode scanner's burst into a field that takes a typed figure (the quantity dialogs), refused
// whole.
#pragma once

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

namespace shell {

// A scanner types its code and Enter faster than any hand: a run of at least
// kScanLength characters, each within `paceMs` of the one before, ended by an
// Enter at the same pace, is a scan. A quantity field must not take it as a
// quantity of thirteen digits: the guard gives the field back the text it held
// before the run and swallows the Enter.
class ScanGuard {
 public:
  static constexpr int kScanLength = 8;  // the shortest barcode, EAN-8
  qint64 paceMs = 35;                    // tests set it; a hand never types eight keys this fast

  ScanGuard() { clock_.start(); }

  // Sees every key press of `field` before the field does. True for the Enter
  // of a scan, which is then refused; false for every other key.
  bool refusesScan(const QKeyEvent& key, QLineEdit& field) {
    const qint64 now = clock_.elapsed();
    const bool atPace = run_ > 0 && now - last_ <= paceMs;
    last_ = now;
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
      const bool scan = atPace && run_ >= kScanLength;
      run_ = 0;
      if (!scan) return false;
      field.setText(before_);
      field.selectAll();
      return true;
    }
    if (key.text().isEmpty() || !key.text().at(0).isPrint() || key.modifiers().testFlag(Qt::ControlModifier)) {
      run_ = 0;
      return false;
    }
    if (!atPace) {
      run_ = 0;
      before_ = field.text();
    }
    ++run_;
    return false;
  }

 private:
  QElapsedTimer clock_;
  qint64 last_ = 0;
  int run_ = 0;
  QString before_;
};

}  // namespace shell
