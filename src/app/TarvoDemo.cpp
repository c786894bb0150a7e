// tarvo-demo: the show. It takes no arguments and reads no settings.
#include "app/Main.h"

int main() { return RunShow(TShowHost{}); }
