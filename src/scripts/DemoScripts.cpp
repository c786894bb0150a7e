#include "scripts/DemoScripts.h"

#include <cmath>

TScriptObject::TScriptObject(TScriptObject* owner) : FOwner(owner)
{
    if (!owner)
        return;
    if (owner->FNextChildId == -1)
        owner->FNextChildId = 0;
    FId = owner->FNextChildId++;
    owner->AttachChild(this);
}

TScriptObject::~TScriptObject()
{
    RemoveAll();
    // A child deleted by RemoveAll skips the unlinking, since RemoveAll walks that list and clears
    // both ends itself.
    if (!FFreedByOwner && FOwner)
        FOwner->DetachChild(this);
}

void TScriptObject::AttachChild(TScriptObject* child)
{
    child->FPrevSibling = nullptr;
    child->FNextSibling = FFirstChild;
    if (FFirstChild)
        FFirstChild->FPrevSibling = child;
    else
        FLastChild = child;
    FFirstChild = child;
    FOrderDirty = true;
}

void TScriptObject::DetachChild(TScriptObject* child)
{
    (child->FPrevSibling ? child->FPrevSibling->FNextSibling : FFirstChild) = child->FNextSibling;
    (child->FNextSibling ? child->FNextSibling->FPrevSibling : FLastChild) = child->FPrevSibling;
    FOrderDirty = true;
}

void TScriptObject::RemoveAll()
{
    for (TScriptObject* child = FFirstChild; child;) {
        TScriptObject* next = child->FNextSibling;
        child->FFreedByOwner = true;
        delete child;
        child = next;
    }
    FFirstChild = nullptr;
    FLastChild = nullptr;
    FDrawCount = 0;
    FOrderDirty = false;
}

void TScriptObject::SetOrder(int32_t value)
{
    FOrder = value;
    if (FOwner)
        FOwner->FOrderDirty = true;
}

void TScriptObject::UpdateTree()
{
    // Runs before the child list is read, so children created in it are updated in the same tick.
    Update();
    // The Dead test comes before each child's traversal, so a child that kills itself in its
    // own Update still updates its children this tick.
    for (TScriptObject* child = FFirstChild; child; child = child->FNextSibling)
        if (!child->FDead)
            child->UpdateTree();
    for (TScriptObject* child = FFirstChild; child;) {
        TScriptObject* next = child->FNextSibling;
        if (child->FDead)
            delete child;  // unlinks itself and marks this node dirty
        child = next;
    }
}

void TScriptObject::RenderTree()
{
    Render();
    // Tested after Render, so an Order changed there already counts in this frame.
    if (FOrderDirty)
        RebuildDrawList();
    for (int32_t i = 0; i < FDrawCount; ++i)
        FDrawList[static_cast<size_t>(i)]->RenderTree();
}

void TScriptObject::RebuildDrawList()
{
    size_t index = 0;
    for (TScriptObject* child = FFirstChild; child; child = child->FNextSibling, ++index) {
        // Rounds up to a multiple of 16: index 16 in a full list of 16 gives 32 slots.
        if (index == FDrawList.size())
            FDrawList.resize((index + 1 + 15) / 16 * 16);
        FDrawList[index] = child;
    }
    // Slots past this count can still point to deleted nodes, so loops must stop here, not at the
    // list's size.
    FDrawCount = static_cast<int32_t>(index);
    if (FDrawCount > 1)
        SortDrawList(0, FDrawCount - 1);
    FOrderDirty = false;
}

// Quicksort with the first element as pivot. Equal Orders are settled exactly as this scheme
// settles them (siblings with equal Order are common), so it must not become a stable sort.
void TScriptObject::SortDrawList(int32_t lo, int32_t hi)
{
    if (hi <= lo)
        return;
    auto order = [this](int32_t k) { return FDrawList[static_cast<size_t>(k)]->FOrder; };
    const int32_t pivot = order(lo);
    int32_t j = lo + 1;
    int32_t i = hi;
    // With Orders 2, 3, 1 the pivot is 2: j stops at the 3, i at the 1, and they swap; i then ends
    // on the 1, which trades places with the pivot.
    while (i >= j) {
        while (j <= hi && order(j) < pivot)
            ++j;
        while (i > lo && !(order(i) < pivot))
            --i;
        if (i > j)
            std::swap(FDrawList[static_cast<size_t>(j)], FDrawList[static_cast<size_t>(i)]);
    }
    std::swap(FDrawList[static_cast<size_t>(lo)], FDrawList[static_cast<size_t>(i)]);
    SortDrawList(lo, i - 1);
    SortDrawList(i + 1, hi);
}
