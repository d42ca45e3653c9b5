// A locale for the length of a test: the program reads its charset from
// LC_CTYPE, which main sets; the tests set the one each case needs. The
// single-byte locales come from the test fixture, through LOCPATH.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace vectores::testing {

class locale_guard {
  public:
    explicit locale_guard(const char* name)
    {
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
        EXPECT_TRUE(ok_) << "locale " << name << " is missing (LOCPATH: "
                         << (std::getenv("LOCPATH") ? std::getenv("LOCPATH") : "unset") << ")";
    }
    ~locale_guard() { std::setlocale(LC_CTYPE, "C"); }
    locale_guard(const locale_guard&) = delete;
    locale_guard& operator=(const locale_guard&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

} // namespace vectores::testing
