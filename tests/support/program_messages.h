// The program's messages on standard output, written out here once, as the
// program's description gives them (so that a test compares the program's
// output with the text it must write, not with the program's own strings).
#pragma once

#include <string>

namespace harness {

// The banner's three lines: title, ownership notice, empty line.
inline constexpr char kBannerTitle[] = "Vistaro Version 1.01\n";
inline constexpr char kBanner[] =
    "Vistaro Version 1.01\n"
    "Copyright (C) 2026 The Vistaro developers.\n"
    "\n";
inline constexpr char kUsage[] =
    "Usage:  VISTARO  filespec.gif  [/r]\n\n"
    "filespec may contain wild cards.\n"
    "/r       - selects rolling demo mode.\n";
inline constexpr char kVesaDetected[] = "VESA BIOS detected.\n";
inline constexpr char kOutOfMemory[] = "\a**** Out of memory! ****\n";
inline constexpr char kEndOfFile[] = "\a*** Unexpected end of file, or disk read error! ***\n";
inline constexpr char kUserBreak[] = "**** User Break! ****\n";
inline constexpr char kNoFileBuffer[] = "*** Unable to allocate file buffer ***\n";
inline constexpr char kNoSavedDirectory[] = "*** Not enough memory to save the current directory ***\n";

inline std::string no_match(const std::string& filespec) { return "No file(s) matching '" + filespec + "' found.\n"; }
inline std::string error_opening(const std::string& name) { return "Error Opening File " + name + "\n"; }

}  // namespace harness
