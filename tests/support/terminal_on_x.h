// The set-up of a test that runs a real terminal: a private X server of
// 1600x1200 and a folder of the test's own, once the tools those tests drive
// (Xvfb, xwd, xdotool) are there; the terminal's process ends before the
// server. `Base` is ::testing::Test or a ::testing::TestWithParam.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "support/needs.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace frontend_test {

template <typename Base = ::testing::Test>
class TerminalOnX : public Base {
 protected:
  void SetUp() override {
    VISTARO_NEEDS(harness::installed("/usr/bin/Xvfb"), "Xvfb (package xvfb)");
    VISTARO_NEEDS(harness::installed("/usr/bin/xwd"), "xwd (package x11-apps)");
    VISTARO_NEEDS(harness::installed("/usr/bin/xdotool"), "xdotool");
    x_ = std::make_unique<XServer>(1600, 1200);
    ASSERT_FALSE(x_->display().empty()) << "Xvfb did not start";
    temp_.emplace();
    dir_ = temp_->path();
  }
  void TearDown() override {
    terminal_.reset();
    x_.reset();
    temp_.reset();
  }
  // Whether SetUp left the test to run (nothing missing, nothing failed).
  bool ready() const { return !::testing::Test::IsSkipped() && !::testing::Test::HasFatalFailure(); }

  std::unique_ptr<XServer> x_;
  std::unique_ptr<Child> terminal_;
  std::optional<harness::TempDir> temp_;
  std::filesystem::path dir_;
};

}  // namespace frontend_test
