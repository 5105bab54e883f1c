// A start folder deeper than DOS can hold as its current directory becomes
// the root of a drive of its own, current at start, as a DOS user would
// SUBST a deep folder to a letter: the program then starts at any depth, and
// its current directory stays short.
#pragma once

#include <cstddef>
#include <string>

#include "pc/machine.h"

namespace vistaro {

// The longest current directory DOS keeps: Get Current Directory's 64 bytes,
// less the terminating zero.
constexpr size_t kDosDirectoryLimit = 63;

struct DeepStart {
  char letter = 0;     // the start folder's own drive; 0: none was needed
  std::string folder;  // its host path; "" when too long for the host to name
};

// Maps the start folder of `machine` (its start_directory, else the host's
// current directory) as the root of the first free drive from E: when its
// directory on the drive that holds it would be longer than
// kDosDirectoryLimit, or its host path is too long for the host to name (the
// drive's root is then the host's current directory, "."). Leaves `machine`
// as it is otherwise.
DeepStart map_deep_start_folder(pc::MachineConfig* machine);

// A host path given as an argument, for a run that starts on the start
// folder's own drive: an absolute path goes through C:, the host's root, and
// so does one that climbs above the start folder (when its host path is
// known); any other stays as it is.
std::string reach_from_deep_start(const std::string& host_argument, const DeepStart& start);

}  // namespace vistaro
