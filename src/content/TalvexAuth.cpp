/*
 * Offers an archive to the registered handlers in turn until one accepts, and remembers that
 * handler's index so that Unauthorize can call the same one back.
 */
#include "content/TalvexAuth.h"

#include <algorithm>

int32_t TTalvexAuth::RegisterHandler(TAuthHandler handler)
{
    // Ids only count up, so a removed id is not given out again.
    Handlers.push_back({NextId, std::move(handler)});
    return NextId++;
}

void TTalvexAuth::UnregisterHandler(int32_t id)
{
    const auto it =
        std::find_if(Handlers.begin(), Handlers.end(), [id](const THandlerEntry& e) { return e.Id == id; });
    if (it == Handlers.end())
        return;
    // Keep AuthIndex pointing at the same handler, or at none when that one goes.
    const auto index = static_cast<int32_t>(it - Handlers.begin());
    // Adjusted before the erase, from the old positions: with AuthIndex 2, removing entry 0 leaves
    // 1.
    if (index == AuthIndex)
        AuthIndex = -1;
    else if (index < AuthIndex)
        --AuthIndex;
    Handlers.erase(it);
}

void TTalvexAuth::Authorize(void* sender, TTXDb* archive)
{
    // Cleared first, or an earlier acceptance would make the first handler look like the winner.
    Authorized = false;
    Archive = archive;
    Sender = sender;
    AuthIndex = -1;
    for (size_t i = 0; i < Handlers.size(); ++i) {
        // A copy, so a handler may register or remove handlers while it runs.
        if (const TAuthHandler callback = Handlers[i].Callback)
            callback(Sender, *this, Archive, aoAuthorize);
        if (Authorized) {
            AuthIndex = static_cast<int32_t>(i);
            return;
        }
    }
    Archive = nullptr;
    Sender = nullptr;
}

void TTalvexAuth::Unauthorize()
{
    // Called before the reset, so the handler still receives the archive it authorized.
    if (Authorized && AuthIndex >= 0 && AuthIndex < static_cast<int32_t>(Handlers.size()))
        if (const TAuthHandler callback = Handlers[static_cast<size_t>(AuthIndex)].Callback)
            callback(Sender, *this, Archive, aoUnauthorize);
    Authorized = false;
    AuthIndex = -1;
    Archive = nullptr;
}
