// What the conversion benchmarks convert: a picture of the show's size and the show's own
// lookup table, so that each look reads its tables as a frame does.
#pragma once

#include <cmath>
#include <cstdint>

#include "app/ShowSettings.h"
#include "content/TalvexDb.h"
#include "streams/MemoryStreams.h"
#include "surfaces/AsciiDraw.h"
#include "surfaces/SystemSurfaces.h"

// Smooth colours, as a rendered frame has them: neighbouring cells read nearby table entries.
inline TSystemSurface PlasmaPicture()
{
    TSystemSurface picture;
    picture.SetSize(RenderWidth, RenderHeight);
    for (int32_t y = 0; y < RenderHeight; ++y)
        for (int32_t x = 0; x < RenderWidth; ++x) {
            const auto channel = [&](double phase) {
                return static_cast<TPixel>(127.5 + 127.5 * std::sin(x * 0.05 + y * 0.08 + phase));
            };
            picture.ScanLine(y)[x] = 0xFF000000u | channel(0) << 16 | channel(2) << 8 | channel(4);
        }
    return picture;
}

// The show's own lookup table from the archive in this folder: conversion reads it as a frame
// does, not an empty table that keeps every read in one cache line.
inline bool LoadShowTable()
{
    TTXDb archive;
    archive.SetFileName("tarvo");
    archive.OpenMode = omOpenExisting;
    TMemoryStream table;
    return archive.ReadStream("asciilookup.data", table, AsciiTableBytes) && table.Seek(0) &&
           ReadAsciiTable(table);
}
