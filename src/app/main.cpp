#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/QuitGuard.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // First, before any thread: the quit signals are the guard's alone.
    orbitune::QuitGuard quit;
    std::vector<std::string> args(argv + 1, argv + argc);
    orbitune::CommandLine cl = orbitune::CommandLine::Parse(args);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "orbitune: %s (see --help)\n", cl.error.c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(orbitune::CommandLine::HelpText().c_str(), stdout);
        return 0;
    }
    int status = 0;
    {
        orbitune::GameApp app(cl, &quit);
        status = app.Run();
        // However the game ends, its shutdown is over within the guard's limit.
        quit.Arm();
    }
    quit.Finish();
    return status;
}
