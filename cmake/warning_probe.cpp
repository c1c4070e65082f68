// Compiled by no target that is built: CMake writes its compile command, from which the fuzz
// objects learn whether warnings are errors (cmake/fuzz_mode.sh).
int VoWarningProbe() { return 0; }
