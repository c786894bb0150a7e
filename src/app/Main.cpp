#include "app/Main.h"

#include <charconv>
#include <unistd.h>

#include "app/ArchivePlaces.h"
#include "app/Consoles.h"
#include "app/Globals.h"
#include "audio/Dynamic_Bass.h"
#include "content/EmuFonts.h"
#include "content/MemoryStreams.h"
#include "content/TalvexAuth.h"
#include "content/TalvexDb.h"
#include "content/TalvexXML.h"
#include "parts/PartCyborg.h"
#include "parts/PartCyborg2.h"
#include "parts/PartElastic.h"
#include "parts/PartMainstream.h"
#include "parts/PartTitles.h"
#include "parts/PartTower.h"
#include "physics/OneWallChoke.h"
#include "physics/PhysObjects.h"
#include "physics/TalvexPhysics.h"
#include "physics/ThreeWallChoke.h"
#include "platform/Clocks.h"
#include "platform/Signals.h"
#include "scene/FluxMeshes.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"
#include "scripts/DemoParts.h"
#include "scripts/DemoScripts.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/SystemSurfaces.h"

namespace {

FILE* TextOutput = stdout;
FILE* TextInput = stdin;

constexpr char TitleText[] = "Tarvo! by Ostrel Vessa";
constexpr char FrameTitlePrefix[] = "Tarvo! by Ostrel Vessa - FPS: ";

// Plain text goes out line by line, flushed at once: the picture is written to the same
// terminal past the stream's buffer, and the two must not overtake each other.
void WriteLine(const char* text)
{
    std::fputs(text, TextOutput);
    std::fputc('\n', TextOutput);
    std::fflush(TextOutput);
}

bool IsTerminal(FILE* file)
{
    const int fd = fileno(file);
    return fd >= 0 && isatty(fd) != 0;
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

// One process-wide object: owned here, bound to its reference in app/Globals.h. The binding
// goes first, so the reference is null again before the object is freed.
template <typename T>
class TProcessObject {
public:
    TProcessObject(T*& reference, std::unique_ptr<T> object)
        : Object(std::move(object)), Binding(reference, Object.get())
    {
    }
    explicit TProcessObject(T*& reference) : TProcessObject(reference, std::make_unique<T>()) {}

    T* operator->() const { return Object.get(); }

private:
    std::unique_ptr<T> Object;
    TGlobalBinding<T*> Binding;
};

std::unique_ptr<TConsole> MakeConsole(std::unique_ptr<TTerminalDevice> terminal)
{
    return terminal ? std::make_unique<TConsole>(std::move(terminal)) : std::make_unique<TConsole>();
}

// The process-wide objects, created in their fixed order by the member order below and
// destroyed in the reverse order; the content slots are cleared last.
class TProcessObjects {
public:
    TProcessObjects(std::unique_ptr<TTerminalDevice> terminal, TClock& clock, int32_t audioDevice)
        : FConsole(Console, MakeConsole(std::move(terminal))),
          FDemoMain(DemoMain, std::make_unique<TDemoMain>(clock, audioDevice))
    {
    }
    ~TProcessObjects() { ClearContentSlots(); }
    TProcessObjects(const TProcessObjects&) = delete;
    TProcessObjects& operator=(const TProcessObjects&) = delete;

private:
    static void ClearContentSlots()
    {
        RenderSurfaceIndex = -1;
        RenderSurface = nullptr;
        ConverterSurface = nullptr;
        for (int32_t* slot :
             {&FontTahoma, &FontDiskus, &FontBenguiat, &FontSmaller, &ImageChaos, &ImageHell, &MeshSphere50,
              &MeshLightKnot100, &MeshMediumKnot100, &MeshChamfer1, &MeshBox1, &MeshWormhole})
            *slot = -1;
    }

    TProcessObject<TConsole> FConsole;
    TProcessObject<TTalvexAuth> FAuthProvider{AuthProvider};
    TProcessObject<TAsciiDevice> FAsciiDevice{AsciiDevice};
    TProcessObject<TSystemSurfaces> FSurfaces{Surfaces};
    TProcessObject<TTalvexFonts> FFonts{Fonts};
    TProcessObject<TFluxMeshes4> FMeshes{Meshes};
    TProcessObject<TFluxMatrix> FSharedMatrix{SharedMatrix};
    TProcessObject<TNewtonObjects> FNewtonObjects{NewtonObjects};
    TProcessObject<TSystemSurface> FPhysicsSurface{PhysicsSurface, MakeRenderSizedSurface()};
    TProcessObject<TFluxScene> FPhysicsScene{PhysicsScene, MakePhysicsScene()};
    TProcessObject<TFluxMatrix> FPhysicsCamera{PhysicsCamera};
    TProcessObject<TScriptObject> FScriptRoot{ScriptRoot, std::make_unique<TScriptObject>(nullptr)};
    TProcessObject<TDemoMain> FDemoMain;
};

}  // namespace

void ShowError(const std::string& message)
{
    // The message stays on the user's own screen, and the wait for Enter has the terminal as
    // the user knows it: cursor shown, line input with echo.
    if (Console != nullptr)
        Console->Release();
    WriteLine(message.c_str());
    // Input that is no terminal (a pipe, a file, /dev/null) has nobody to press return.
    if (!isatty(fileno(TextInput)))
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

void ServeJobControl()
{
    const bool suspend = TakeSuspendRequest();
    if (suspend) {
        Console->Suspend();
        BASS_Pause();
        StopProcess();
        BASS_Start();
    }
    if (TakeContinued() || suspend) {
        Console->Resume();
        // The stopped time is no show time: the next frame is measured from here.
        DemoMain->Timer->RetrieveLatency();
    }
}

bool KeyPressed(int32_t key) { return key == VK_ESCAPE && Console != nullptr && Console->EscapePressed(); }

bool ShowEndRequested()
{
    // Escape first: reading the keys every pass keeps the "since the previous call" meaning.
    const bool escape = KeyPressed(VK_ESCAPE);
    return escape || TerminationRequested() || (Console != nullptr && Console->Gone());
}

TDemoMain::TDemoMain(TClock& clock, int32_t audioDevice) : AudioDevice(audioDevice)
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
    SetLinkFolder(ProgramDirectory());
}

void TDemoMain::SetUpTimer(TEmuTimer& timer)
{
    timer.SetSpeed(60.0);
    timer.SetMaxFPS(4000);
    timer.Enabled = true;
    timer.OnProcess = [this](TEmuTimer& sender) { DoTick(sender); };
}

bool TDemoMain::LoadContent()
{
    if (!LoadAsciiTable()) {
        ShowError("Failed to load ASCII conversion tables.");
        return false;
    }
    // The descriptors are records of this same archive, wherever it was found.
    SetLinkFolder(ArchiveFolder(Archive->FileName));
    const std::string link = std::string("/").append(ArchiveName(Archive->FileName)).append(" | ");
    RenderSurfaceIndex = Surfaces->AddNew(RenderWidth, RenderHeight);
    // Every item is attempted; the first that did not load is named.
    std::string failed;
    const auto check = [&failed](int32_t slot, const char* key) {
        if (slot < 0 && failed.empty())
            failed = key;
    };
    // Each font finds its image among the surfaces by name, so the image goes first.
    const struct {
        const char* Image;
        const char* Descriptor;
        int32_t& Slot;
    } fonts[] = {{"tahoma.image", "tahoma.xml", FontTahoma},
                 {"diskus.image", "diskus.xml", FontDiskus},
                 {"benguiat.image", "benguiat.xml", FontBenguiat},
                 {"smaller.image", "smaller.xml", FontSmaller}};
    for (const auto& font : fonts) {
        check(Surfaces->LoadFromArchive(font.Image, *Archive), font.Image);
        font.Slot = Fonts->LoadFont(link + font.Descriptor, font.Image);
        check(font.Slot, font.Descriptor);
    }
    RenderSurface = Surfaces->Item(RenderSurfaceIndex);
    ImageChaos = Surfaces->LoadFromArchive("chaos.image", *Archive);
    check(ImageChaos, "chaos.image");
    ImageHell = Surfaces->LoadFromArchive("hell.image", *Archive);
    check(ImageHell, "hell.image");
    const struct {
        const char* Key;
        int32_t& Slot;
    } meshes[] = {{"sphere50.mesh", MeshSphere50},
                  {"lightknot100.mesh", MeshLightKnot100},
                  {"mediumknot100.mesh", MeshMediumKnot100},
                  {"chamfer1.mesh", MeshChamfer1},
                  {"box1.mesh", MeshBox1},
                  {"wormhole.mesh", MeshWormhole}};
    for (const auto& mesh : meshes) {
        mesh.Slot = LoadMesh(mesh.Key);
        check(mesh.Slot, mesh.Key);
    }
    if (!failed.empty()) {
        ShowError("Failed to load content: record '" + failed + "' is damaged or missing.");
        return false;
    }
    return InitMusic() && PlayMusic();
}

bool TDemoMain::InitMusic()
{
    // The audio layer is linked in: these two hold unless the program was built wrongly.
    if (!LoadBass("bass.dll")) {
        ShowError("Failed to start the audio player.");
        return false;
    }
    if (BASS_GetVersion() != BassInterfaceVersion) {
        ShowError("The audio player does not offer the interface version 2.3.");
        return false;
    }
    // A show without sound beats no show: without a sound device it plays on the silent output.
    if (!BASS_Init(AudioDevice, 44100, 0, nullptr, nullptr)) {
        if (AudioDevice != -1 || !BASS_Init(BassSilentDevice, 44100, 0, nullptr, nullptr)) {
            ShowError("Failed to open a sound output, not even a silent one.");
            return false;
        }
        PlaysSilently = true;
    }
    if (StartPosition > 0)
        BASS_Pause();
    return true;
}

// The module's own jump commands decide whether the show loops: no loop is asked for.
bool TDemoMain::PlayMusic()
{
    TMemoryStream stream;
    if (!Archive->ReadStream("tune.it", stream, MaxModuleBytes)) {
        UnloadBass();
        ShowError("Failed loading music file.");
        return false;
    }
    MusicHandle =
        BASS_MusicLoad(-1, stream.Memory(), 0, static_cast<DWORD>(stream.Size()), BASS_MUSIC_RAMPS, 0);
    stream.Clear();
    if (MusicHandle == 0) {
        UnloadBass();
        ShowError("Failed loading music module.");
        return false;
    }
    // The position is the new music's, 0 until its first row: a show run before it in this
    // process (tools, tests) left its own.
    MusicPosition.store(0.0f, std::memory_order_relaxed);
    if (!BASS_ChannelPlay(MusicHandle, -1)) {
        UnloadBass();
        ShowError("Failed playing music module.");
        return false;
    }
    BASS_ChannelSetSync(MusicHandle, BASS_SYNC_MUSICPOS, ~QWORD{0}, MusicSync, nullptr);
    return true;
}

bool TDemoMain::LoadAsciiTable()
{
    // One table in memory: the one made for the way this terminal draws the shades. The
    // record is taken as it inflates, so its 10 MiB never sit in memory beside the table.
    TAsciiTableLoader loader;
    const auto take = [&loader](std::span<const uint8_t> piece) { loader.Add(piece); };
    return Archive->ReadRecordPieces(Shades == TShadeModel::Blend ? "asciiblend.data" : "asciilookup.data",
                                     AsciiTableBytes, take) &&
           loader.CommitTo(AsciiTable);
}

int32_t TDemoMain::LoadMesh(const std::string& key)
{
    TMemoryStream stream;
    if (!Archive->ReadStream(key, stream, MaxMeshRecordBytes))
        return -1;
    TFluxMesh mesh;
    stream.Seek(0);
    if (!mesh.LoadFromStream(stream))
        return -1;
    const int32_t index = Meshes->AddNew();
    Meshes->Item(index)->Assign(mesh);
    return index;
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
    for (;;) {
        clock.Advance(OfflineFrameMilliseconds);
        const float before = MusicPosition.load(std::memory_order_relaxed);
        // A music that ends or goes back before the position leaves the show where it is.
        if (RenderMusic(MusicHandle, nullptr, OfflineFrameSamples) < OfflineFrameSamples)
            break;
        const float now = MusicPosition.load(std::memory_order_relaxed);
        // A termination signal ends the show at once; Escape waits for the first frame.
        if (now >= StartPosition || now < before || TerminationRequested())
            break;
        timer.Execute();
    }
    BASS_Start();
    // The show's own timer measures from here: the skipped frames took none of its time.
    Timer->RetrieveLatency();
}

bool TDemoMain::MusicPassedItsEnd()
{
    const float now = MusicPosition.load(std::memory_order_relaxed);
    const bool passed = now < FLastPosition || BASS_ChannelIsActive(MusicHandle) != BASS_ACTIVE_PLAYING;
    FLastPosition = now;
    return passed;
}

void TDemoMain::ShowPicture()
{
    const TCellGrid& grid = Console->Grid();
    if (Console->Look() == TLook::Blocks) {
        FResampler.Resample(*RenderSurface, Console->Blocks, 0, 0, grid.Columns, 2 * grid.Rows);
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
    TextOutput = host.TextOut;
    TextInput = host.TextIn;
    const TShowOptions& options = host.Options;
    TClock& clock = host.Clock != nullptr ? *host.Clock : SystemClock();
    const int32_t audioDevice = options.Mute && host.AudioDevice == -1 ? BassSilentDevice : host.AudioDevice;
    TProcessObjects objects(std::move(host.Terminal), clock, audioDevice);

    Console->Configure(host.Options);
    DemoMain->Shades = host.Options.Shades == TShadeModel::Auto ? DetectShadeModel(ProcessTerminalIdentity())
                                                                : host.Options.Shades;
    // 0 draws as fast as the machine goes, which the timer's own cap of 4000 never holds back.
    DemoMain->Timer->SetMaxFPS(host.Options.MaxFps > 0 ? host.Options.MaxFps : 4000);
    Random.seed(options.Seed ? *options.Seed
                             : static_cast<std::mt19937::result_type>(clock.Counter() ^ clock.TickCount()));
    WriteLine("Loading content, please wait...");
    if (!Console->Acquire()) {
        std::fputs("tarvo-demo: no terminal to draw on (standard output is not a terminal and /dev/tty "
                   "cannot be opened)\n",
                   host.ErrorOut);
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
        if (options.Once && DemoMain->MusicPassedItsEnd())
            break;
        DemoMain->Timer->Execute();
        if (ShowEndRequested())
            break;
        ServeJobControl();
    }

    // The blank picture is the show's last, on its own screen; the credits go to the user's.
    Console->Clear();
    Console->Flush();
    // A terminal that did not take the restore is not reading: the credits would wait on it.
    if (Console->Release() || !IsTerminal(TextOutput)) {
        WriteCredits();
        if (DemoMain->PlaysSilently)
            WriteLine("tarvo-demo: no sound device could be opened, so the show played without sound.");
    }
    return 0;
}
