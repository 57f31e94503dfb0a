#include "shell/ui/form_base.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QHideEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QShowEvent>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include "shell/ui/dialog_texts.h"
#include "shell/ui/number_delegate.h"
#include "shell/ui/window_fit.h"

namespace shell {

namespace {

// A field that only shows (a supplier's name, a warehouse) shows the start of
// its text, as it is shown now and whenever the window writes it again; one
// being read with the cursor keeps its place.
void showFieldStarts(QWidget* window) {
  static const char* const kFollowed = "showsItsStart";
  for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
    if (field->isReadOnly() && !field->hasFocus()) field->setCursorPosition(0);
    if (field->property(kFollowed).toBool()) continue;
    field->setProperty(kFollowed, true);
    QObject::connect(field, &QLineEdit::textChanged, field, [field] {
      if (field->isReadOnly() && !field->hasFocus()) field->setCursorPosition(0);
    });
  }
}

// A grid of the window's own class (a data grid fits itself) grows its
// columns to the rows it is given after the window is shown, as it did to
// those it had then.
void followGridFits(QWidget* window) {
  static const char* const kFollowed = "fitsItsModel";
  for (QTableView* grid : window->findChildren<QTableView*>()) {
    QAbstractItemModel* model = grid->model();
    if (!model || dynamic_cast<TDBGrid*>(grid)) continue;
    const auto followed = reinterpret_cast<quintptr>(model);
    if (grid->property(kFollowed).value<quintptr>() == followed) continue;
    grid->setProperty(kFollowed, QVariant::fromValue(followed));
    const auto fit = [grid, model] {
      if (grid->isVisible() && grid->model() == model) fitColumns(grid);
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, grid, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, grid, fit);
  }
}

}  // namespace

// The window as the language files see it.
class FormBase::LanguageAdapter : public LanguageTarget {
 public:
  explicit LanguageAdapter(FormBase& form) : form_(form) {}

  int componentCount() const override { return form_.componentCount(); }
  ComponentType componentType(int index) const override { return form_.componentType(index); }
  QString componentName(int index) const override { return form_.componentName(index); }
  ComponentTexts componentTexts(int index) const override {
    const Component* component = live(index);
    return component ? component->texts() : ComponentTexts{};
  }
  void setComponentTexts(int index, const ComponentTexts& texts) override {
    if (Component* component = live(index)) component->setTexts(texts);
  }
  QString windowCaption() const override { return form_.windowTitle(); }
  void setWindowCaption(const QString& caption) override { form_.setWindowTitle(caption); }

 private:
  Component* live(int index) const {
    const Entry& entry = form_.components_[static_cast<size_t>(index)];
    return entry.object ? entry.component : nullptr;
  }

  FormBase& form_;
};

FormBase::FormBase(const FormEnvironment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window), environment_(environment) {}

FormBase::~FormBase() = default;

QString FormBase::windowClassName() const {
  const QString name = QString::fromLatin1(metaObject()->className());
  return name.mid(name.lastIndexOf(u':') + 1);
}

const LanguageWindow* FormBase::languageWindow() const { return findLanguageWindow(windowClassName()); }

QObject* FormBase::componentObject(QStringView name) const {
  for (const Entry& entry : components_)
    if (entry.name == name) return entry.object;
  return nullptr;
}

QObject* FormBase::componentAt(int index) const { return components_.at(static_cast<size_t>(index)).object; }

QString FormBase::componentName(int index) const { return components_.at(static_cast<size_t>(index)).name; }

ComponentType FormBase::componentType(int index) const {
  const Entry& entry = components_.at(static_cast<size_t>(index));
  // A component freed at run time no longer takes a line.
  return entry.object && entry.component ? entry.component->componentType() : ComponentType::Other;
}

void FormBase::registerComponent(const QString& name, QObject* object, Component* component, QWidget* container) {
  if (componentObject(name)) {
    // Lookup finds the first of the two; the language files still count both.
    qWarning("%s: component %s is declared twice", qUtf8Printable(windowClassName()), qUtf8Printable(name));
    Q_ASSERT_X(false, "FormBase::add", "a component name is declared twice");
  }
  object->setObjectName(name);
  if (auto* widget = qobject_cast<QWidget*>(object))
    widget->setParent(container ? container : this);
  else
    object->setParent(this);
  components_.push_back({name, object, component});
}

void FormBase::created() {
  if (const LanguageWindow* window = languageWindow(); window && objectName().isEmpty())
    setObjectName(window->formName);
  setDeclaredTabOrder();
  applyLanguage(environment_.localit);
}

void FormBase::setDeclaredTabOrder() {
  QSet<const QObject*> declared;
  for (const Entry& entry : components_) declared.insert(entry.object.data());
  const auto takesTab = [](const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) != 0; };

  QList<QWidget*> chain;
  for (const Entry& entry : components_) {
    auto* widget = qobject_cast<QWidget*>(entry.object.data());
    if (!widget) continue;
    if (takesTab(widget)) {
      chain << widget;
      continue;
    }
    // A box of its own parts (the buttons of a radio group) takes its place
    // in the declaration with those parts.
    for (QWidget* part : widget->findChildren<QWidget*>())
      if (takesTab(part) && !declared.contains(part)) chain << part;
  }
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

LanguageResult FormBase::applyLanguage(bool localit) {
  const LanguageWindow* window = languageWindow();
  if (!localit || !window) return {};
  LanguageAdapter adapter(*this);
  LanguageResult result = applyLanguageFile(adapter, *window);
  if (result.status == LanguageStatus::Failed) {
    qWarning("%s", qUtf8Printable(result.detail));
    say(result.message);
  }
  return result;
}

LanguageResult FormBase::writeLanguageTemplate() const {
  const LanguageWindow* window = languageWindow();
  if (!window) return {};
  // The adapter only reads here.
  const LanguageAdapter adapter(const_cast<FormBase&>(*this));
  return shell::writeLanguageTemplate(adapter, *window);
}

std::unique_ptr<LanguageTarget> FormBase::languageTarget() { return std::make_unique<LanguageAdapter>(*this); }

void FormBase::say(const QString& text) {
  if (environment_.showMessage) {
    environment_.showMessage(text);
    return;
  }
  makeMessageBox(this, text)->exec();
}

void FormBase::inform(const QString& text) {
  if (environment_.showMessage) {
    environment_.showMessage(text);
    return;
  }
  makeMessageBox(this, text, MessageKind::Information)->exec();
}

int FormBase::showModal() {
  if (modalLoop_) return modalResult_;
  modalResult_ = 0;
  // Modality takes effect only on a window that is shown afresh.
  if (isVisible()) hide();
  setWindowModality(Qt::ApplicationModal);
  show();
  raise();
  activateWindow();
  QEventLoop loop;
  modalLoop_ = &loop;
  loop.exec(QEventLoop::DialogExec);
  modalLoop_ = nullptr;
  setWindowModality(Qt::NonModal);
  return modalResult_;
}

void FormBase::closeModal(int result) {
  modalResult_ = result;
  close();
}

void FormBase::say(const MessageSink& hook, const QString& text) {
  if (hook)
    hook(text);
  else
    say(text);
}

void FormBase::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit closed();
}

void FormBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous() || !isWindow()) return;
  fitToScreen(this);
  showRegionalNumbers(this);
  showFieldStarts(this);
  followGridFits(this);
  // Active as it comes up (a window shown after it takes the focus in turn);
  // its field is the caller's, set after show(), else the first one.
  activateWindow();
  QTimer::singleShot(0, this, [this] { takeFocus(); });
}

void FormBase::takeFocus() {
  if (!isVisible()) return;
  // The grids as their window filled them after show().
  for (QTableView* grid : findChildren<QTableView*>())
    if (grid->isVisible() && !dynamic_cast<TDBGrid*>(grid)) fitColumns(grid);
  if (focusWidget() && focusWidget()->isVisible()) return;
  // The first field one types into, else the first thing Tab reaches.
  const auto takesTab = [this](const QWidget* widget) {
    return widget->window() == this && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() &&
           widget->isEnabled();
  };
  const auto isField = [](const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
  };
  QWidget* first = nullptr;
  for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
    if (!takesTab(widget)) continue;
    if (isField(widget)) {
      first = widget;
      break;
    }
    if (!first) first = widget;
  }
  if (first) first->setFocus(Qt::TabFocusReason);
}

void FormBase::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimising hides too, but the window stays visible then.
  if (isVisible()) return;
  if (modalLoop_) modalLoop_->quit();
  emit hidden();
}

}  // namespace shell
