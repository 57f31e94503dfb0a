// What the document journals' heads share: the period's place, the row with the close button, the names of the
// firm and warehouse they list by, and their opening under the main window.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace shell {

// A journal's filters in columns of two lines: the period, `fromLabel`
// `from` over `toLabel` `to`, then `show` across both lines, then each of
// `columns` its top over its bottom (either may be none).
QGridLayout* journalFilters(QWidget* fromLabel, QWidget* from, QWidget* toLabel, QWidget* to, QWidget* show,
                            std::initializer_list<std::pair<QWidget*, QWidget*>> columns);

// The journal's head: `filters` taking the width, `close` at the top right.
QHBoxLayout* journalHead(QGridLayout* filters, QWidget* close);

// Shows in `field` the name `lookUp` reads; when the database fails, the
// field is emptied and `say` tells why.
void showJournalName(QLineEdit& field, const std::function<QString()>& lookUp,
                     const std::function<void(const QString& text)>& say);

// The warehouse of the `sklad` setting; none when it is not a number.
std::optional<int> journalWarehouse(const QString& sklad);

// The firm and the warehouse a journal lists by, their names shown in two
// read-only fields.
class JournalFirmAndWarehouse {
 public:
  struct Names {
    std::function<QString(const QString& firmCode)> firm;
    std::function<QString(int warehouse)> warehouse;
  };

  JournalFirmAndWarehouse(QLineEdit* firmField, QLineEdit* warehouseField, Names names,
                          std::function<void(const QString& text)> say);

  // The firm of the `firm` setting and the warehouse of `sklad`; none, and
  // an empty field, where `sklad` is not a number.
  void openSettings(const QString& firm, const QString& sklad);
  void openFirm(const QString& code);  // kept trimmed
  void openWarehouse(int key);

  const QString& firmCode() const { return firmCode_; }
  std::optional<int> warehouseKey() const { return warehouseKey_; }

 private:
  QLineEdit* firmField_;
  QLineEdit* warehouseField_;
  Names names_;
  std::function<void(const QString& text)> say_;
  QString firmCode_;
  std::optional<int> warehouseKey_;
};

// Shows `window` at the main window's left edge under its menu; with
// `screenBottomGap`, its bottom that many pixels above the screen's lower
// edge, never shorter than its layout needs.
void showJournalWindow(QWidget& window, QPoint mainWindowTopLeft, std::optional<int> screenBottomGap = std::nullopt);

}  // namespace shell
