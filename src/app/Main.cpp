#include "app/Main.h"

#include <charconv>

#include "app/Consoles.h"
#include "app/Globals.h"
#include "content/MemoryStreams.h"
#include "content/TalvexAuth.h"
#include "content/TalvexDb.h"
#include "platform/Clocks.h"
#include "platform/Signals.h"
#include "platform/TerminalDevices.h"
#include "scene/FluxMeshes.h"
#include "scene/FluxMeshes4.h"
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

// The process-wide objects, created in their fixed order with the references of app/Globals.h
// pointed at them, and destroyed in the reverse order with the references cleared.
class TProcessObjects {
public:
    TProcessObjects(std::unique_ptr<TTerminalDevice> terminal, TClock& clock)
    {
        FConsole = terminal ? std::make_unique<TConsole>(std::move(terminal)) : std::make_unique<TConsole>();
        Console = FConsole.get();
        FAuthProvider = std::make_unique<TTalvexAuth>();
        AuthProvider = FAuthProvider.get();
        FAsciiDevice = std::make_unique<TAsciiDevice>();
        AsciiDevice = FAsciiDevice.get();
        FSurfaces = std::make_unique<TSystemSurfaces>();
        Surfaces = FSurfaces.get();
        // Fonts, Meshes and SharedMatrix (identity), then NewtonObjects: not wired in yet.
        FPhysicsSurface = std::make_unique<TSystemSurface>();
        FPhysicsSurface->SetSize(160, 100);
        PhysicsSurface = FPhysicsSurface.get();
        // PhysicsScene (AspectFactor 0.875) and PhysicsCamera (identity): not wired in yet.
        FScriptRoot = std::make_unique<TScriptObject>(nullptr);
        ScriptRoot = FScriptRoot.get();
        FDemoMain = std::make_unique<TDemoMain>(clock);
        DemoMain = FDemoMain.get();
    }

    ~TProcessObjects()
    {
        DemoMain = nullptr;
        FDemoMain.reset();
        ScriptRoot = nullptr;
        FScriptRoot.reset();
        PhysicsSurface = nullptr;
        FPhysicsSurface.reset();
        Surfaces = nullptr;
        FSurfaces.reset();
        AsciiDevice = nullptr;
        FAsciiDevice.reset();
        AuthProvider = nullptr;
        FAuthProvider.reset();
        Console = nullptr;
        FConsole.reset();
        RenderSurfaceIndex = -1;
        RenderSurface = nullptr;
        ConverterSurface = nullptr;
    }

    TProcessObjects(const TProcessObjects&) = delete;
    TProcessObjects& operator=(const TProcessObjects&) = delete;

private:
    std::unique_ptr<TConsole> FConsole;
    std::unique_ptr<TTalvexAuth> FAuthProvider;
    std::unique_ptr<TAsciiDevice> FAsciiDevice;
    std::unique_ptr<TSystemSurfaces> FSurfaces;
    std::unique_ptr<TSystemSurface> FPhysicsSurface;
    std::unique_ptr<TScriptObject> FScriptRoot;
    std::unique_ptr<TDemoMain> FDemoMain;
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

bool KeyPressed(int32_t key)
{
    return key == VK_ESCAPE && Console != nullptr && Console->EscapePressed();
}

bool ShowEndRequested()
{
    // Escape first: reading the keys every pass keeps the "since the previous call" meaning.
    const bool escape = KeyPressed(VK_ESCAPE);
    return escape || TerminationRequested() || (Console != nullptr && Console->Gone());
}

TDemoMain::TDemoMain(TClock& clock)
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
    // CreatePhysicsWorld with the size (200, 200, 200), as physics is wired in.
    CreateFloor();
    FFrameTitle.reserve(sizeof FrameTitlePrefix + 16);
}

TDemoMain::~TDemoMain()
{
    // NewtonObjects->FreeAll(), then DestroyPhysicsWorld(), as physics is wired in.
}

bool TDemoMain::LoadContent()
{
    if (!LoadAsciiTable()) {
        ShowError("Failed to load ASCII conversion tables.");
        return false;
    }
    RenderSurfaceIndex = Surfaces->AddNew(160, 100);
    // The four fonts, Tahoma, Diskus, Benguiat, Smaller: each image record loaded into Surfaces,
    // then its slot := Fonts->LoadFont("/tarvo | <name>.xml", "<name>.image"), as the fonts
    // are wired in.
    RenderSurface = Surfaces->Item(RenderSurfaceIndex);
    ImageChaos = Surfaces->LoadFromArchive("chaos.image", *Archive);
    ImageHell = Surfaces->LoadFromArchive("hell.image", *Archive);
    // The six mesh slots := LoadMesh of "sphere50.mesh", "lightknot100.mesh",
    // "mediumknot100.mesh", "chamfer1.mesh", "box1.mesh", "wormhole.mesh", as Meshes is wired in.
    const int32_t slots[] = {FontTahoma, FontDiskus, FontBenguiat, FontSmaller, ImageChaos, ImageHell,
                             MeshSphere50, MeshLightKnot100, MeshMediumKnot100, MeshChamfer1, MeshBox1,
                             MeshWormhole};
    for (const int32_t slot : slots) {
        if (slot < 0)
            return false;
    }
    // return InitMusic() && PlayMusic(), as the music is wired in.
    return false;
}

bool TDemoMain::LoadAsciiTable()
{
    TMemoryStream stream;
    if (!Archive->ReadStream("asciilookup.data", stream))
        return false;
    stream.Seek(0);
    return ReadAsciiTable(stream);
}

int32_t TDemoMain::LoadMesh(const std::string& key)
{
    TMemoryStream stream;
    if (!Archive->ReadStream(key, stream))
        return -1;
    TFluxMesh mesh;
    stream.Seek(0);
    if (!mesh.LoadFromStream(stream))
        return -1;
    const int32_t index = Meshes->AddNew();
    Meshes->Item(index)->Assign(mesh);
    return index;
}

void TDemoMain::RegisterParts()
{
    // Under ScriptRoot, each followed by its SetOrder, as the parts are wired in: TCyborgScript 0,
    // TTowerScript 1, TOneWallChoke 2, TThreeWallChoke 3, TMainstreamScript 5, TCyborgScript2 6,
    // TElasticScript 7, TTitlesScript 8.
}

void TDemoMain::CreateFloor()
{
    // A TDemoBox of size (400, 1, 400) in NewtonObjects at (0, -1, 0) with Color 0, so that it
    // is never drawn, as physics is wired in.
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
    // StepPhysics(static_cast<float>(sender.Latency)), as physics is wired in.
    sender.Process(1.0);

    FFrameTitle.assign(FrameTitlePrefix);
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, sender.FrameRate);
    FFrameTitle.append(digits, end);
    Console->SetTitle(FFrameTitle);
}

void TDemoMain::DoTick(TEmuTimer& sender)
{
    static_cast<void>(sender);
    ScriptRoot->UpdateTree();
    // NewtonObjects->UpdateAll(), as physics is wired in.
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
    // PhysicsScene->Clear(); NewtonObjects->RenderAll(); PhysicsScene->Transform(*PhysicsCamera);
    // PhysicsScene->Render(*PhysicsSurface), as the scene and physics are wired in.
}

int RunShow(TShowHost host)
{
    InstallSignalHandlers();
    TextOutput = host.TextOut;
    TextInput = host.TextIn;
    TClock& clock = host.Clock != nullptr ? *host.Clock : SystemClock();
    TProcessObjects objects(std::move(host.Terminal), clock);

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

    do
        DemoMain->Timer->Execute();
    while (!ShowEndRequested());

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
