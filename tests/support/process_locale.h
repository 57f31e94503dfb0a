// ProcessLocale: the C library's locale of a shop set for one test, as the
// program's start leaves it, and given back after it.
#pragma once

#include <string>

namespace testsupport {

// The name of a Russian locale with UTF-8 texts. Where the machine has none
// installed, one is compiled once into a folder under the temporary folder
// and LOCPATH names it; empty when that fails too.
std::string russianLocale();

class ProcessLocale {
 public:
  // The whole locale set to `name`, as the environment gives it to Qt's
  // application object, then the program's own start-up step.
  explicit ProcessLocale(const std::string& name);
  ~ProcessLocale();
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;

  bool set() const { return set_; }
  // The decimal point the locale itself gives the C library, before the
  // start-up step: "," for a Russian one.
  const std::string& localePoint() const { return localePoint_; }
  // The point the C library uses now.
  static std::string currentPoint();

 private:
  std::string before_;
  std::string localePoint_;
  bool set_ = false;
};

}  // namespace testsupport
