// The file arguments of the host command line, in the forms a shell or a
// file manager gives them: one file specification (as typed) or one folder
// for the program to search, one file, or a list of files, folders and file
// specifications shown in one run from a drive that holds just those files.
// An argument that cannot be shown is named, with the reason.
#pragma once

#include <string>
#include <vector>

#include "app/start_drive.h"
#include "pc/machine.h"

namespace vistaro {

struct ShellForm {
  std::vector<std::string> dos_args;   // the program's arguments after its name
  std::vector<std::string> files;      // the host files of the drive of files; empty: no such drive
  std::vector<std::string> not_shown;  // a line for standard error for each argument not shown
  bool nothing_to_show = false;        // arguments were given, and none names anything to show
};

// `arguments`: those that are not machine options, in order. Among two or
// more, every "/r" (either case) is the rolling demo's switch. One name that
// is a host file is shown from the drive of files, a folder as its GIF files
// (DIR\*.GIF); any other goes to the program as typed. Two or
// more each give their files: a file itself, a folder its GIF files, anything
// else the files that the program would find for it as a pattern of names
// (wild cards and all), in the order it would find them. `machine` gives the
// drives and the start folder those are looked up in; `file_drive` the
// letter of the drive of files; `deep` the start folder's own drive, if it
// has one.
ShellForm shell_form(const std::vector<std::string>& arguments, const pc::MachineConfig& machine, char file_drive,
                     const DeepStart& deep = {});

// The host's first argument as a DOS path: when a "/" stands anywhere after
// the first character, every "/" becomes "\"; a lone "/r" stays as typed.
std::string dos_file_specification(const std::string& host_argument);

}  // namespace vistaro
