// A program made of its tests' object libraries has no sources of its own;
// CMake still wants one.
