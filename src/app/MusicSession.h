// TMusicSession: the show's music, from the sound output to the module playing. A show without
// sound beats no show: when the default output cannot be opened the music plays on the silent
// one. Every failure shows its own message (app/ShowText.h) and ends start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TTXDb;

class TMusicSession {
public:
    // device: -1 the default sound output, 0 the no-sound device that a caller pulls.
    explicit TMusicSession(int32_t device) : Device(device) {}

    // Opens the sound output; a held one plays not a sample until BASS_Start.
    bool Open(bool held);
    // Loads the archive's module and plays it. The module's own jump commands decide whether
    // the show loops: no loop is asked for. A module cut short plays as far as it goes, and
    // damage is told so.
    bool Play(TTXDb& archive, std::vector<std::string>& damage);
    // Whether the music has played through its end since the previous call: it stopped, or its
    // position went back.
    bool PassedItsEnd();
    // The music was sent back to its start on purpose: that is not its end.
    void Restarted() { LastPosition = 0; }
    // The default output could not be opened, so the music plays on the silent one.
    bool PlaysSilently() const { return Silent; }

private:
    const int32_t Device;
    bool Silent = false;
    float LastPosition = 0;  // PassedItsEnd's previous reading
};
