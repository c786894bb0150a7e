// TTerminalDevice: what the console needs of a text terminal, so the show can draw into the
// real terminal or into memory. TMemoryTerminal is the in-memory one for tests and tools: it
// keeps every byte written, reports the size it is told, and replays queued key bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ConsoleCells.h"

class TTerminalDevice {
public:
    virtual ~TTerminalDevice() = default;

    // Obtains the terminal; false when there is none. Input stays as it is until SetRawInput.
    virtual bool Open() = 0;
    // Gives the terminal back (GiveBack) and lets it go. Safe to call repeatedly.
    virtual void Close() = 0;
    // Writes the whole block; false when the terminal has gone away (then Gone() is true).
    virtual bool Write(const char* data, size_t size) = 0;
    // The terminal's size in cells; false when it cannot be told.
    virtual bool GetSize(int32_t& columns, int32_t& rows) = 0;
    // True once after every change of the terminal's size (and on the first call after Open).
    virtual bool TakeResize() = 0;
    // Keys one at a time without echo, and reads that never wait; or back to line input.
    virtual void SetRawInput(bool raw) = 0;
    // Whatever key bytes have arrived, without waiting; 0 when there are none.
    virtual size_t ReadInput(uint8_t* buffer, size_t capacity) = 0;
    // The terminal hung up or its output closed; nothing written reaches anyone any more.
    virtual bool Gone() const = 0;
    // The bytes that give the user's screen back (main screen, colours, cursor, title) while
    // the show holds it; empty once it is given back. The process's own signal handlers write
    // them too when it dies without the console's help.
    virtual void SetRestoreSequence(std::string_view bytes) = 0;
    // Puts the terminal back for the user and keeps it open: the restore sequence, then line
    // input with echo. Once the show is asked to end or stop, the sequence waits at most 0.5 s
    // for the terminal. False when it did not reach the terminal.
    virtual bool GiveBack() = 0;

    // What the picture's fit needs; a terminal that cannot tell answers false or 0.
    // The whole terminal's size in pixels, as its size report gives it.
    virtual bool GetPixelSize(int32_t& /*width*/, int32_t& /*height*/) { return false; }
    // Returns once the terminal is the show's to draw on: while it is in front of another
    // process group (the show runs in the background) this waits without touching it, serving
    // stop requests. False when the show was asked to end meanwhile.
    virtual bool WaitForForeground() { return true; }
    // Waits at most timeoutMs for input to read (keys, or the terminal's answers to queries);
    // false when none came.
    virtual bool WaitForInput(int32_t /*timeoutMs*/) { return false; }
    // Whether the terminal has not yet taken all that was written: bytes in the output queue,
    // or no room to write without waiting.
    virtual bool OutputPending() { return false; }

    // The designed way, for a device that holds character cells itself (a Windows console's
    // screen buffer) rather than reading sequences. Asked for before Open; once open, ShowsCells
    // tells whether the device took that way (it may also take it unasked, where it cannot read
    // sequences). Then the device keeps the user's screen, cursor and title itself, Write is not
    // used, the picture comes through WriteCells and the title through ShowTitle.
    virtual void PreferCells(bool /*preferred*/) {}
    virtual bool ShowsCells() const { return false; }
    // Shows columns x rows cells, row-major, at the top-left corner; false when the device has
    // gone.
    virtual bool WriteCells(const TCharCell* /*cells*/, int32_t /*columns*/, int32_t /*rows*/)
    {
        return false;
    }
    virtual void ShowTitle(std::string_view /*text*/) {}
};

class TMemoryTerminal final : public TTerminalDevice {
public:
    bool Available = true;  // what Open answers
    int32_t Columns = 80;
    int32_t Rows = 50;
    bool ResizePending = true;  // a new terminal has to be painted whole
    bool Lost = false;          // makes every Write fail, as a hung-up terminal does
    bool Opened = false;
    bool Raw = false;
    std::string Output;  // every byte written, in order
    std::string Input;   // key bytes not yet read
    std::string RestoreSequence;
    int32_t Writes = 0;
    int32_t PixelWidth = 0;  // the size report's pixel size; 0 x 0 says nothing
    int32_t PixelHeight = 0;
    // What the terminal answers: each write queues the answer of every query it holds as
    // input, as a terminal does once it has read the query.
    std::vector<std::pair<std::string, std::string>> Answers;
    bool Pending = false;  // what OutputPending answers
    // The designed way, as a console's screen buffer takes it: Cells says whether Open takes it,
    // CellsPreferred what was asked for; the last cells shown, their width, and the title.
    bool Cells = false;
    bool CellsPreferred = false;
    std::vector<TCharCell> ShownCells;
    int32_t ShownColumns = 0;
    std::string ShownTitle;

    // A size change as the terminal reports it: the new size and one resize notice.
    void Resize(int32_t columns, int32_t rows);

    bool Open() override;
    void Close() override;
    bool Write(const char* data, size_t size) override;
    bool GetSize(int32_t& columns, int32_t& rows) override;
    bool TakeResize() override;
    void SetRawInput(bool raw) override { Raw = raw; }
    size_t ReadInput(uint8_t* buffer, size_t capacity) override;
    bool Gone() const override { return Lost; }
    void SetRestoreSequence(std::string_view bytes) override { RestoreSequence.assign(bytes); }
    bool GiveBack() override;
    bool GetPixelSize(int32_t& width, int32_t& height) override;
    bool WaitForInput(int32_t) override { return !Input.empty(); }
    bool OutputPending() override { return Pending; }
    void PreferCells(bool preferred) override { CellsPreferred = preferred; }
    bool ShowsCells() const override { return Opened && Cells; }
    bool WriteCells(const TCharCell* cells, int32_t columns, int32_t rows) override;
    void ShowTitle(std::string_view text) override { ShownTitle.assign(text); }
};
