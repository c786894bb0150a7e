// TScriptObject: a node of the tree of everything the show animates. A node owns its
// children, gets one Update per fixed tick and one Render per displayed frame, and asks to be
// removed by Kill; its owner frees it during the owner's next UpdateTree.
//
// Children always live on the heap and are created through NewScript, which runs the most
// derived AfterConstruction once the object is complete (C++ cannot reach an override from a
// base constructor). The owner deletes them; that is the one place nodes are freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class TScriptObject {
public:
    explicit TScriptObject(TScriptObject* owner);
    virtual ~TScriptObject();
    TScriptObject(const TScriptObject&) = delete;
    TScriptObject& operator=(const TScriptObject&) = delete;

    // The node's own per-tick work and per-frame drawing.
    virtual void Update() {}
    virtual void Render() {}
    // Runs once, right after the most derived constructor has finished.
    virtual void AfterConstruction() {}

    // This node's Update, then the subtree's live children; dead children are freed at the end.
    void UpdateTree();
    // This node's Render, then its children in ascending Order (highest Order ends on top).
    void RenderTree();

    // Every call marks the owner's drawing order dirty, even when the value is unchanged.
    void SetOrder(int32_t value);
    void Kill() { FDead = true; }
    void RemoveAll();

    int32_t Id() const { return FId; }
    int32_t Order() const { return FOrder; }
    bool Dead() const { return FDead; }
    TScriptObject* Owner() const { return FOwner; }
    TScriptObject* FirstChild() const { return FFirstChild; }
    TScriptObject* LastChild() const { return FLastChild; }
    TScriptObject* NextSibling() const { return FNextSibling; }
    TScriptObject* PrevSibling() const { return FPrevSibling; }
    bool OrderDirty() const { return FOrderDirty; }
    int32_t DrawCount() const { return FDrawCount; }
    TScriptObject* DrawItem(int32_t index) const { return FDrawList[static_cast<size_t>(index)]; }
    size_t DrawCapacity() const { return FDrawList.size(); }

private:
    void AttachChild(TScriptObject* child);
    void DetachChild(TScriptObject* child);
    void RebuildDrawList();
    void SortDrawList(int32_t lo, int32_t hi);

    int32_t FId = -1;
    TScriptObject* FNextSibling = nullptr;
    TScriptObject* FPrevSibling = nullptr;
    TScriptObject* FOwner = nullptr;
    bool FFreedByOwner = false;
    int32_t FNextChildId = 0;
    bool FDead = false;
    TScriptObject* FFirstChild = nullptr;
    TScriptObject* FLastChild = nullptr;
    std::vector<TScriptObject*> FDrawList;  // capacity grows in steps of 16, never shrinks
    int32_t FDrawCount = 0;
    bool FOrderDirty = false;
    int32_t FOrder = 0;
};

// Creates a node owned by `owner` (which frees it) and runs its AfterConstruction.
template <typename T, typename... Args>
T* NewScript(TScriptObject* owner, Args&&... args)
{
    T* node = new T(owner, std::forward<Args>(args)...);
    node->AfterConstruction();
    return node;
}
