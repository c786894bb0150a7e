#include "parts/PartCyborg2.h"

#include <limits>

#include "math/Easing.h"
#include "math/FluxMatrix.h"

namespace {

const TCyborgPalette Cyborg2ColorsA = {0x00FF0000, 0x0000FF00, 0x00FFFFFF, 0x00FF0000};
const TCyborgPalette Cyborg2ColorsB = {0x00FF0000, 0x0000FF00, 0x00FFFFFF, 0x00FF0000};
// The energy is at full strength at once and collapses just before the part's end.
const TPulseStyle Cyborg2Style{Cyborg2ColorsA, Cyborg2ColorsB, std::numeric_limits<double>::infinity(), 0.97,
                               false};

}  // namespace

TCyborgScript2::TCyborgScript2(TScriptObject* owner) : TCyborgScript(owner, Cyborg2Style, 7.0f, 8.0f) {}

void TCyborgScript2::PlaceCamera()
{
    ViewMatrix->LookAt(Vector4(-20, 16, 0),
                       Vector4(0, static_cast<float>(25 * (1 - static_cast<double>(SineOut(Energy)))), 0),
                       Vector4(0, 1, 0));
}
