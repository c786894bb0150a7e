// Main: the entry routine and TDemoMain, the demo controller.
//
// RunShow is the program: it creates the process-wide objects in their fixed order (pointing
// the references of app/Globals.h at them), prints the loading notice, takes the terminal over,
// loads the content, runs the frame loop until Escape (or a termination signal, or a terminal
// that went away), shows a blank screen and the credits, and destroys the objects in reverse
// order. It returns the exit code, 0 on every path.
//
// TDemoMain owns the frame timer and the content archive, loads the content into the lists and
// slots of app/Globals.h, and supplies the timer's two handlers: DoFrame draws and shows one
// picture, DoTick advances the show by one fixed tick of 1/60 s.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/EmuTimers.h"
#include "app/ShowSettings.h"
#include "platform/TerminalDevices.h"

class TTXDb;

constexpr int32_t VK_ESCAPE = 27;

// The message and "Press return key to exit." as two lines of text output, then a wait for
// Enter. The wait ends too when the input ends or a termination signal arrives.
void ShowError(const std::string& message);

// Whether the key was pressed since the previous call. Only Escape is known to a terminal
// show; any other key is never pressed.
bool KeyPressed(int32_t key);

// Escape, a termination signal, or a terminal that went away: each ends the frame loop.
bool ShowEndRequested();

class TDemoMain {
public:
    // audioDevice: -1 the default sound output, 0 the no-sound device that a caller pulls.
    TDemoMain(TClock& clock, int32_t audioDevice);
    ~TDemoMain();
    TDemoMain(const TDemoMain&) = delete;
    TDemoMain& operator=(const TDemoMain&) = delete;

    // True only if every item loaded and the music started.
    bool LoadContent();
    bool LoadAsciiTable();
    // The mesh's index in Meshes, or -1.
    int32_t LoadMesh(const std::string& key);
    // Each shows its own failure.
    bool InitMusic();
    bool PlayMusic();
    void RegisterParts();

    void DoFrame(TEmuTimer& sender);
    void DoTick(TEmuTimer& sender);
    void PrepareParts();
    void RenderPhysics();

    std::unique_ptr<TEmuTimer> Timer;
    std::unique_ptr<TTXDb> Archive;
    const int32_t AudioDevice;

private:
    std::string FFrameTitle;  // reused every frame
};

// Where the show runs. The defaults are the process's own: its terminal, the monotonic clock,
// standard output and input. Tests and tools give a terminal in memory and a driven clock.
struct TShowHost {
    std::unique_ptr<TTerminalDevice> Terminal;
    TClock* Clock = nullptr;
    FILE* TextOut = stdout;
    FILE* TextIn = stdin;
    int32_t AudioDevice = -1;  // the sound output; 0 plays nothing until pulled (RenderMusic)
    // Called before every frame when set; false ends the show as Escape does. Offline tools
    // move their clock and pull the music forward here.
    std::function<bool()> BeforeFrame;
    // What the user chose when starting the show.
    TShowOptions Options;
};

int RunShow(TShowHost host);
