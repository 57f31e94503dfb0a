// LocaleFor: the default locale set for one test and given back after it.
#pragma once

#include <QLocale>

namespace testsupport {

class LocaleFor {
 public:
  explicit LocaleFor(const QLocale& locale) : before_(QLocale()) { QLocale::setDefault(locale); }
  ~LocaleFor() { QLocale::setDefault(before_); }
  LocaleFor(const LocaleFor&) = delete;
  LocaleFor& operator=(const LocaleFor&) = delete;

 private:
  QLocale before_;
};

}  // namespace testsupport
