// --batch=OUT: every input a run of the viewer of its own, shown on nothing,
// its picture saved below OUT, each outcome a line of OUT/batch.tsv.
//
// An input is a file named on the command line (whatever its name) or a GIF
// file (a name ending in .gif, in any case) below a folder named there, found
// by walking the folder as the file system lists it, without following links
// to folders. Its picture is the first graphics screen of its run, saved as
// OUT/<the input's path as given>.png: "pics/a.gif" as OUT/pics/a.gif.png, an
// absolute path below OUT as well. An input whose picture is there already is
// skipped, so that a batch stopped halfway goes on where it was, and no file
// is ever replaced.
//
// The runs take place in a worker, a child process that runs the inputs one
// after another, each from the program's start state on a new machine
// (reset_program_state and a new pc::Machine, as a new process would start),
// and is replaced after 1,000 runs. A run that crashes the worker (or a
// worker killed) fails that input alone: it is recorded with the signal, and
// a new worker takes the inputs after it. A fork per input would cost about
// as much again as the run of a small file (the new process's page faults),
// a new process per input far more. The files are not looked up by name in
// their folder: each run gets a drive whose root holds only its file, so a
// folder of a million files costs no more a run than a folder of one.
//
// OUT/batch.tsv (frontend/record_file.h) gets one line per input, whatever
// became of it, six tab-separated fields:
//   input  status  message  mode  size  picture
// status is shown, skipped (the picture was there) or failed; message is
// why it failed, as the viewer or the host said it; mode (hex, with an h)
// and size (width x height) are the screen's; picture is the PNG's path.
// Lines that start with '#' are notes. A run that is stopped and resumed, or
// an input given twice, adds a line each time: the last line of an input is
// its state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/options.h"

namespace vistaro {

// OUT/<input>.png, with the input's empty and "." components dropped (a
// leading "/" too), so that the folders below OUT mirror the input's path.
// Nothing where the input has a ".." component (the picture would not be
// below OUT) or no name at all.
std::optional<std::string> batch_picture_path(const std::string& out, const std::string& input);

// A name that a folder's walk takes as a GIF file's: it ends in ".gif", in
// any case, and has something before that.
bool is_gif_name(std::string_view name);

// Runs the batch of `options` (batch_dir and batch_inputs set). Returns 0
// when every input was shown (now or by an earlier run), 1 when any was not
// or OUT/batch.tsv could not be written, 128 + the signal's number when
// SIGINT, SIGTERM or SIGHUP stopped it (the input being shown then is left
// for the next run unless its picture was saved).
int run_batch(const HostOptions& options);

}  // namespace vistaro
