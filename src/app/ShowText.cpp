#include "app/ShowText.h"

#include <cerrno>
#include <cstring>

#include "app/Consoles.h"
#include "globals/Globals.h"
#include "platform/Signals.h"
#include "platform/Terminals.h"

namespace {

FILE* TextOutput = stdout;
FILE* TextInput = stdin;
// The reason the first line that did not reach the standard output failed; 0 while all did.
int LostTextError = 0;

void NoteFlush(std::FILE* stream)
{
    if (std::fflush(stream) != 0 && stream == stdout && LostTextError == 0)
        LostTextError = errno != 0 ? errno : EIO;
}

}  // namespace

void SetTextStreams(std::FILE* output, std::FILE* input)
{
    TextOutput = output;
    TextInput = input;
}

bool TextOutputIsTerminal() { return IsTerminal(TextOutput); }

void WriteLine(const char* text)
{
    std::fputs(text, TextOutput);
    std::fputc('\n', TextOutput);
    NoteFlush(TextOutput);
}

int FinishStandardOutput(int status)
{
    NoteFlush(stdout);
    if (LostTextError == 0 && std::ferror(stdout) == 0)
        return status;
    std::fprintf(stderr, "tarvo-demo: cannot write to standard output: %s\n",
                 std::strerror(LostTextError != 0 ? LostTextError : EIO));
    return 1;
}

void WriteCredits()
{
    WriteLine("Tarvo! - Olvan 11 Entry, December 2008");
    WriteLine("");
    WriteLine(" Code by Ambrel Sotivar");
    WriteLine("Music by Tesko Varnell");
    WriteLine("");
    WriteLine("");
}

void ShowError(const std::string& message)
{
    // The message stays on the user's own screen, and the wait for Enter has the terminal as
    // the user knows it: cursor shown, line input with echo.
    if (Console != nullptr)
        Console->Release();
    WriteLine(message.c_str());
    // Input that is no terminal (a pipe, a file, /dev/null) has nobody to press return.
    if (!IsTerminal(TextInput))
        return;
    WriteLine("Press return key to exit.");
    // A termination signal during loading has already asked the show to end.
    if (TerminationRequested())
        return;
    int c = 0;
    do
        c = std::fgetc(TextInput);
    while (c != EOF && c != '\n');
}
