// The show's plain text on the user's screen: the loading notice, the errors, the credits.
// Every line goes out flushed at once: the picture is written to the same terminal past the
// stream's buffer, and the two must not overtake each other.
#pragma once

#include <cstdio>
#include <string>

// Where the text goes and where a wait for Enter reads; standard output and input until set.
void SetTextStreams(std::FILE* output, std::FILE* input);
bool TextOutputIsTerminal();

void WriteLine(const char* text);
// The program's status as it ends: status, or 1 with a line on standard error when something
// meant for standard output did not get there (a full disk, a closed pipe), which would
// otherwise be lost without a word.
int FinishStandardOutput(int status);
void WriteCredits();

// Gives the terminal back, then the message as a line of text output; then, when the input is
// a terminal, "Press return key to exit." and a wait for Enter. The wait ends too when the
// input ends or a termination signal arrives.
void ShowError(const std::string& message);
