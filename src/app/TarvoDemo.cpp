// tarvo-demo: the show. The command line chooses its options (--help lists them).
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Main.h"
#include "app/ShowText.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv)
{
    FillClosedStandardDescriptors();
    TCommandLine line = ParseCommandLine({argv, static_cast<size_t>(argc)});
    if (!line.Run) {
        std::fputs(line.Text.c_str(), line.TextIsError ? stderr : stdout);
        return FinishStandardOutput(line.Status);
    }
    TShowHost host;
    host.Options = std::move(line.Options);
    return FinishStandardOutput(RunShow(std::move(host)));
}
