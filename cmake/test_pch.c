/* The C half of the tests' shared precompiled header (cmake/VoTestPch.cmake). */
