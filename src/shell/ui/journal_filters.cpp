/*
 * Builds the head of a journal window, keeps the firm and warehouse it lists by, and places the
 * window on the screen. openSettings hands the two setting texts on to openFirm and openWarehouse,
 * which store the key first and then show its name through showJournalName. A failed name lookup
 * is told through the say callback, while the stored key stays in force.
 */
#include "shell/ui/journal_filters.h"

#include "shell/db_error.h"
#include "shell/ui/placement.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace shell {

QGridLayout* journalFilters(QWidget* fromLabel, QWidget* from, QWidget* toLabel, QWidget* to, QWidget* show,
                            std::initializer_list<std::pair<QWidget*, QWidget*>> columns) {
  auto* filters = new QGridLayout;
  filters->addWidget(fromLabel, 0, 0);
  filters->addWidget(from, 0, 1);
  filters->addWidget(toLabel, 1, 0);
  filters->addWidget(to, 1, 1);
  filters->addWidget(show, 0, 2, 2, 1);
  // Columns 0 to 2 are taken by the period and the show widget, so the first extra pair lands in
  // column 3. A null widget leaves its cell empty, but its column still counts.
  int column = 3;
  for (const auto& [top, bottom] : columns) {
    if (top) filters->addWidget(top, 0, column);
    if (bottom) filters->addWidget(bottom, 1, column);
    ++column;
  }
  return filters;
}

QHBoxLayout* journalHead(QGridLayout* filters, QWidget* close) {
  auto* head = new QHBoxLayout;
  head->addLayout(filters, 1);
  head->addWidget(close, 0, Qt::AlignRight | Qt::AlignTop);
  return head;
}

void showJournalName(QLineEdit& field, const std::function<QString()>& lookUp,
                     const std::function<void(const QString& text)>& say) {
  try {
    field.setText(lookUp());
  } catch (const DbError& error) {
    field.clear();
    say(error.text());
  }
}

std::optional<int> journalWarehouse(const QString& sklad) {
  bool numeric = false;
  // toInt fails on an empty text as it does on letters, so both give no warehouse, while " 12 "
  // gives 12.
  const int warehouse = sklad.trimmed().toInt(&numeric);
  if (!numeric) return std::nullopt;
  return warehouse;
}

JournalFirmAndWarehouse::JournalFirmAndWarehouse(QLineEdit* firmField, QLineEdit* warehouseField, Names names,
                                                 std::function<void(const QString& text)> say)
    : firmField_(firmField), warehouseField_(warehouseField), names_(std::move(names)), say_(std::move(say)) {}

void JournalFirmAndWarehouse::openSettings(const QString& firm, const QString& sklad) {
  openFirm(firm);
  if (const std::optional<int> warehouse = journalWarehouse(sklad)) {
    openWarehouse(*warehouse);
  } else {
    // Name and key go together, or warehouseKey() would still return the warehouse opened before.
    warehouseField_->clear();
    warehouseKey_.reset();
  }
}

void JournalFirmAndWarehouse::openFirm(const QString& code) {
  firmCode_ = code.trimmed();
  showJournalName(
      *firmField_, [this] { return names_.firm(firmCode_); }, say_);
}

void JournalFirmAndWarehouse::openWarehouse(int key) {
  warehouseKey_ = key;
  showJournalName(
      *warehouseField_, [this, key] { return names_.warehouse(key); }, say_);
}

void showJournalWindow(QWidget& window, QPoint mainWindowTopLeft, std::optional<int> screenBottomGap) {
  const int top = mainWindowTopLeft.y() + kMenuOffset;
  window.move(mainWindowTopLeft.x(), top);
  if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screenBottomGap) {
    // On a screen 1080 high starting at 0, with a gap of 40 and top at 100, the height becomes
    // 940, unless the layout needs more.
    const QRect area = screen->geometry();
    window.resize(window.width(),
                  std::max(window.minimumSizeHint().height(), area.y() + area.height() - *screenBottomGap - top));
  }
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace shell
