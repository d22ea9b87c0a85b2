// A program that tells lines on stderr through the project's writer, as the programs and plug-ins
// do, for the writer's tests that need a process of its own: one started with stderr closed (which
// the writer reads as the code is loaded), or a background job on a terminal of its own.
//
//   stderr_line_probe tell LINE...                 tells each LINE, then finishes what is owed
//   stderr_line_probe opens-then-tells FILE LINE    opens FILE for writing (a closed descriptor 2
//                                                   is taken by it), then tells LINE; status 0 when
//                                                   FILE took descriptor 2 and the writer saw it closed
#include "engine/terminal/StderrLine.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "tell") == 0) {
        for (int i = 2; i < argc; ++i)
            orrery::tellOnStderr(juce::String::fromUTF8(argv[i]));
        orrery::finishStderrLines();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "opens-then-tells") == 0) {
        const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        orrery::tellOnStderr(juce::String::fromUTF8(argv[3]));
        return fd == STDERR_FILENO && orrery::stderrClosedAtStart() ? 0 : 3;
    }
    return 2;
}
