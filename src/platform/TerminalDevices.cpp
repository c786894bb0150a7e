/*
 * Plays a terminal in memory: writes collect in one string, and replies to queries found in them
 * join the queued keys that ReadInput drains. GiveBack sends the restore bytes through the same
 * Write, so they land in the output too. Once Lost is set, both write paths fail and record
 * nothing.
 */
#include "platform/TerminalDevices.h"

#include <algorithm>
#include <cstring>

void TMemoryTerminal::Resize(int32_t columns, int32_t rows)
{
    Columns = columns;
    Rows = rows;
    ResizePending = true;
}

bool TMemoryTerminal::Open()
{
    Opened = Available;
    return Available;
}

void TMemoryTerminal::Close()
{
    GiveBack();
    Opened = false;
}

bool TMemoryTerminal::GiveBack()
{
    // An empty sequence counts as written, so a Close after GiveBack sends nothing twice.
    const bool written = RestoreSequence.empty() || Write(RestoreSequence.data(), RestoreSequence.size());
    RestoreSequence.clear();
    Raw = false;
    return written;
}

bool TMemoryTerminal::WriteCells(const TCharCell* cells, int32_t columns, int32_t rows)
{
    if (Lost)
        return false;
    ShownCells.assign(cells, cells + static_cast<size_t>(columns) * static_cast<size_t>(rows));
    ShownColumns = columns;
    ++Writes;
    return true;
}

bool TMemoryTerminal::Write(const char* data, size_t size)
{
    if (Lost)
        return false;
    Output.append(data, size);
    ++Writes;
    const std::string_view written(data, size);
    for (const auto& [query, answer] : Answers) {
        // Replies queue in the order of Answers, not of the queries; one split across two writes
        // is not found.
        for (size_t at = written.find(query); at != std::string_view::npos; at = written.find(query, at + 1))
            Input += answer;
    }
    return true;
}

bool TMemoryTerminal::GetSize(int32_t& columns, int32_t& rows)
{
    columns = Columns;
    rows = Rows;
    return true;
}

bool TMemoryTerminal::TakeResize()
{
    const bool pending = ResizePending;
    ResizePending = false;
    return pending;
}

size_t TMemoryTerminal::ReadInput(uint8_t* buffer, size_t capacity)
{
    // With 10 bytes queued and room for 4, 6 stay for the next call.
    const size_t n = std::min(capacity, Input.size());
    std::memcpy(buffer, Input.data(), n);
    Input.erase(0, n);
    return n;
}

bool TMemoryTerminal::GetPixelSize(int32_t& width, int32_t& height)
{
    width = PixelWidth;
    height = PixelHeight;
    return width > 0 && height > 0;
}
