#include "platform/StandardDescriptors.h"

// A Windows handle never takes the number of a standard stream, so nothing can be mistaken.
void FillClosedStandardDescriptors() {}
