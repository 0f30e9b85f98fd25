// The unit behind the shared precompiled headers (cmake/Velmo.cmake): it only carries them.
