#include "app/Main.h"

#include <charconv>

#include "app/Consoles.h"
#include "app/Globals.h"
#include "audio/Dynamic_Bass.h"
#include "content/EmuFonts.h"
#include "content/MemoryStreams.h"
#include "content/TalvexAuth.h"
#include "content/TalvexDb.h"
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
    WriteLine(message.c_str());
    WriteLine("Press return key to exit.");
    if (Console != nullptr)
        Console->ReleaseKeyboard();
    // A termination signal during loading has already asked the show to end.
    if (TerminationRequested())
        return;
    int c = 0;
    do
        c = std::fgetc(TextInput);
    while (c != EOF && c != '\n');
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
    Timer->SetSpeed(60.0);
    Timer->SetMaxFPS(4000);
    Timer->Enabled = true;
    Timer->OnTimer = [this](TEmuTimer& sender) { DoFrame(sender); };
    Timer->OnProcess = [this](TEmuTimer& sender) { DoTick(sender); };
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
}

bool TDemoMain::LoadContent()
{
    if (!LoadAsciiTable()) {
        ShowError("Failed to load ASCII conversion tables.");
        return false;
    }
    RenderSurfaceIndex = Surfaces->AddNew(RenderWidth, RenderHeight);
    // Each font finds its image among the surfaces by name, so the image goes first.
    const struct {
        const char* Image;
        const char* Descriptor;
        int32_t& Slot;
    } fonts[] = {{"tahoma.image", "/tarvo | tahoma.xml", FontTahoma},
                 {"diskus.image", "/tarvo | diskus.xml", FontDiskus},
                 {"benguiat.image", "/tarvo | benguiat.xml", FontBenguiat},
                 {"smaller.image", "/tarvo | smaller.xml", FontSmaller}};
    for (const auto& font : fonts) {
        Surfaces->LoadFromArchive(font.Image, *Archive);
        font.Slot = Fonts->LoadFont(font.Descriptor, font.Image);
    }
    RenderSurface = Surfaces->Item(RenderSurfaceIndex);
    ImageChaos = Surfaces->LoadFromArchive("chaos.image", *Archive);
    ImageHell = Surfaces->LoadFromArchive("hell.image", *Archive);
    MeshSphere50 = LoadMesh("sphere50.mesh");
    MeshLightKnot100 = LoadMesh("lightknot100.mesh");
    MeshMediumKnot100 = LoadMesh("mediumknot100.mesh");
    MeshChamfer1 = LoadMesh("chamfer1.mesh");
    MeshBox1 = LoadMesh("box1.mesh");
    MeshWormhole = LoadMesh("wormhole.mesh");
    // Every item is attempted before any failure counts; a missing one ends the show silently.
    const int32_t slots[] = {FontTahoma,        FontDiskus,   FontBenguiat, FontSmaller,
                             ImageChaos,        ImageHell,    MeshSphere50, MeshLightKnot100,
                             MeshMediumKnot100, MeshChamfer1, MeshBox1,     MeshWormhole};
    for (const int32_t slot : slots) {
        if (slot < 0)
            return false;
    }
    return InitMusic() && PlayMusic();
}

bool TDemoMain::InitMusic()
{
    if (!LoadBass("bass.dll")) {
        ShowError("Could not load BASS.DLL properly. Make sure it is located in the same directory.");
        return false;
    }
    if (BASS_GetVersion() != BassInterfaceVersion) {
        ShowError("This program requires BASS.DLL version 2.3");
        return false;
    }
    if (!BASS_Init(AudioDevice, 44100, 0, nullptr, nullptr)) {
        ShowError("Failed to initialize audio settings in BASS.DLL. Try running this application again.");
        return false;
    }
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
        ShowError("Failed loading BASS music module.");
        return false;
    }
    if (!BASS_ChannelPlay(MusicHandle, -1)) {
        UnloadBass();
        ShowError("Failed playing BASS music module.");
        return false;
    }
    BASS_ChannelSetSync(MusicHandle, BASS_SYNC_MUSICPOS, ~QWORD{0}, MusicSync, nullptr);
    return true;
}

bool TDemoMain::LoadAsciiTable()
{
    TMemoryStream stream;
    if (!Archive->ReadStream("asciilookup.data", stream, AsciiTableBytes))
        return false;
    stream.Seek(0);
    return ReadAsciiTable(stream);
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
    Console->Clear();
    Surfaces->Item(RenderSurfaceIndex)->Clear(0xFF000000);
    PrepareParts();
    RenderPhysics();
    ScriptRoot->RenderTree();
    // The converter surface's one-pixel frame is never written: it stays black.
    ConverterSurface->StretchBilinear(*RenderSurface, 1, 1, 80, 50, 0, 0, 160, 100);
    AsciiDevice->Convert(Console->Cells);
    Console->Flush();
    // The picture always shows the state before this frame's physics step and ticks.
    StepPhysics(static_cast<float>(sender.Latency));
    sender.Process(1.0);

    FFrameTitle.assign(FrameTitlePrefix);
    char digits[16];
    FFrameTitle.append(digits, std::to_chars(digits, digits + sizeof digits, sender.FrameRate).ptr);
    Console->SetTitle(FFrameTitle);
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
    TClock& clock = host.Clock != nullptr ? *host.Clock : SystemClock();
    TProcessObjects objects(std::move(host.Terminal), clock, host.AudioDevice);

    Random.seed(static_cast<std::mt19937::result_type>(clock.Counter() ^ clock.TickCount()));
    WriteLine("Loading content, please wait...");
    if (!Console->Acquire()) {
        WriteLine("Failed acquiring Win32 console.");
        return 0;
    }
    Console->SetTitle(TitleText);
    ConverterSurface = AsciiDevice->Surface.get();
    if (!DemoMain->LoadContent())
        return 0;
    DemoMain->RegisterParts();

    // Escape is tested once per pass, after the frame.
    while (!host.BeforeFrame || host.BeforeFrame()) {
        DemoMain->Timer->Execute();
        if (ShowEndRequested())
            break;
    }

    Console->Clear();
    Console->Flush();
    WriteLine("Tarvo! - Olvan 11 Entry, December 2008");
    WriteLine("");
    WriteLine(" Code by Ambrel Sotivar");
    WriteLine("Music by Tesko Varnell");
    WriteLine("");
    WriteLine("");
    return 0;
}
