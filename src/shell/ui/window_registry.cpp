/*
 * Keeps the forms in creation order, with at most one live form per class name. The slots are
 * guarded pointers: a destroyed form leaves a null slot, which the look-ups skip and nothing
 * removes.
 */
#include "shell/ui/window_registry.h"

#include <map>

namespace shell {

void WindowRegistry::add(FormBase* form) {
  if (form && !find(form->windowClassName())) forms_.emplace_back(form);
}

void WindowRegistry::replace(FormBase* form) {
  if (!form) return;
  for (QPointer<FormBase>& slot : forms_) {
    if (!slot || slot == form || slot->windowClassName() != form->windowClassName()) continue;
    FormBase* old = slot.data();
    // The new form takes the slot before the old one closes, so a look-up made during close()
    // already finds it, and the place in the order is kept.
    slot = form;
    old->close();
    // Deleted now, not later: its registrations (picker codes) must not
    // outlive the opening that replaced it.
    delete old;
    return;
  }
  if (!find(form->windowClassName())) forms_.emplace_back(form);
}

FormBase* WindowRegistry::find(const QString& windowClass) const {
  for (const QPointer<FormBase>& form : forms_)
    if (form && form->windowClassName() == windowClass) return form.data();
  return nullptr;
}

std::vector<FormBase*> WindowRegistry::all() const {
  std::vector<FormBase*> result;
  for (const QPointer<FormBase>& form : forms_)
    if (form) result.push_back(form.data());
  return result;
}

LanguageResult WindowRegistry::writeLanguageTemplates() const {
  // Owns the targets until the call below returns, because the callback hands out bare pointers to
  // them.
  std::map<QString, std::unique_ptr<LanguageTarget>> targets;
  return shell::writeLanguageTemplates([&](const QString& windowClass) -> const LanguageTarget* {
    FormBase* form = find(windowClass);
    if (!form) return nullptr;
    auto& target = targets[windowClass];
    if (!target) target = form->languageTarget();
    return target.get();
  });
}

}  // namespace shell
