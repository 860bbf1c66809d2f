#pragma once

namespace Os {

// Ends the process with `code` once main is done with it, without running
// the exit-time destructors of the libraries' static objects.
//
// Qt's sound-server plug-in disconnects from the sound server in such a
// destructor without taking the lock of its event thread; a sink or source
// change the server reports at that moment (a stream just ended, another
// program started a sound) is then handled by both threads at once, and the
// sound library aborts the process. Nothing of this program is left to those
// destructors: settings, history and the log are written before main
// returns. Standard output and error are flushed here, and a sanitizer build
// makes its leak check here as it would at exit.
[[noreturn]] void endProcess(int code);

} // namespace Os
