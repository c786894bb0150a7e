/*
 * Drives a tree of script objects through its update and render passes and compares a shared text
 * log with the expected sequence. Each node appends u, r or ~ plus its name, so a single string
 * pins down both the call order and the moment a node is freed. Killing only marks a node; its
 * owner's next update pass frees it. A closing test checks the easing curves at their ends,
 * middles and beyond 1.
 */
#include "math/Easing.h"
#include "scripts/DemoScripts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A node that records its updates and renders into a shared log.
struct TLoggingNode : TScriptObject {
    TLoggingNode(TScriptObject* owner, std::string name, std::string& log, bool killSelf = false)
        : TScriptObject(owner), Name(std::move(name)), Log(log), KillSelf(killSelf)
    {
    }
    // Writes to the log during destruction, so the string must outlive the tree. The tests declare
    // log before root because locals are destroyed in reverse order.
    ~TLoggingNode() override { Log += "~" + Name + " "; }
    void Update() override
    {
        Log += "u" + Name + " ";
        if (KillSelf)
            Kill();
    }
    void Render() override { Log += "r" + Name + " "; }
    std::string Name;
    std::string& Log;
    bool KillSelf;
};

// The owner frees the node, so the returned pointer dangles once an update has removed a killed
// node or RemoveAll has run.
TLoggingNode* Add(TScriptObject* owner, const char* name, std::string& log, bool killSelf = false)
{
    return NewScript<TLoggingNode>(owner, name, log, killSelf);
}

TEST(ScriptTree, ChildrenAreUpdatedInReverseCreationOrderAndNumbered)
{
    std::string log;
    TScriptObject root(nullptr);
    auto* a = Add(&root, "A", log);
    auto* b = Add(&root, "B", log);
    auto* c = Add(&root, "C", log);
    EXPECT_EQ(root.Id(), -1);
    EXPECT_EQ(a->Id(), 0);
    EXPECT_EQ(b->Id(), 1);
    EXPECT_EQ(c->Id(), 2);
    root.UpdateTree();
    EXPECT_EQ(log, "uC uB uA ");
}

TEST(ScriptTree, ChildKilledInItsOwnUpdateStillUpdatesItsChildrenThenIsFreed)
{
    std::string log;
    TScriptObject root(nullptr);
    auto* parent = Add(&root, "P", log, /*killSelf=*/true);
    Add(parent, "K", log);
    Add(&root, "Q", log);
    root.UpdateTree();
    // Q is newest and goes first. P dies in its own update, yet K still gets its turn; P's
    // destructor body then logs before K is freed.
    EXPECT_EQ(log, "uQ uP uK ~P ~K ");
    log.clear();
    root.RenderTree();
    EXPECT_EQ(log, "rQ ");
    root.UpdateTree();
    EXPECT_EQ(log, "rQ uQ ");
}

TEST(ScriptTree, DeadChildIsSkippedAndFreedBeforeTheNextRender)
{
    std::string log;
    TScriptObject root(nullptr);
    auto* a = Add(&root, "A", log);
    Add(&root, "B", log);
    root.RenderTree();
    a->Kill();
    root.RenderTree();  // still drawn until the owner's next update frees it
    root.UpdateTree();
    root.RenderTree();
    EXPECT_EQ(log, "rB rA rB rA uB ~A rB ");
}

TEST(ScriptTree, EqualOrdersSettleAsTheFirstElementPivotQuicksortLeavesThem)
{
    // Created T, S, R, Q, P, so the child list (prepended) reads P Q R S T.
    std::string log;
    TScriptObject root(nullptr);
    // Only the first element spells out std::pair; the braced ones after it convert to the type
    // deduced from it.
    for (auto [name, order] : {std::pair{"T", 1}, {"S", 0}, {"R", 1}, {"Q", 0}, {"P", 1}})
        Add(&root, name, log)->SetOrder(order);
    root.RenderTree();
    // A stable sort would give Q S P R T.
    EXPECT_EQ(log, "rS rQ rP rR rT ");
}

TEST(ScriptTree, DrawOrderIsCachedAndFollowsOrderChanges)
{
    std::string log;
    TScriptObject root(nullptr);
    auto* a = Add(&root, "A", log);
    auto* b = Add(&root, "B", log);
    a->SetOrder(2);
    b->SetOrder(1);
    root.RenderTree();
    EXPECT_FALSE(root.OrderDirty());
    b->SetOrder(1);  // same value: still marks the owner dirty
    EXPECT_TRUE(root.OrderDirty());
    // Moves B from below A's order of 2 to above it, so the second render flips from B A to A B:
    // lower orders draw first.
    b->SetOrder(3);
    root.RenderTree();
    EXPECT_EQ(log, "rB rA rA rB ");
}

TEST(ScriptTree, SetOrderOnARootChangesOnlyItsOrder)
{
    TScriptObject root(nullptr);
    // With no owner there is no draw list to invalidate, and the root's own flag concerns only its
    // children.
    root.SetOrder(5);
    EXPECT_EQ(root.Order(), 5);
    EXPECT_FALSE(root.OrderDirty());
}

TEST(ScriptTree, DestroyingAChildDirectlyUnlinksItAndMarksTheOwnerDirty)
{
    std::string log;
    TScriptObject root(nullptr);
    auto* a = Add(&root, "A", log);
    auto* b = Add(&root, "B", log);
    auto* c = Add(&root, "C", log);
    root.RenderTree();
    // The list reads C B A, so this removes the middle node and C and A must be joined.
    delete b;
    EXPECT_TRUE(root.OrderDirty());
    EXPECT_EQ(root.FirstChild(), c);
    EXPECT_EQ(c->NextSibling(), a);
    EXPECT_EQ(a->PrevSibling(), c);
    EXPECT_EQ(root.LastChild(), a);
    delete a;
    delete c;
    EXPECT_EQ(root.FirstChild(), nullptr);
    EXPECT_EQ(root.LastChild(), nullptr);
}

TEST(ScriptTree, RemoveAllFreesTheWholeSubtree)
{
    std::string log;
    TScriptObject root(nullptr);
    auto* a = Add(&root, "A", log);
    Add(a, "A1", log);
    Add(&root, "B", log);
    root.RemoveAll();
    EXPECT_EQ(log, "~B ~A ~A1 ");
    EXPECT_EQ(root.FirstChild(), nullptr);
    EXPECT_EQ(root.DrawCount(), 0);
    Add(&root, "C", log);
    // A and B took 0 and 1. A1 was numbered by A, so it uses up none of root's ids.
    EXPECT_EQ(root.FirstChild()->Id(), 2);  // ids are never reused
}

TEST(ScriptTree, DrawListGrowsInStepsOfSixteenAndNeverShrinks)
{
    std::string log;
    TScriptObject root(nullptr);
    root.RenderTree();
    EXPECT_EQ(root.DrawCount(), 0);
    EXPECT_EQ(root.DrawCapacity(), 0u);
    for (int i = 0; i < 17; ++i)
        Add(&root, "n", log);
    root.RenderTree();
    EXPECT_EQ(root.DrawCount(), 17);
    EXPECT_EQ(root.DrawCapacity(), 32u);
    // The first child is the newest one. It leaves the draw list only after the update frees it
    // and the next render rebuilds the list.
    root.FirstChild()->Kill();
    root.UpdateTree();
    root.RenderTree();
    EXPECT_EQ(root.DrawCount(), 16);
    EXPECT_EQ(root.DrawCapacity(), 32u);
}

TEST(Easing, EndPointsAndMidPoints)
{
    EXPECT_FLOAT_EQ(SineIn(0), 0);
    EXPECT_FLOAT_EQ(SineIn(1), 1);
    EXPECT_FLOAT_EQ(SineOut(0), 0);
    EXPECT_FLOAT_EQ(SineOut(1), 1);
    EXPECT_FLOAT_EQ(SineInOut(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(SineInOut(1), 1);
    EXPECT_FLOAT_EQ(SinePulse(0.5f), 1);
    // Float rounding of pi leaves a tiny residue here, and a comparison relative to zero would
    // reject it, hence the absolute tolerance.
    EXPECT_NEAR(SinePulse(1), 0, 1e-7);
    EXPECT_FLOAT_EQ(SineIn(2), 2);  // not clamped
    EXPECT_NEAR(SineOut(2), 0, 1e-7);
}

}  // namespace
