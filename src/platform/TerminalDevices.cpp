#include "platform/TerminalDevices.h"

#include <algorithm>
#include <cstring>

#include "platform/TerminalSequences.h"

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

bool TMemoryTerminal::QueryCellSize(int32_t& width, int32_t& height, int32_t)
{
    ++CellSizeQueries;
    return ParseCellSizeReply(CellSizeReply, width, height);
}

namespace {

// The decimal number at pos, which moves past it; false when there is none or it is absurd.
bool ReadNumber(std::string_view bytes, size_t& pos, int32_t& value)
{
    const size_t start = pos;
    value = 0;
    while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && pos - start < 6)
        value = value * 10 + (bytes[pos++] - '0');
    return pos > start && pos - start < 6;
}

}  // namespace

bool ParseCellSizeReply(std::string_view bytes, int32_t& width, int32_t& height)
{
    for (size_t at = bytes.find(Vt::CellSizeReply); at != std::string_view::npos;
         at = bytes.find(Vt::CellSizeReply, at + 1)) {
        size_t pos = at + Vt::CellSizeReply.size();
        int32_t h = 0, w = 0;
        if (ReadNumber(bytes, pos, h) && pos < bytes.size() && bytes[pos++] == ';' &&
            ReadNumber(bytes, pos, w) && pos < bytes.size() && bytes[pos] == 't' && h > 0 && w > 0) {
            width = w;
            height = h;
            return true;
        }
    }
    return false;
}
