#include "shell/ui/number_delegate.h"

#include "shell/number_text.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <typeinfo>

namespace shell {

QString RegionalNumberDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  if (value.typeId() == QMetaType::QString) return shownNumber(value.toString());
  return QStyledItemDelegate::displayText(value, locale);
}

void RegionalNumberDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  QStyledItemDelegate::setEditorData(editor, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    const QString shown = shownNumber(line->text());
    if (shown != line->text()) line->setText(shown);
  }
}

void showRegionalNumbers(QWidget* window) {
  for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
    // The view's own delegate is a plain QStyledItemDelegate; a window's own
    // class (with or without a meta-object of its own) is another type.
    const QAbstractItemDelegate* delegate = view->itemDelegate();
    if (delegate && typeid(*delegate) == typeid(QStyledItemDelegate))
      view->setItemDelegate(new RegionalNumberDelegate(view));
  }
}

}  // namespace shell
