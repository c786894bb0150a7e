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

// The looks l goes through, in order; a look the terminal supports is added to the list.
constexpr TLook CycledLooks[] = {TLook::Table, TLook::Blocks};
// The look after this one in CycledLooks (the first after the last, or after one not listed).
TLook NextLook(TLook look);

// What the keys changed, as the show keeps it.
struct TShowControls {
    int32_t Volume = MaxVolume;  // percent
    bool Muted = false;
    bool Paused = false;
};

// The sound output's volume for the controls.
void ApplyVolume(const TShowControls& controls);

// Acts on every key read since the previous call; true when one of them ends the show.
bool ServeKeys();
