// VISCHECK.COM's pictures: the visible screen of the graphics mode as an
// indexed PNG, 0001.PNG, 0002.PNG, ... (the first free number), with the
// pixels, palette and size of the viewer's snapshots.
#pragma once

namespace dos_runtime {

// The folder the pictures go to: the one that the environment variable
// VISCHECK names, else the current one. Called at start-up.
void choose_capture_folder();
// The screen as it is now; nothing in text mode. A picture that cannot be
// written is reported on standard error (the program's output stays as it is).
void capture_screen();

}  // namespace dos_runtime
