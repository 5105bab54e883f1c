// The run that the fault tables inject their faults into: three files on
// drive D: in \PICS, shown from C:\START with the filespec D:\PICS\*.GIF,
// so that a stop has a drive, a directory and Ctrl-Break checking to put
// back. The files hold several images, global and local colour tables and an
// interlaced image, and the third is larger than the smallest read buffer.
//
// Heap blocks in the order the program takes them (counted by hand from the
// files below):
//    1 saved directory       2 LZW stack          3 read buffer (first size tried)
//   A.GIF: 4 global table    5 DAC (image 1)      6 local table (image 2)   7 DAC (image 2)
//   B.GIF: 8 local table     9 DAC (image 1)     10 local table (image 2)  11 DAC (image 2)
//   C.GIF: 12 global table  13 DAC (image 1)
// With the small heap, the read buffer takes 63 tries (65,280 down to 1,792
// bytes, only the last fits), so the tables are 66 to 75.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gifenc/gifenc.h"
#include "support/console_events.h"
#include "support/harness.h"
#include "support/program_messages.h"

namespace fault_test {

using Events = std::vector<std::string>;

using harness::kBanner;
using harness::kEndOfFile;
using harness::kNoFileBuffer;
using harness::kNoSavedDirectory;
using harness::kOutOfMemory;
using harness::kUserBreak;
using harness::kVesaDetected;

inline constexpr uint32_t kAllocationsDefaultHeap = 13;
inline constexpr uint32_t kBufferTries = 63;
inline constexpr uint32_t kAllocationsSmallHeap = 2 + kBufferTries + 10;
// Free after the saved directory (128) and the LZW stack (4,112 as
// paragraphs): 2,304 bytes, so only the smallest read buffer (1,792) fits,
// and 512 bytes stay for the tables (at most 3 x 48 are held at once).
inline constexpr uint32_t kSmallHeapBytes = 128 + 4112 + 1792 + 512;

inline gifenc::Bytes file_a() {
  gifenc::Builder b;
  b.header().screen(100, 60, 0xB3).color_table(gifenc::palette(4, 1));
  b.image_descriptor(0, 0, 100, 60, 0).image_data(4, gifenc::lzw_encode(gifenc::mixed_content(100, 60, 4, 1), 4));
  b.image_descriptor(10, 10, 50, 30, 0xC3).color_table(gifenc::palette(4, 2));
  b.image_data(4, gifenc::lzw_encode(gifenc::mixed_content(50, 30, 4, 2), 4));
  return b.trailer().bytes();
}

inline gifenc::Bytes file_b() {
  gifenc::Builder b;
  b.header().screen(64, 48, 0x00).comment("no global table");
  b.image_descriptor(0, 0, 64, 48, 0x82).color_table(gifenc::palette(3, 3));
  b.image_data(3, gifenc::lzw_encode(gifenc::mixed_content(64, 48, 3, 3), 3));
  b.image_descriptor(8, 8, 16, 16, 0x81).color_table(gifenc::palette(2, 4));
  b.image_data(2, gifenc::lzw_encode(gifenc::mixed_content(16, 16, 2, 4), 2));
  return b.trailer().bytes();
}

// More than 4 KB: several reads through the smallest buffer.
inline gifenc::Bytes file_c() {
  gifenc::Builder b;
  b.header().screen(160, 60, 0xB3).color_table(gifenc::palette(4, 5));
  b.image_descriptor(0, 0, 160, 60, 0)
      .image_data(4, gifenc::lzw_encode_uncompressed(gifenc::mixed_content(160, 60, 4, 5), 4), {200, 255, 17});
  return b.trailer().bytes();
}

// The folders and files of the run; removed at the end of scope.
class ThreeFiles {
 public:
  ThreeFiles() {
    dir_.mkdir("c/START");
    dir_.write("d/PICS/A.GIF", file_a());
    dir_.write("d/PICS/B.GIF", file_b());
    dir_.write("d/PICS/C.GIF", file_c());
  }

  harness::Scenario scenario(uint8_t break_check_at_start, bool small_heap, bool rolling = false,
                             const std::string& filespec = "D:\\PICS\\*.GIF") const {
    harness::Scenario s;
    s.args = {filespec};
    if (rolling) s.args.push_back("/r");
    s.config.drives['C'] = dir_.path() + "/c";
    s.config.drives['D'] = dir_.path() + "/d";
    s.config.start_directory = dir_.path() + "/c/START";
    s.config.break_check_at_start = break_check_at_start;
    if (small_heap) s.config.heap_bytes = kSmallHeapBytes;
    return s;
  }

 private:
  harness::TempDir dir_;
};

// What follows the banner and the line that reports the VBE.
inline std::string message_of(const harness::Outcome& o) {
  std::string start = std::string(kBanner) + kVesaDetected;
  EXPECT_EQ(o.output.compare(0, start.size(), start), 0) << o.output;
  return o.output.size() < start.size() ? std::string() : o.output.substr(start.size());
}

// The banner as the program writes it, line by line, and the VBE's line.
inline Events banner_writes() {
  return {"write Vistaro Version 1.01\n", "write Copyright (C) 2026 The Vistaro developers.\n", "write \n",
          std::string("write ") + kVesaDetected};
}

// The steps that put the DOS state back, as found at start-up (C:\START).
inline Events dos_state_restored(uint8_t break_check) {
  return {"break " + std::to_string(break_check), "drive 2", "chdir C:\\START"};
}

inline Events concat(Events a, const Events& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The events from the last switch to text mode on.
inline Events from_last_text_mode(const Events& events) {
  for (size_t i = events.size(); i-- > 0;) {
    if (events[i] == "mode 3") return Events(events.begin() + static_cast<std::ptrdiff_t>(i), events.end());
  }
  return {};
}

// Text mode, Ctrl-Break checking, the starting drive and directory as found;
// drive D keeps the directory the filespec made current.
inline void expect_state_as_found(const harness::Outcome& o, uint8_t break_check, bool entered_pics = true) {
  EXPECT_EQ(o.mode, 3);
  EXPECT_FALSE(o.graphics);
  EXPECT_EQ(int(o.break_check), int(break_check)) << "Ctrl-Break checking";
  EXPECT_EQ(int(o.drive), 2) << "the starting drive C:";
  EXPECT_EQ(o.directories.at('C'), "\\START");
  EXPECT_EQ(o.directories.at('D'), entered_pics ? "\\PICS" : "\\");
}

}  // namespace fault_test
