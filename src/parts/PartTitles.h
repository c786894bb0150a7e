// TTitlesScript: the part that writes all text over the show — the group name with "presents",
// the production name, a three-word slogan, the credits and two sentences scrolling past —
// each block once per pass through the music, in the first tick whose music position lies in
// the block's window. Active from 0.0 to 8.5, drawn over every other part.
//
// The title scripts live under a private root, not under ScriptRoot, so they move on only
// while this part is active.
#pragma once

#include <cstdint>
#include <memory>

#include "scripts/DemoParts.h"

class TTitlesScript : public TDemoScript {
public:
    explicit TTitlesScript(TScriptObject* owner);
    ~TTitlesScript() override;

    void Render() override;
    void Reset() override;
    void Process() override;

    std::unique_ptr<TScriptObject> Container;  // root of the title and letter scripts
    bool IntroDone = false;
    bool NameDone = false;
    bool SloganDone = false;
    bool CreditsDone = false;
    bool ScrollerOn = false;
    int32_t ScrollerTicks = 0;  // since the current sentence started
    int32_t ScrollerKind = 0;   // 0: the wall sentence; 1: the loop sentence
};
