// A small shared object for the module and version tests.
extern "C" int VoTestLib_Answer(void) { return 42; }
