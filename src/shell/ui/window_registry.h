// WindowRegistry: the program's windows in creation order, looked up by class.
#pragma once

#include "shell/ui/form_base.h"

#include <QPointer>
#include <QString>
#include <vector>

namespace shell {

// The one list of the program's windows, filled by the start-up in creation
// order. A window that opens another asks the registry for it.
class WindowRegistry {
 public:
  void add(FormBase* form);
  // Puts `form` in the place of the window of its class (the cash journal is
  // made anew at each opening): the old one is closed and deleted, and every
  // later look-up finds the new one. With no window of that class it is added.
  void replace(FormBase* form);
  // The window of that class ("Tf_sklad"), or nullptr when it was not created in this run.
  FormBase* find(const QString& windowClass) const;
  template <class T>
  T* get() const {
    for (const QPointer<FormBase>& form : forms_)
      if (T* typed = qobject_cast<T*>(form.data())) return typed;
    return nullptr;
  }
  std::vector<FormBase*> all() const;

  // savelocal's part for the windows: the missing language templates of the
  // windows created in this run, in the order of the window table.
  LanguageResult writeLanguageTemplates() const;

 private:
  std::vector<QPointer<FormBase>> forms_;
};

}  // namespace shell
