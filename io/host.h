#ifndef ZANVER_IO_HOST_H
#define ZANVER_IO_HOST_H

// Conventions of the host the program runs on.

// True where "/" starts every option (DOS, Windows); false where a leading
// "/" usually begins an absolute path (POSIX).
bool slash_always_starts_option();

#endif
