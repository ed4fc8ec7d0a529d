// Compiles the shared precompiled header (cmake/orvo_pch.h).
