// TTalvexAuth: the provider through which outside code may hand the archive reader a cipher
// key while a record is read. Handlers are asked in registration order; the first that sets
// Authorized wins and is the one asked to withdraw afterwards. The show registers none, and
// the process-wide AuthProvider below may be null, in which case callers skip it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "globals/Globals.h"

class TTXDb;
class TTalvexAuth;

// The operation a handler is asked to perform.
enum : int32_t {
    aoAuthorize = 0,
    aoUnauthorize = 1,
};

// Called with (sender, provider, archive, operation). To accept aoAuthorize a handler sets
// provider.Authorized, and sets archive->CipherKey if enciphered records are to be read; on
// aoUnauthorize it clears the key again.
using TAuthHandler =
    std::function<void(void* sender, TTalvexAuth& provider, TTXDb* archive, int32_t operation)>;

class TTalvexAuth {
public:
    struct THandlerEntry {
        int32_t Id;
        TAuthHandler Callback;
    };

    virtual ~TTalvexAuth() = default;

    // Appends a handler; returns the id that removes it again.
    int32_t RegisterHandler(TAuthHandler handler);
    // Removes the handler with that id (nothing when there is none). When it is the one that
    // authorized, it is not asked to withdraw: Unauthorize then only resets the state.
    void UnregisterHandler(int32_t id);

    void Authorize(void* sender, TTXDb* archive);
    void Unauthorize();

    std::vector<THandlerEntry> Handlers;
    bool Authorized = false;
    TTXDb* Archive = nullptr;
    void* Sender = nullptr;
    int32_t AuthIndex = -1;

private:
    int32_t NextId = 1;
};

// Authorises the archive with a provider (when there is one) for as long as it lives.
class TAuthorization {
public:
    TAuthorization(TTalvexAuth* provider, TTXDb* archive) : Provider(provider)
    {
        if (Provider)
            Provider->Authorize(nullptr, archive);
    }
    ~TAuthorization()
    {
        if (Provider)
            Provider->Unauthorize();
    }
    TAuthorization(const TAuthorization&) = delete;
    TAuthorization& operator=(const TAuthorization&) = delete;

private:
    TTalvexAuth* Provider;
};
