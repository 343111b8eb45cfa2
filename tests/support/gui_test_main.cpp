// Entry point of a window test binary.
#include "gui_fixture.h"

int main(int argc, char** argv) { return RunGuiTests(argc, argv); }
