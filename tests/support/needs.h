// Tests that drive real programs (an X server, a window manager, terminals,
// tmux) need what tools/setup.sh installs for them. Where something is
// missing a test is skipped, except in CI (CI=true), where setup has run:
// there a missing piece fails the test and is named.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace harness {

inline bool under_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

inline bool installed(const std::string& program) { return access(program.c_str(), X_OK) == 0; }

}  // namespace harness

// Fails (in CI) or skips (elsewhere) the current test when `present` is
// false, naming `what`; usable wherever GTEST_SKIP is.
#define VISTARO_NEEDS(present, what)                                                                  \
  do {                                                                                                \
    if (!(present)) {                                                                                 \
      if (::harness::under_ci())                                                                      \
        GTEST_FAIL() << "missing under CI=true: " << (what) << " (tools/setup.sh check installs it)"; \
      else                                                                                            \
        GTEST_SKIP() << "missing: " << (what) << " (tools/setup.sh check installs it)";               \
    }                                                                                                 \
  } while (0)
