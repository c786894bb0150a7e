/*
 * Applies the pending keys in order to the demo, the sound output or the console until one ends
 * the show; volume, mute and finest look persist in DemoMain->Controls between calls.
 */
#include "app/ShowKeys.h"

#include <algorithm>
#include <iterator>

#include "app/Consoles.h"
#include "app/Main.h"
#include "audio/Dynamic_Bass.h"
#include "globals/Globals.h"
#include "platform/Clocks.h"

TLook NextLook(TLook look, TLook finest)
{
    const auto* at = std::find(std::begin(CycledLooks), std::end(CycledLooks), look);
    const auto* last = std::find(std::begin(CycledLooks), std::end(CycledLooks), finest);
    // With finest at Quadrants, Blocks gives Quadrants and Quadrants wraps to Table. A look
    // missing from the list also gives Table; a missing finest lets the cycle run to Octants,
    // where the second test keeps at[1] inside the array.
    return at >= last || at + 1 == std::end(CycledLooks) ? CycledLooks[0] : at[1];
}

void ApplyVolume(const TShowControls& controls)
{
    const auto percent = static_cast<DWORD>(controls.Muted ? 0 : controls.Volume);
    // Multiplied before dividing, since percent / MaxVolume is 0 in integers for anything under
    // 100.
    BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, percent * BassFullVolume / MaxVolume);
}

namespace {

// One key's effect; true when it ends the show.
bool Serve(const TKeyPress& key)
{
    TShowControls& controls = DemoMain->Controls;
    switch (key.Key) {
    case TKey::Escape:
        return true;
    case TKey::Left:
        DemoMain->JumpToScene(-1);
        return false;
    case TKey::Right:
        DemoMain->JumpToScene(1);
        return false;
    case TKey::Home:
        DemoMain->JumpTo(0);
        return false;
    case TKey::Character:
        break;
    default:
        return false;
    }
    switch (key.Char) {
    case 'q':
    case 'Q':
        return true;
    case ' ':
        DemoMain->SetPaused(!controls.Paused);
        break;
    case 'm':
        controls.Muted = !controls.Muted;
        ApplyVolume(controls);
        break;
    case '+':
    case '=':  // + unshifted
    case '-':
        // Either key also unmutes; from 95, + stops at 100.
        controls.Volume =
            std::clamp(controls.Volume + (key.Char == '-' ? -VolumeStep : VolumeStep), 0, MaxVolume);
        controls.Muted = false;
        ApplyVolume(controls);
        break;
    case 'l':
        Console->SetLook(NextLook(Console->Look(), controls.FinestLook));
        break;
    case '?':
        Console->ShowHelpLine(KeyHelpLine, MonotonicNow() + KeyHelpNs);
        break;
    default:
        break;
    }
    return false;
}

}  // namespace

bool ServeKeys()
{
    if (Console == nullptr || DemoMain == nullptr)
        return false;
    Console->ReadInput();
    bool end = false;
    // end is tested first, so keys after the one that ends the show are not taken.
    for (TKeyPress key; !end && Console->NextKey(key);)
        end = Serve(key);
    return end;
}
