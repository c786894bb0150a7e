// TPtyShow: runs a program on a pseudo-terminal of a chosen size, as a person runs it in a
// terminal window (as a shell's foreground job, so job control works): it reads what the
// program writes, types keys, sends signals, and plays the output through pyte to see the
// screen and window title the person would see.
// RunWithoutTerminal runs a program with no terminal at all: a new session, output to a pipe.
#pragma once

#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

class TPtyShow {
public:
    TPtyShow() = default;
    ~TPtyShow();
    TPtyShow(const TPtyShow&) = delete;
    TPtyShow& operator=(const TPtyShow&) = delete;

    // Starts the program in the directory, with extra NAME=value environment entries and its
    // arguments, after writing the preface to the terminal as an earlier program would have;
    // StartModes are the terminal's modes at the start. The program dumps no core.
    bool Start(const std::string& program, const std::string& directory, int columns, int rows,
               const std::vector<std::string>& environment = {}, const std::string& preface = "",
               const std::vector<std::string>& arguments = {});
    // Reads output until it contains the text or the time is up.
    bool WaitFor(const std::string& text, int milliseconds);
    // Reads whatever arrives within the time.
    void Pump(int milliseconds);
    // Reads as a slow link delivers: at most `burst` bytes every intervalMs, until the text
    // arrives after Output's first `from` bytes or the time is up; false on timeout.
    bool ReadSlowly(const std::string& text, size_t from, int milliseconds, size_t burst, int intervalMs);
    void Type(const std::string& keys);
    void Signal(int sig);
    // The terminal window takes a new size: the program gets SIGWINCH.
    void Resize(int columns, int rows);
    // Closes the terminal, as when its window is closed: the program is left with a hung-up one.
    void HangUp();
    bool Running();
    // Whether the program is stopped (by job control or SIGSTOP).
    bool Stopped() const;
    // Where in the kernel the program sleeps (/proc's wchan), "" when it runs.
    std::string WaitChannel() const;
    // Waits for the program to end, reading its output meanwhile; false on timeout.
    bool WaitExit(int milliseconds, int& status);
    // The terminal's modes as they are now.
    termios Modes() const;
    // The window title, then the screen's rows without trailing blanks, one per line.
    std::string Screen() const;
    // The window title, "main" or "alternate", "cursor shown" or "cursor hidden", then the rows
    // of the screen on show; titleStack false plays the output on a terminal without a title
    // stack.
    std::string State(bool titleStack = true) const;
    // Every cell of the screen as pyte_check.py's cells mode prints it.
    std::string Cells() const;

    std::string Output;
    termios StartModes{};
    // Whether every read answers the status requests (CSI 5 n) it brings, as a terminal does.
    bool AnswersStatus = false;

private:
    // Appends what arrives within the time, at most `limit` bytes, answering as told; false at
    // end of file.
    bool Read(int milliseconds, size_t limit = 8192);
    std::string Play(const std::string& arguments) const;

    int Master = -1;
    pid_t Child = -1;    // the terminal's session leader, which ends as the program does
    pid_t Program = -1;  // the program itself, in front on the terminal
    int Columns = 80;
    int Rows = 50;
};

struct TDetachedRun {
    bool Finished = false;  // ended within the time
    int Status = 0;
    std::string Output;  // standard output and standard error
};

// Runs the program with no controlling terminal and standard input a pipe that stays open and
// silent, so a program that waits for input does not finish.
TDetachedRun RunWithoutTerminal(const std::string& program, const std::string& directory, int milliseconds);

// Modes that matter to a person at the terminal: line editing, echo, signals, output processing.
bool SameModes(const termios& a, const termios& b);
