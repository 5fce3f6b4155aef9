#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "io/console.h"
#include "io/interrupt.h"
#include "io/platform.h"

namespace {

constexpr unsigned char ESC = 27;
// How long to wait for the rest of an escape sequence after ESC. The bytes
// of one key arrive together; a person can't type a second key this fast.
constexpr int SEQUENCE_WAIT_MS = 50;

// While a key read waits (key_wait_on), the terminal's settings from
// before it, for the signal handlers to put back, and the raw ones, for a
// continue after a stop to put in place again. Both are set, and the flag
// changed, only with every signal blocked (SignalsBlocked), so a handler
// always finds the flag and the terminal in step.
struct termios saved_terminal;
struct termios raw_terminal;
volatile sig_atomic_t key_wait_on = 0;

// Blocks every signal but SIGTTOU for as long as it lives. SIGTTOU stays
// open: in the background, a change of the terminal must stop the process
// as usual, not go through.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTTOU);
    sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

// For the handlers: puts the terminal back as it was before the key wait.
void restore_terminal() {
  if (key_wait_on) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
}

// The same, for a stop: with SIGTTOU blocked, so that it goes through even
// when the shell has taken the terminal back already (the rest of the job,
// a script's shell say, stopped first). Stopped here by SIGTTOU instead,
// the process would be continued by fg only into its own stop.
void restore_terminal_for_stop() {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t old;
  sigprocmask(SIG_BLOCK, &ttou, &old);
  restore_terminal();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Sends sig to this process again with its default action, at once.
void raise_default(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// One byte from standard input; false at its end or on a failure.
bool read_one(unsigned char* b) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, b, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR && !interrupt_pending()) continue;
    return false;
  }
}

// One byte, if one arrives within the sequence wait.
bool read_soon(unsigned char* b) {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, SEQUENCE_WAIT_MS);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && read_one(b);
}

// Consumes the rest of a key's escape sequence after its ESC and the byte
// that followed it: CSI (ESC [ params final), SS3 (ESC O final), or an
// ESC-prefixed character (Alt+key), which is whole already.
void consume_sequence(unsigned char second) {
  unsigned char b;
  if (second == 'O') {
    read_soon(&b);
    return;
  }
  if (second != '[') return;
  // Parameter and intermediate bytes are 0x20..0x3F; the final byte is
  // 0x40..0x7E. The Linux console's F1..F5 are ESC [ [ letter.
  bool first = true;
  while (read_soon(&b)) {
    if (first && b == '[') {
      read_soon(&b);
      return;
    }
    first = false;
    if (b >= 0x40 && b <= 0x7E) return;
    if (b < 0x20 || b > 0x3F) return;  // not a sequence byte: stop
  }
}

// A key from the terminal, read raw: no echo, no line editing, no signals
// from Ctrl-C, no CR-to-LF translation.
int read_terminal_key(const struct termios& cooked) {
  struct termios raw = cooked;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  bool made_raw;
  {
    const SignalsBlocked blocked;
    saved_terminal = cooked;
    raw_terminal = raw;
    made_raw = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    key_wait_on = made_raw ? 1 : 0;
  }
  if (!made_raw) {
    unsigned char b;
    return read_one(&b) ? b : 0;
  }

  unsigned char b = 0;
  int key = 0;
  if (read_one(&b)) {
    key = b;
    unsigned char second;
    if (b == ESC && read_soon(&second)) {
      consume_sequence(second);
      key = 0;  // a cursor or function key: no character code
    }
  }
  {
    const SignalsBlocked blocked;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    key_wait_on = 0;
  }
  return key;
}

void install(int sig, void (*handler)(int));

// Only recorded: the read, write or wait the run's thread is in gives up
// (no SA_RESTART), and the run ends at its next step (cli/).
extern "C" void on_interrupt(int) { note_interrupt(platform_now_ms()); }

// A signal whose default action ends the process: the terminal is put
// back, then the signal ends the process as it would have.
extern "C" void on_fatal_signal(int sig) {
  restore_terminal();
  raise_default(sig);
}

// A stop asked for (SIGTSTP): the terminal is put back first; once
// continued, a key wait still on gets it raw again. Continued in the
// background, that change stops the process once more (SIGTTOU) until it
// is in the foreground again.
extern "C" void on_stop(int sig) {
  const int saved_errno = errno;
  restore_terminal_for_stop();
  raise_default(sig);
  // Here after SIGCONT (or at once, when the stop was not carried out).
  install(sig, on_stop);
  if (key_wait_on) tcsetattr(STDIN_FILENO, TCSANOW, &raw_terminal);
  errno = saved_errno;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction old;
  if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
    return;  // keep a signal the caller chose to ignore (nohup, say)
  }
  struct sigaction act = {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = 0;
  sigaction(sig, &act, nullptr);
}

// Every catchable signal whose default action ends the process, but SIGINT.
const int FATAL_SIGNALS[] = {
    SIGHUP,    SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM,
    SIGTERM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

}  // namespace

IoStatus read_key(int* key) {
  struct termios cooked;
  if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &cooked) == 0) {
    *key = read_terminal_key(cooked);
  } else {
    unsigned char b;
    *key = read_one(&b) ? b : 0;
  }
  if (interrupt_pending()) {
    *key = 0;
    return IO_INTERRUPTED;
  }
  return IO_DONE;
}

void restore_console() {
  const SignalsBlocked blocked;
  restore_terminal();
  key_wait_on = 0;
}

bool open_missing_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Read-only on all three: reads find the end at once, writes fail.
    // The lowest free descriptor is fd, the ones below it being open.
    int got;
    do {
      got = open("/dev/null", O_RDONLY);
    } while (got < 0 && errno == EINTR);
    if (got != fd) {
      if (got >= 0) close(got);
      return false;
    }
  }
  return true;
}

void install_interrupt_handler() {
  install(SIGINT, on_interrupt);
  for (const int sig : FATAL_SIGNALS) install(sig, on_fatal_signal);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
    install(sig, on_fatal_signal);
  }
#endif
  install(SIGTSTP, on_stop);
}
