/*
 * Checks how TTalvexAuth asks its handlers for authorization and later for withdrawal. Each test
 * registers handlers made by TAuthLog, calls Authorize and Unauthorize, and compares the logged
 * calls with the provider's state. The log is cleared between steps so that each comparison sees
 * one step's calls.
 */
#include "content/TalvexAuth.h"
#include "content/TalvexDb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Handlers that log their calls as "name:operation" and accept when told to.
struct TAuthLog {
    std::string Calls;
    TAuthHandler Handler(const std::string& name, bool accepts)
    {
        // The handler keeps a pointer to this log, so the log must outlive its use. A handler
        // accepts by setting Authorized on the provider, not by a return value.
        return [this, name, accepts](void* sender, TTalvexAuth& provider, TTXDb* archive, int32_t operation) {
            Calls += name + ":" + std::to_string(operation) + (archive ? "" : "(no archive)") +
                     (sender ? "(sender)" : "") + " ";
            if (operation == aoAuthorize && accepts)
                provider.Authorized = true;
        };
    }
};

TEST(Auth, FirstAcceptingHandlerWinsAndIsTheOneAskedToWithdraw)
{
    TTalvexAuth auth;
    TAuthLog log;
    TTXDb archive;
    int sender = 0;
    auth.RegisterHandler(log.Handler("a", false));
    auth.RegisterHandler(log.Handler("b", true));
    auth.RegisterHandler(log.Handler("c", true));

    auth.Authorize(&sender, &archive);
    // "c" would accept too, but is not asked once "b" has set Authorized. The 0 is the authorize
    // operation and the 1 below is the withdrawal.
    EXPECT_EQ(log.Calls, "a:0(sender) b:0(sender) ");
    EXPECT_TRUE(auth.Authorized);
    EXPECT_EQ(auth.AuthIndex, 1);
    EXPECT_EQ(auth.Archive, &archive);

    log.Calls.clear();
    auth.Unauthorize();
    EXPECT_EQ(log.Calls, "b:1(sender) ");
    EXPECT_FALSE(auth.Authorized);
    EXPECT_EQ(auth.AuthIndex, -1);
    EXPECT_EQ(auth.Archive, nullptr);
    EXPECT_EQ(auth.Sender, &sender);  // the sender is kept

    log.Calls.clear();
    auth.Unauthorize();  // nothing authorized: no handler is called
    EXPECT_EQ(log.Calls, "");
}

TEST(Auth, WithoutAnAcceptingHandlerArchiveAndSenderAreCleared)
{
    TTalvexAuth auth;
    TAuthLog log;
    TTXDb archive;
    int sender = 0;
    auth.RegisterHandler(log.Handler("a", false));
    auth.Authorize(&sender, &archive);
    EXPECT_EQ(log.Calls, "a:0(sender) ");
    EXPECT_FALSE(auth.Authorized);
    EXPECT_EQ(auth.AuthIndex, -1);
    EXPECT_EQ(auth.Archive, nullptr);
    EXPECT_EQ(auth.Sender, nullptr);
}

TEST(Auth, UnregisteringKeepsTheAuthorizingIndexRight)
{
    TTalvexAuth auth;
    TAuthLog log;
    TTXDb archive;
    const int32_t a = auth.RegisterHandler(log.Handler("a", false));
    const int32_t b = auth.RegisterHandler(log.Handler("b", true));
    auth.Authorize(nullptr, &archive);
    auth.UnregisterHandler(a);
    // Removing "a" moves "b" from index 1 to 0, and AuthIndex must follow, or the withdrawal would
    // go to the wrong handler.
    EXPECT_EQ(auth.AuthIndex, 0);
    log.Calls.clear();
    auth.Unauthorize();
    EXPECT_EQ(log.Calls, "b:1 ");

    auth.Authorize(nullptr, &archive);
    // "b" has moved, yet its registration number still finds it, so the number is not a position
    // in the list.
    auth.UnregisterHandler(b);  // the authorizing one goes: it is not asked to withdraw
    auth.UnregisterHandler(12345);
    log.Calls.clear();
    auth.Unauthorize();
    EXPECT_EQ(log.Calls, "");
    EXPECT_FALSE(auth.Authorized);
}

}  // namespace
