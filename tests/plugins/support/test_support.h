/*
 * Gives tests TempDir from the host fixtures and ScopedEnv, which holds one environment variable
 * at a set value, or unset, for its lifetime. The constructor records the old value before
 * applying the new one, and the destructor applies the recorded value again.
 */
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "host/testing/fixtures.h"

namespace plugin_tests {

using host::testing::TempDir;

// Sets (or with none, removes) an environment variable and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    apply(value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() { apply(old_); }

 private:
  // setenv is called with overwrite 1, so an existing value is replaced; none unsets the variable.
  void apply(const std::optional<std::string>& value) {
    if (value)
      ::setenv(name_.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace plugin_tests
