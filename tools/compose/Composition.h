// "tune.it", the music of the show: nine orders of 64 rows at speed 6, tempo 125 (4 bars of
// 4/4 at 125 BPM, 7.68 s each), composed to the show's timeline. Instrument 11 is the kick
// and 12 the snare: the show's box shells pulse on them.
#pragma once

#include "compose/ItWriter.h"

TItModule ComposeTune();
