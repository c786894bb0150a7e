#include "app/Main.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/ArchivePlaces.h"
#include "app/Consoles.h"
#include "app/JobControl.h"
#include "app/ProcessObjects.h"
#include "app/ShowContent.h"
#include "app/ShowText.h"
#include "audio/Dynamic_Bass.h"
#include "content/TalvexDb.h"
#include "content/TalvexLinks.h"
#include "content/TalvexXML.h"
#include "globals/Globals.h"
#include "parts/PartCyborg.h"
#include "parts/PartCyborg2.h"
#include "parts/PartElastic.h"
#include "parts/PartMainstream.h"
#include "parts/PartTitles.h"
#include "parts/PartTower.h"
#include "physics/PhysObjects.h"
#include "physics/TalvexPhysics.h"
#include "physics/walls/OneWallChoke.h"
#include "physics/walls/ThreeWallChoke.h"
#include "platform/Clocks.h"
#include "platform/ColourDepth.h"
#include "platform/PrintableText.h"
#include "platform/ProgramPaths.h"
#include "platform/Signals.h"
#include "platform/Terminals.h"
#include "scene/FluxScene.h"
#include "scripts/DemoParts.h"
#include "scripts/DemoScripts.h"
#include "surfaces/CellBlitters.h"
#include "surfaces/SystemSurfaces.h"

namespace {

constexpr char TitleText[] = "Tarvo! by Ostrel Vessa";
constexpr char FrameTitlePrefix[] = "Tarvo! by Ostrel Vessa - FPS: ";
constexpr char PausedTitle[] = "Tarvo! by Ostrel Vessa - paused (space resumes)";
// How often a paused show looks at its keys.
constexpr uint32_t PausedWaitMs = 10;
// A jump back from just inside a scene goes to the one before it, as a player's previous does.
constexpr double SceneGrace = 0.1;

}  // namespace

TDemoMain::TDemoMain(TClock& clock, int32_t audioDevice) : Music(audioDevice)
{
    // A bare name: the archive is looked for in the current directory. Nothing is read yet.
    Archive = std::make_unique<TTXDb>();
    Archive->SetFileName("tarvo");
    Archive->OpenMode = omOpenExisting;
    Timer = std::make_unique<TEmuTimer>(clock);
    SetUpTimer(*Timer);
    Timer->OnTimer = [this](TEmuTimer& sender) { DoFrame(sender); };
    CreatePhysicsWorld(Vector3(200, 200, 200));
    AddFloor(*NewtonObjects);
    FFrameTitle.reserve(sizeof FrameTitlePrefix + 16);
}

// Every body goes before the world; then the timer, then the archive.
TDemoMain::~TDemoMain()
{
    NewtonObjects->FreeAll();
    DestroyPhysicsWorld();
    Timer.reset();
    Archive.reset();
    // Whatever runs after the show in this process (tools, tests) finds its links as before.
    SetLinkFolder(ProgramFolder());
}

void TDemoMain::SetUpTimer(TEmuTimer& timer)
{
    timer.SetSpeed(60.0);
    timer.SetMaxFPS(4000);
    timer.Enabled = true;
    timer.OnProcess = [this](TEmuTimer& sender) { DoTick(sender); };
}

std::string TDemoMain::ArchiveProblem(const std::string& reason) const
{
    return "tarvo-demo: " + PrintableText(Archive->FileName) + ": " + PrintableText(reason);
}

bool TDemoMain::LoadContent()
{
    if (!LoadAsciiTable(*Archive, Shades, EightBackgrounds)) {
        const std::string& record = Archive->DamagedRecord;
        const char* table = AsciiTableRecord(Shades, EightBackgrounds);
        const std::string reason =
            Archive->Failure.empty() ? "record '" + std::string(table) + "' is damaged" : Archive->Failure;
        // Another record's damaged header spoils the whole table, but it is that record's fault.
        if (!record.empty() && record != table)
            ShowError("Failed to load content: record '" + PrintableText(record) +
                      "' is damaged or missing.\n" + ArchiveProblem(reason));
        else
            ShowError("Failed to load ASCII conversion tables.\n" + ArchiveProblem(reason));
        return false;
    }
    std::string reason;
    if (const std::string failed = LoadContentTables(*Archive, reason, Damage); !failed.empty()) {
        ShowError("Failed to load content: record '" + PrintableText(failed) + "' is damaged or missing.\n" +
                  ArchiveProblem(reason));
        return false;
    }
    return Music.Open(StartPosition > 0) && Music.Play(*Archive, Damage);
}

// The parts are made after the music has started, so the parts that listen to its
// instruments find a playing module.
void TDemoMain::RegisterParts()
{
    NewScript<TCyborgScript>(ScriptRoot)->SetOrder(0);
    NewScript<TTowerScript>(ScriptRoot)->SetOrder(1);
    NewScript<TOneWallChoke>(ScriptRoot)->SetOrder(2);
    NewScript<TThreeWallChoke>(ScriptRoot)->SetOrder(3);
    NewScript<TMainstreamScript>(ScriptRoot)->SetOrder(5);
    NewScript<TCyborgScript2>(ScriptRoot)->SetOrder(6);
    NewScript<TElasticScript>(ScriptRoot)->SetOrder(7);
    NewScript<TTitlesScript>(ScriptRoot)->SetOrder(8);
    SceneStarts.clear();
    for (TScriptObject* child = ScriptRoot->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (auto* part = dynamic_cast<TDemoScript*>(child))
            SceneStarts.push_back(std::max(0.0, static_cast<double>(part->StartTime)));
    }
    std::sort(SceneStarts.begin(), SceneStarts.end());
    SceneStarts.erase(std::unique(SceneStarts.begin(), SceneStarts.end()), SceneStarts.end());
}

void TDemoMain::SetPaused(bool paused)
{
    if (paused == Controls.Paused)
        return;
    Controls.Paused = paused;
    if (paused) {
        BASS_Pause();
        Console->SetTitle(PausedTitle);
        return;
    }
    BASS_Start();
    // The paused time is no show time.
    Timer->RetrieveLatency();
}

void TDemoMain::JumpToScene(int32_t direction)
{
    const double now = MusicPosition.load(std::memory_order_relaxed);
    if (direction > 0) {
        const auto next = std::upper_bound(SceneStarts.begin(), SceneStarts.end(), now);
        if (next != SceneStarts.end())
            JumpTo(*next);
        return;
    }
    // The scene before the one playing, or the playing one's start from further inside it.
    auto current = std::upper_bound(SceneStarts.begin(), SceneStarts.end(), now);
    if (current == SceneStarts.begin())
        return JumpTo(0);
    --current;
    if (now - *current < SceneGrace && current != SceneStarts.begin())
        --current;
    JumpTo(*current);
}

void TDemoMain::JumpTo(double position)
{
    BASS_Pause();
    const double now = MusicPosition.load(std::memory_order_relaxed);
    if (position <= now) {
        // The parts play again from the state their Reset leaves, as when the music loops.
        BASS_ChannelPlay(MusicHandle, 1);
        MusicPosition.store(0.0f, std::memory_order_relaxed);
        Music.Restarted();
    }
    StartPosition = position;
    if (position > 0)
        SkipToStart();  // starts the output
    else
        BASS_Start();
    if (Controls.Paused)
        BASS_Pause();
    Timer->RetrieveLatency();
}

void TDemoMain::DoFrame(TEmuTimer& sender)
{
    AdvanceShowClock(sender.Latency);
    Console->Refit();
    Console->Clear();
    Surfaces->Item(RenderSurfaceIndex)->Clear(0xFF000000);
    PrepareParts();
    RenderPhysics();
    ScriptRoot->RenderTree();
    // A terminal too small for a picture gets the console's notice instead.
    if (!Console->Grid().Empty())
        ShowPicture();
    Console->Flush();
    // The picture always shows the state before this frame's physics step and ticks.
    AdvanceFrame(sender);

    FFrameTitle.assign(FrameTitlePrefix);
    char digits[16];
    FFrameTitle.append(digits, std::to_chars(digits, digits + sizeof digits, sender.FrameRate).ptr);
    Console->SetTitle(FFrameTitle);
}

void TDemoMain::AdvanceFrame(TEmuTimer& sender)
{
    StepPhysics(static_cast<float>(sender.Latency));
    sender.Process(1.0);
}

void TDemoMain::SkipFrame(TEmuTimer& sender)
{
    for (TScriptObject* child = ScriptRoot->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (auto* part = dynamic_cast<TDemoScript*>(child))
            part->SkipFrame(StartPosition);
    }
    AdvanceFrame(sender);
}

void TDemoMain::SkipToStart()
{
    if (StartPosition <= 0)
        return;
    // The frames run on a clock of their own, 1/60 s each, with the music pulled forward by the
    // same time before each: exactly the offline show's frames, on the held output.
    TDrivenClock clock;
    TEmuTimer timer(clock);
    SetUpTimer(timer);
    timer.SetMaxFPS(Timer->MaxFPS);
    timer.OnTimer = [this](TEmuTimer& sender) { SkipFrame(sender); };
    // The skip stops at the first row at or past the start; past the last row there is none, and
    // the music would go round once more.
    const double start = std::min(StartPosition, LastRowPosition);
    for (;;) {
        clock.Advance(OfflineFrameMilliseconds);
        const float before = MusicPosition.load(std::memory_order_relaxed);
        // A music that ends or goes back before the position leaves the show where it is.
        if (RenderMusic(MusicHandle, nullptr, OfflineFrameSamples) < OfflineFrameSamples)
            break;
        const float now = MusicPosition.load(std::memory_order_relaxed);
        // A termination signal ends the show at once; Escape waits for the first frame.
        if (now >= start || now < before || TerminationRequested())
            break;
        timer.Execute();
    }
    BASS_Start();
    // The show's own timer measures from here: the skipped frames took none of its time.
    Timer->RetrieveLatency();
}

void TDemoMain::ShowPicture()
{
    const TCellGrid& grid = Console->Grid();
    if (Console->Look() == TLook::Blocks) {
        FResampler.Resample(*RenderSurface, Console->Blocks, 0, 0, grid.Columns, 2 * grid.Rows);
    } else if (IsBlockLook(Console->Look())) {
        const TBlockLook look = BlockLookOf(Console->Look());
        FResampler.Resample(*RenderSurface, Console->SubPixels, 0, 0, Console->SubPixels.Width,
                            Console->SubPixels.Height);
        BlitCells(look, Console->SubPixels, grid.Columns, grid.Rows, Console->BlockCells);
    } else {
        AsciiDevice->SetSize(grid.Columns, grid.Rows);
        // The converter surface's one-pixel frame is never written: it stays black. The
        // designed grid keeps the exact bilinear copy it was drawn with.
        if (grid.Columns == ConsoleWidth && grid.Rows == ConsoleHeight)
            ConverterSurface->StretchBilinear(*RenderSurface, 1, 1, ConsoleWidth, ConsoleHeight, 0, 0,
                                              RenderWidth, RenderHeight);
        else
            FResampler.Resample(*RenderSurface, *ConverterSurface, 1, 1, grid.Columns, grid.Rows);
        AsciiDevice->Convert(Console->Cells);
    }
}

void TDemoMain::DoTick(TEmuTimer&)
{
    ScriptRoot->UpdateTree();
    NewtonObjects->UpdateAll();
}

void TDemoMain::PrepareParts()
{
    for (TScriptObject* child = ScriptRoot->FirstChild(); child != nullptr; child = child->NextSibling()) {
        auto* part = dynamic_cast<TDemoScript*>(child);
        if (part != nullptr && part->IsActive())
            part->PrepareScene();
    }
}

void TDemoMain::RenderPhysics()
{
    PhysicsSurface->Clear(0);
    PhysicsScene->Clear();
    NewtonObjects->RenderAll(*PhysicsScene);
    PhysicsScene->Transform(*PhysicsCamera->Matrix);
    PhysicsScene->Render(*PhysicsSurface);
}

int RunShow(TShowHost host)
{
    InstallSignalHandlers();
    SetTextStreams(host.TextOut, host.TextIn);
    const TShowOptions& options = host.Options;
    TClock& clock = host.Clock != nullptr ? *host.Clock : SystemClock();
    const int32_t audioDevice = options.Mute && host.AudioDevice == -1 ? BassSilentDevice : host.AudioDevice;
    TProcessObjects objects(std::move(host.Terminal), clock, audioDevice);

    const TTerminalIdentity terminal = ProcessTerminalIdentity();
    TShowOptions shown = host.Options;
    // A depth asked for still leaves the Linux console its 8 backgrounds.
    const TColourEnvironment environment = ProcessColourEnvironment();
    const TColourSupport found = DetectColourSupport(environment, ReadProcessTerminfo(environment));
    shown.Colours = shown.Colours ? TColourSupport{shown.Colours->Depth, found.EightBackgrounds} : found;
    shown.Look = ChooseLook(shown.Look, terminal, *shown.Colours);
    Console->Configure(shown);
    DemoMain->Shades =
        host.Options.Shades == TShadeModel::Auto ? DetectShadeModel(terminal) : host.Options.Shades;
    DemoMain->EightBackgrounds = shown.Colours->EightBackgrounds;
    // 0 draws as fast as the machine goes, which the timer's own cap of 4000 never holds back.
    DemoMain->Timer->SetMaxFPS(host.Options.MaxFps > 0 ? host.Options.MaxFps : 4000);
    DemoMain->Controls.Volume = options.Volume;
    DemoMain->Controls.FinestLook = std::max(ChooseLook(TLook::Auto, terminal, *shown.Colours), shown.Look);
    ApplyVolume(DemoMain->Controls);
    Random.seed(options.Seed ? *options.Seed
                             : static_cast<std::mt19937::result_type>(clock.Counter() ^ clock.TickCount()));
    WriteLine("Loading content, please wait...");
    if (!Console->Acquire()) {
        // Ended while it waited in the background: as asked, without a word.
        if (TerminationRequested())
            return 0;
        std::fprintf(host.ErrorOut, "tarvo-demo: %s\n", NoTerminalMessage);
        std::fflush(host.ErrorOut);
        return FailedStartStatus;
    }
    Console->SetTitle(TitleText);
    ConverterSurface = AsciiDevice->Surface.get();
    DemoMain->Archive->SetFileName(options.ArchivePath.empty() ? FindArchive(ArchiveFolders())
                                                               : options.ArchivePath);
    DemoMain->StartPosition = options.StartPosition;
    if (!DemoMain->LoadContent())
        return FailedStartStatus;
    DemoMain->RegisterParts();
    DemoMain->SkipToStart();
    // The music's clock starts with the first frame: loading is no show time.
    DemoMain->Timer->RetrieveLatency();

    // Escape is tested once per pass, after the frame; the end of the music before it.
    while (!host.BeforeFrame || host.BeforeFrame()) {
        if (options.Once && DemoMain->Music.PassedItsEnd())
            break;
        if (DemoMain->Controls.Paused) {
            // The picture stands still; only the key line comes and goes on it.
            if (Console->HelpChanged())
                Console->Flush();
            clock.Sleep(PausedWaitMs);
        } else {
            DemoMain->Timer->Execute();
        }
        if (ShowEndRequested())
            break;
        ServeJobControl();
    }

    // The blank picture is the show's last, on its own screen; the credits go to the user's.
    Console->Clear();
    Console->Flush();
    // A terminal that did not take the restore is not reading: the credits would wait on it.
    // A show ended while stopped or in the background gave the screen back long ago: the
    // terminal is the user's, and the credits would land in the middle of their work.
    const bool heldToTheEnd = Console->HoldsScreen();
    if ((Console->Release() && heldToTheEnd) || !TextOutputIsTerminal()) {
        WriteCredits();
        if (DemoMain->Music.PlaysSilently())
            WriteLine("tarvo-demo: no sound device could be opened, so the show played without sound.");
        // Cut without a word, the picture would look like the whole of it.
        if (Console->Cropped())
            std::fprintf(host.ErrorOut,
                         "tarvo-demo: the picture of %d x %d cells was cropped to the terminal's %d x %d\n",
                         Console->Grid().Columns, Console->Grid().Rows, Console->Encoder().Columns(),
                         Console->Encoder().Rows());
    }
    // Told once the user's screen is back, where the lines stay.
    for (const std::string& damage : DemoMain->Damage)
        std::fprintf(host.ErrorOut, "%s\n", DemoMain->ArchiveProblem(damage).c_str());
    std::fflush(host.ErrorOut);
    return 0;
}
