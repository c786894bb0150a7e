// tarvo-audio-probe — exits 0 when the audio layer can open the default output device, 1
// when it cannot, printing nothing either way. The run command uses it to choose SDL's
// silent dummy driver on machines without sound.
#include "audio/Dynamic_Bass.h"

int main()
{
    LoadBass("bass.dll");
    const bool opened = BASS_Init(-1, 44100, 0, nullptr, nullptr) != 0;
    UnloadBass();
    return opened ? 0 : 1;
}
