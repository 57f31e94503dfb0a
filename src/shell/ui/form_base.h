// FormBase: the base of every window, with its component list, language file and tab order.
#pragma once

#include "shell/language_file.h"
#include "shell/ui/components.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QCloseEvent;
class QEventLoop;

namespace shell {

// Shows a text to the operator: a message box in the program, a recorder in tests.
using MessageSink = std::function<void(const QString& text)>;

// What a window needs to know at its creation.
struct FormEnvironment {
  bool localit = false;     // the language switch: apply the window's language file
  MessageSink showMessage;  // empty: a message box
};

// The base of every window. A window declares its components once, in design
// order, and gets from that declaration its component list (the order of the
// language files), the lookup by name and the tab order:
//
//   Tf_demo::Tf_demo(const FormEnvironment& environment) : FormBase(environment) {
//     setWindowTitle("Демо");
//     Label1 = add<TLabel>("Label1", "Склад:");
//     Edit2 = add<TEdit>("Edit2");
//     SpeedButton3 = add<TSpeedButton>("SpeedButton3", "Провести");
//     ... layout ...
//     created();  // last: tab order, language file
//   }
//
// The window's class name (from Q_OBJECT) is its key in the window table.
class FormBase : public QWidget {
  Q_OBJECT

 public:
  explicit FormBase(const FormEnvironment& environment = {}, QWidget* parent = nullptr);
  ~FormBase() override;

  // The window's class without its namespace, e.g. "Tf_raschod".
  QString windowClassName() const;
  // The window's row of the window table; nullptr for a window without a language file.
  const LanguageWindow* languageWindow() const;

  // The component of that name and class; nullptr when there is none.
  template <class T>
  T* component(QStringView name) const {
    return dynamic_cast<T*>(componentObject(name));
  }
  QObject* componentObject(QStringView name) const;

  int componentCount() const { return static_cast<int>(components_.size()); }
  QObject* componentAt(int index) const;
  QString componentName(int index) const;
  ComponentType componentType(int index) const;

  // Applies the window's language file when the switch is on; a failure is
  // shown through the message sink and returned.
  LanguageResult applyLanguage(bool localit);
  // savelocal's part for this window: its template, when its row says so and
  // its file is missing.
  LanguageResult writeLanguageTemplate() const;
  // The window's components as the language files see them.
  std::unique_ptr<LanguageTarget> languageTarget();

  // For the windows that are modal by design: shows the window and waits
  // until closeModal() or its close box; returns the result (0 for the close box).
  int showModal();
  void closeModal(int result);
  bool isShownModal() const { return modalLoop_ != nullptr; }

 signals:
  // The window was closed: sent after its own closeEvent's work.
  void closed();
  // The window left the screen, closed or hidden (not minimised).
  void hidden();

 protected:
  // Declares a component: made from `arguments`, named, owned by the window
  // (widgets inside `container` when one is given; declare the container first).
  template <class T, class... Arguments>
  T* add(const QString& name, Arguments&&... arguments) {
    return addTo<T>(nullptr, name, std::forward<Arguments>(arguments)...);
  }
  template <class T, class... Arguments>
  T* addTo(QWidget* container, const QString& name, Arguments&&... arguments) {
    T* object = new T(std::forward<Arguments>(arguments)...);
    registerComponent(name, object, asComponent(object), container);
    return object;
  }

  // The last call of the window's constructor: sets the tab order and applies
  // the language file as the window's creation does.
  void created();

  const FormEnvironment& environment() const { return environment_; }
  // Tells the operator: through the window's message sink, else a box with
  // the icon its words give (a step done informs, the rest warns).
  void say(const QString& text);
  // Tells the operator what asks nothing of them (a version, a state the
  // device reports as it should be): through the sink, else an information box.
  void inform(const QString& text);
  // Tells through `hook` when one is set (a test's recorder), else as say() does.
  void say(const MessageSink& hook, const QString& text);
  // Every window opens wholly on the main window's screen, its grids
  // showing numbers with the regional separator, and takes the focus.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // Closes the window and sends closed(); a window's own closeEvent does its
  // work first, then calls this.
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Entry {
    QString name;
    QPointer<QObject> object;
    Component* component = nullptr;
  };
  class LanguageAdapter;

  template <class T>
  static Component* asComponent(T* object) {
    if constexpr (std::is_base_of_v<Component, T>)
      return object;
    else
      return nullptr;
  }
  void registerComponent(const QString& name, QObject* object, Component* component, QWidget* container);
  void setDeclaredTabOrder();
  // After the show and what its caller did next: the grids' columns fitted,
  // and the first field that takes typing focused when its caller focused none.
  void takeFocus();

  FormEnvironment environment_;
  std::vector<Entry> components_;
  QEventLoop* modalLoop_ = nullptr;
  int modalResult_ = 0;
};

}  // namespace shell
