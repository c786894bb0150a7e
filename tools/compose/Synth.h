// The sounds of our tune, synthesised from nothing but arithmetic: drums from swept sines,
// filtered noise and clangorous square banks; tonal sounds additively from band-limited
// harmonics, so every loop is an exact whole number of periods and joins without a click.
// Every generator is deterministic (fixed noise seeds), so the module's bytes never change.
#pragma once

#include "compose/ItWriter.h"

// Drums and effects, all at 44100 Hz and played at C-5.
TItSample SynthKick();
TItSample SynthSnare();
TItSample SynthClap();
TItSample SynthClosedHat();
TItSample SynthOpenHat();
TItSample SynthCrash();
TItSample SynthImpact();
TItSample SynthRiser();

// Tonal sounds, tuned so that every note plays at its equal-tempered pitch (A = 440 Hz).
TItSample SynthBass();   // resonant saw pluck settling into a loop, native near C2
TItSample SynthPad();    // three detuned saws and a soft octave, one seamless loop, native C3
TItSample SynthPluck();  // narrow pulse with a closing filter, one-shot, native C5
TItSample SynthLead();   // two detuned saws with a square under them, looped, native C5
TItSample SynthBell();   // two-operator FM bell, one-shot, native C6
