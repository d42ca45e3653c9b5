// A console fed from a string, its output kept in memory, for the tests.
#pragma once

#include "console/console.h"

#include <string>

namespace vectores::testing {

class fed_console {
  public:
    explicit fed_console(const std::string& input);
    ~fed_console();
    fed_console(const fed_console&) = delete;
    fed_console& operator=(const fed_console&) = delete;

    console& get() { return con_; }
    std::string output(); // everything written so far

  private:
    int in_ = -1;
    int out_ = -1;
    console con_;
};

} // namespace vectores::testing
