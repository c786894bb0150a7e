// Main: the entry routine and TDemoMain, the demo controller.
//
// RunShow is the program: it creates the process-wide objects in their fixed order (pointing
// the references of globals/Globals.h at them), prints the loading notice, takes the terminal over,
// loads the content, runs the frame loop until Escape (or a termination signal, or a terminal
// that went away), shows a blank screen, gives the terminal back and prints the credits on the
// user's screen, and destroys the objects in reverse order. It returns the exit status: 0 when
// the show ran and ended (Escape, a termination signal, a terminal that went away, or the end
// of its one pass), FailedStartStatus when it could not start (no terminal, content damaged or
// missing, no music).
//
// TDemoMain owns the frame timer and the content archive, loads the content into the lists and
// slots of globals/Globals.h, and supplies the timer's two handlers: DoFrame draws and shows one
// picture, DoTick advances the show by one fixed tick of 1/60 s.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/EmuTimers.h"
#include "app/MusicSession.h"
#include "app/ShowKeys.h"
#include "app/ShowSettings.h"
#include "platform/TerminalDevices.h"
#include "surfaces/Resampler.h"

class TTXDb;

constexpr int FailedStartStatus = 1;

// One frame of the show run offline: 1/60 s, so that each frame runs one tick, and the
// music's samples in that time.
constexpr double OfflineFrameMilliseconds = 1000.0 / 60.0;
constexpr uint32_t OfflineFrameSamples = 44100 / 60;

class TDemoMain {
public:
    // audioDevice: -1 the default sound output, 0 the no-sound device that a caller pulls.
    TDemoMain(TClock& clock, int32_t audioDevice);
    ~TDemoMain();
    TDemoMain(const TDemoMain&) = delete;
    TDemoMain& operator=(const TDemoMain&) = delete;

    // True only if every item loaded and the music started; each failure shows its message.
    bool LoadContent();
    // What the content holds that is damaged but plays, one record a line.
    std::vector<std::string> Damage;
    // The line under a failure's sentence: "tarvo-demo: <archive>: <reason>".
    std::string ArchiveProblem(const std::string& reason) const;
    void RegisterParts();
    // Brings the registered parts to StartPosition as the show would have played there from
    // the start (frames of 1/60 s, each one music pull, physics step and its ticks), drawing
    // only what parts keep of their own pictures; the music goes on from there.
    void SkipToStart();

    // Pauses or resumes the music and the picture; the title says when the show is paused.
    void SetPaused(bool paused);
    // Brings the show to the start of the next (direction 1) or the previous (-1) scene, as
    // SkipToStart brings it to a start position: from the start when the scene lies behind.
    void JumpToScene(int32_t direction);
    void JumpTo(double position);

    // The frame timer's two handlers.
    void DoFrame(TEmuTimer& sender);
    void DoTick(TEmuTimer& sender);

    std::unique_ptr<TEmuTimer> Timer;
    std::unique_ptr<TTXDb> Archive;
    TMusicSession Music;
    // The music position the show begins at; above 0 the output is held from the music's start
    // until SkipToStart, so that not a sample plays before the parts are there.
    double StartPosition = 0;
    // What the keys changed: volume, mute, pause.
    TShowControls Controls;
    // Where each scene begins: the distinct start positions of the registered parts, in order.
    std::vector<double> SceneStarts;
    // Which conversion table LoadContent reads: made for dot-pattern or for blended shades.
    TShadeModel Shades = TShadeModel::Pattern;
    // The terminal takes only 8 backgrounds (the Linux console): it has a table of its own.
    bool EightBackgrounds = false;

private:
    // Speed, rate ceiling and the tick handler, as every frame timer of the show has them.
    void SetUpTimer(TEmuTimer& timer);
    // The end of every frame: the physics step by the frame's time, then its ticks.
    void AdvanceFrame(TEmuTimer& sender);
    // A frame of SkipToStart: DoFrame without the picture.
    void SkipFrame(TEmuTimer& sender);
    void PrepareParts();
    void RenderPhysics();
    // The rendered picture scaled to the console's grid, in its look; the grid is not empty.
    void ShowPicture();

    std::string FFrameTitle;  // reused every frame
    TResampler FResampler;
};

// Where the show runs. The defaults are the process's own: its terminal, the monotonic clock,
// standard output and input. Tests and tools give a terminal in memory and a driven clock.
struct TShowHost {
    std::unique_ptr<TTerminalDevice> Terminal;
    TClock* Clock = nullptr;
    FILE* TextOut = stdout;
    FILE* ErrorOut = stderr;  // no terminal to draw on; a picture cropped; damage played through
    FILE* TextIn = stdin;
    // The sound output; 0 plays nothing until pulled (RenderMusic). Options.Mute makes the
    // default output the silent one.
    int32_t AudioDevice = -1;
    // Called before every frame when set; false ends the show as Escape does. Offline tools
    // move their clock and pull the music forward here.
    std::function<bool()> BeforeFrame;
    // What the user chose when starting the show.
    TShowOptions Options;
};

int RunShow(TShowHost host);
