// Compiles the test programs' precompiled header (cmake/orvo_test_pch.h).
