// The built-in world: the scenario a library plays when none is given or the one given is
// rejected.  Its text is the data file data/sim/BuiltInWorld.ini, assembled into the library
// as it is built (the file's path comes from sim/world/CMakeLists.txt).
#include "world.h"

#ifndef VOSIM_BUILTIN_WORLD_FILE
#error "VOSIM_BUILTIN_WORLD_FILE must name the built-in world's file"
#endif

// The file's bytes and a closing NUL, read-only and seen by this library alone.
asm(".pushsection .rodata.vosim_builtin_world,\"a\",@progbits\n"
    ".globl vosim_builtin_world\n"
    ".hidden vosim_builtin_world\n"
    "vosim_builtin_world:\n"
    ".incbin \"" VOSIM_BUILTIN_WORLD_FILE "\"\n"
    ".byte 0\n"
    ".popsection\n");
extern "C" const char vosim_builtin_world[];

namespace vosim {

const char* BuiltInScenarioText() { return vosim_builtin_world; }

}  // namespace vosim
