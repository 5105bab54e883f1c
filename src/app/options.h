// The host command line: machine options (before and after the DOS command
// line), then the DOS command line built from the rest: one filespec
// as typed, several host files through a drive of their own,
// or a host directory's GIF files.
#pragma once

#include <string>
#include <vector>

#include "app/card_choice.h"
#include "app/paint_rate.h"
#include "app/shell_arguments.h"
#include "app/start_drive.h"
#include "frontend/front_end.h"
#include "pc/machine.h"

namespace vistaro {

struct HostOptions {
  bool help = false;
  bool version = false;
  bool list_cards = false;  // --adapter=list
  frontend::Options front_end;
  std::string snapshot_dir;  // empty: no snapshots
  // --batch=OUT: each of batch_inputs (files and folders) a run of its own
  // (app/batch.h); empty: an ordinary run.
  std::string batch_dir;
  std::vector<std::string> batch_inputs;
  bool clock_given = false;  // --clock was given (a batch takes the virtual one otherwise)
  CardChoice card;           // made into machine.card at the end of the parse
  pc::MachineConfig machine;
  std::vector<std::string> dos_args;  // the program's arguments after its name
  // A line for standard error per file argument that is not shown; the run
  // then ends with a status of at least 1.
  std::vector<std::string> not_shown;
  bool nothing_to_show = false;  // file arguments were given and none can be shown: no run
};

// Reads `args` (without the host program's name). On an option that cannot
// be taken, returns false with a message for standard error in *error.
// Looks at the host file system to tell several files and a directory from
// a file specification.
bool parse_host_options(const std::vector<std::string>& args, HostOptions* options, std::string* error);

// A DOS command tail split into arguments as the DOS C run time splits it:
// blanks and tabs separate, double quotes group (and are removed).
std::vector<std::string> split_dos_command_line(const std::string& command_line);

// The usage and how the options are given, before the options' own lines
// (app/option_table.h gives the whole --help).
const char* host_help_text();

// The names the parse takes (without "--"): the option table's test holds
// the table to them.
std::vector<std::string> parsed_option_names();

}  // namespace vistaro
