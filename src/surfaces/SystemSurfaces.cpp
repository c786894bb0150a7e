// Surface basics and the list of surfaces. The bilinear copy is in SurfaceBilinear.cpp, the
// reading of image records in SurfaceRecords.cpp.

#include "surfaces/SystemSurfaces.h"

#include "content/AsciiCase.h"
#include "content/TalvexLinks.h"
#include "content/TalvexXML.h"

#include <algorithm>

void TSystemSurface::SetSize(int32_t width, int32_t height)
{
    // Bits, GetPixel and ScanLine trust these sizes, so they change together with the pixel block;
    // neither may be negative, as the cast below would make a huge count of it.
    Width = width;
    Height = height;
    Pitch = width * 4;
    Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // assign keeps a larger old block, so a surface made smaller asks here for the excess to be
    // given back.
    Pixels.shrink_to_fit();
}

void TSystemSurface::Clear(TPixel colour) { std::fill(Pixels.begin(), Pixels.end(), colour); }

void TSystemSurface::ForceOpaque()
{
    for (TPixel& p : Pixels)
        p |= 0xFF000000u;
}

void TSystemSurface::CopyFrom(const TSystemSurface& source)
{
    // Assigning the pixels alone would leave Width, Height and Pitch describing the old picture.
    if (source.Width != Width || source.Height != Height)
        SetSize(source.Width, source.Height);
    Pixels = source.Pixels;
}

int32_t TSystemSurfaces::Add(std::unique_ptr<TSystemSurface> surface)
{
    // Surfaces are only appended or dropped all together, so an index holds until RemoveAll.
    Items.push_back(std::move(surface));
    return Count() - 1;
}

int32_t TSystemSurfaces::AddNew(int32_t width, int32_t height)
{
    const int32_t index = Add(std::make_unique<TSystemSurface>());
    Items.back()->SetSize(width, height);
    return index;
}

int32_t TSystemSurfaces::LoadFromArchive(const std::string& key, TTXDb& archive)
{
    auto surface = std::make_unique<TSystemSurface>();
    surface->Name = LinkRelativePath(key);
    // The surface joins the list only once loaded: a failure frees it and leaves the list as it
    // was.
    if (!surface->LoadFromArchive(key, archive))
        return -1;
    return Add(std::move(surface));
}

int32_t TSystemSurfaces::IndexOf(const std::string& name) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (EqualIgnoringAsciiCase(Items[static_cast<size_t>(i)]->Name, name))
            return i;
    return -1;
}
