// The scenarios and checks that many whole-program tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "support/program_messages.h"

namespace harness {

// Drive C: is the folder, current at start, on a VGA card without VBE (so
// that no "VESA BIOS detected." line comes after the banner).
inline Scenario vga_scenario(const TempDir& dir, std::vector<std::string> args) {
  Scenario s = in_folder(dir.path(), std::move(args));
  s.config.card = pc::vga_card();
  return s;
}

// A run that must end as a program does (not crash nor hang).
inline Outcome run_ok(const Scenario& s) {
  Outcome o = run(s);
  EXPECT_TRUE(o.exited) << o.crash;
  return o;
}

// What follows the banner's three lines, which must be there.
inline std::string after_banner(const Outcome& o) {
  const std::string banner = kBanner;
  EXPECT_EQ(o.output.compare(0, banner.size(), banner), 0) << o.output;
  return o.output.compare(0, banner.size(), banner) == 0 ? o.output.substr(banner.size()) : std::string();
}

// What follows the banner and, where the card has a VBE, its line.
inline std::string after_start_up(const Outcome& o) {
  std::string rest = after_banner(o);
  const std::string vesa = kVesaDetected;
  return rest.compare(0, vesa.size(), vesa) == 0 ? rest.substr(vesa.size()) : rest;
}

}  // namespace harness
