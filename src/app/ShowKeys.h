// The keys of the running show: q, Q or Escape end it; Space pauses and resumes (music and
// picture held, the title says so); Left and Right jump to the previous and next scene and Home
// to the start, the show playing its way there unseen; m mutes and unmutes; + and - change the
// volume; l cycles the looks; ? shows a line of the keys over the picture for a few seconds.
#pragma once

#include <cstdint>

#include "app/ShowSettings.h"

// The line ? shows, and how long.
constexpr char KeyHelpLine[] = "q quit  space pause  <- -> scene  home start  m mute  + - volume  l look";
constexpr int64_t KeyHelpNs = 4'000'000'000;
// How far + and - move the volume, in percent.
constexpr int32_t VolumeStep = 10;

// The looks l goes through, coarsest to finest.
constexpr TLook CycledLooks[] = {TLook::Table, TLook::Blocks, TLook::Quadrants, TLook::Sextants,
                                 TLook::Octants};
// The look after this one in CycledLooks, going no finer than finest, the finest look the
// terminal draws well (or the one the user asked for, if finer); the first after that.
TLook NextLook(TLook look, TLook finest);

// What the keys changed, as the show keeps it.
struct TShowControls {
    int32_t Volume = MaxVolume;  // percent
    bool Muted = false;
    bool Paused = false;
    TLook FinestLook = TLook::Blocks;  // how far l goes
};

// The sound output's volume for the controls.
void ApplyVolume(const TShowControls& controls);

// Acts on every key read since the previous call; true when one of them ends the show.
bool ServeKeys();
