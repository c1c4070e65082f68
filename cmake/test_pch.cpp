// The shared precompiled header of the tests is made while compiling this file (cmake/VoTestPch.cmake).
