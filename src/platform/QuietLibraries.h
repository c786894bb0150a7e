// Keeping other libraries' logging off the user's terminal.
//   TQuietStandardError  while one lives, what anyone writes straight to the standard error
//                        stream goes nowhere (the sound back-ends' complaints while SDL probes
//                        them); the stream is back as it was once it is gone.
//   QuietSoundLibraries  drops the reports the system's sound library prints of its own
//                        accord later (an underrun, a vanished device), where there is one.
#pragma once

class TQuietStandardError {
public:
    TQuietStandardError();
    ~TQuietStandardError();
    TQuietStandardError(const TQuietStandardError&) = delete;
    TQuietStandardError& operator=(const TQuietStandardError&) = delete;

private:
    int Saved = -1;
};

void QuietSoundLibraries();
