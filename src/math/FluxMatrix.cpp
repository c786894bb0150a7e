/*
 * Copies a matrix, then resets its row and column 3 to identity.
 */
#include "math/FluxMatrix.h"

void TFluxMatrix::LoadRotation(const TMatrix4& m)
{
    *Matrix = m;
    for (int i = 0; i < 4; ++i) {
        (*Matrix)(3, i) = 0;
        (*Matrix)(i, 3) = 0;
    }
    (*Matrix)(3, 3) = 1;
}
