#pragma once

#include <functional>

class Application;

// The program's start, once for the program, its end-to-end tests and its
// start-up benchmark: the application object, the hand-over to a running
// instance, the theme object (QML::Style, which outlives the application
// object and so every window), the
// start-up sequence and the event loop.
namespace Program {

struct Options
{
    // A start that finds the program already running hands it its command
    // line and ends with 0. Off: the check is not made at all.
    bool singleInstance = true;
    // Whether the start-up sequence runs here (a test that runs it itself
    // says false).
    bool initialize = true;
    // Called with the application object and the theme object made, before
    // the start-up sequence.
    std::function<void(Application&)> prepare;
    // What follows a successful start; its result is the program's.
    // Default: the event loop (QApplication::exec()).
    std::function<int(Application&)> run;
};

// The process's exit code: 0 when a running instance was told, 1 when the
// start-up sequence failed, otherwise the result of Options::run.
int main(int& argc, char** argv, const Options& options = Options());

} // namespace Program
