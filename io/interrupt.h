#ifndef ZANVER_IO_INTERRUPT_H
#define ZANVER_IO_INTERRUPT_H

// The keyboard interrupt as a flag (io/interrupt.cc): the handler
// (io/console_*.cc) sets it; the platform's reads, writes, opens and
// waits look at it and give up with IO_INTERRUPTED, and the streams look
// at it at every step. Nothing here ends the run: the run (cli/) does.
// Under the platform header: this one includes nothing of io/.

// For the handler (async-signal-safe): the interrupt came at when_ms on
// the host's monotonic clock.
void note_interrupt(long long when_ms);
bool interrupt_pending();  // async-signal-safe
// When the interrupt came, as noted; for the last writes' time limit.
long long interrupt_time_ms();

#endif
