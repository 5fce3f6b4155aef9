#ifndef ZANVER_IO_CONSOLE_H
#define ZANVER_IO_CONSOLE_H

#include "io/io_status.h"

// Waits for one key from standard input and gives its code, 0..255, in
// *key. On a terminal the key is read raw (no echo, no line editing,
// Ctrl-C is 3, Enter is 13), and the terminal is restored before it
// returns. Esc alone gives 27; a cursor or function key gives 0. From a
// redirected standard input each byte is one key; an exhausted input
// gives 0. IO_INTERRUPTED when the interrupt ended the wait (*key 0).
IoStatus read_key(int* key);

// Opens each of standard input, output and error that is missing (a closed
// descriptor, an absent handle) on the null device, before the run opens
// any file, so that no file of the run can take its place: standard input
// then reads as exhausted, and writes to standard output or the error
// stream fail as they do on a closed one. False when that is not possible.
bool open_missing_standard_streams();

// Puts the console back as it was before a key read that is under way;
// for the end of the run on an interrupt.
void restore_console();

// Makes a keyboard interrupt set the interrupt flag (io/interrupt.h): the
// wait, read or write under way gives up, and the run ends at its next
// step. Makes every other signal that ends the process, and a stop, leave
// the terminal as it was found (raw again after a continue, while a key is
// awaited).
void install_interrupt_handler();

#endif
