// The file primitives on Windows, over the Win32 API in binary mode: the
// text rules are applied by the streams (text_stream.cc, input_stream.cc),
// never by the C runtime.
//
// File names. The C runtime hands main its arguments in the ANSI code page
// (GetCommandLineA), and those are the bytes the rest of the program keeps
// and prints in its messages: on a Traditional Chinese or Japanese Windows
// the ANSI code page is 950 or 932, the code the console shows, so a name
// comes back on screen as it was typed. A name with a character the ANSI
// code page lacks reaches main with "?" or a look-alike letter in its
// place; to open the right file all the same, the name is looked up in the
// wide command line (GetCommandLineW) and the argument whose ANSI form is
// exactly these bytes is opened by its wide name. Two file arguments may
// share one ANSI form ("?.txt" for two Chinese names on a Western
// Windows): the input is the first file argument (the first that does
// not start with "-" or "/"), so the input takes the first match and the
// output the first match that is not the input. A name found nowhere on
// the command line is read in the ANSI code page.

// CancelSynchronousIo and GetTickCount64 are Windows Vista's.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "io/host.h"
#include "io/interrupt.h"
#include "io/platform.h"

namespace {

HANDLE handle_of(PlatformHandle h) { return reinterpret_cast<HANDLE>(h); }
PlatformHandle to_platform(HANDLE h) {
  return h == INVALID_HANDLE_VALUE || h == nullptr
             ? NO_HANDLE
             : reinterpret_cast<PlatformHandle>(h);
}

// A name in the ANSI code page as UTF-16, in memory of its own (free it);
// null when memory runs out.
wchar_t* from_ansi(const char* name) {
  const int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  wchar_t* w = static_cast<wchar_t*>(
      std::calloc(n > 0 ? static_cast<std::size_t>(n) : 1, sizeof(wchar_t)));
  if (w != nullptr && n > 0) MultiByteToWideChar(CP_ACP, 0, name, -1, w, n);
  return w;
}

wchar_t* copy_wide(const wchar_t* wide) {
  const std::size_t n = std::wcslen(wide) + 1;
  wchar_t* w = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
  if (w != nullptr) std::memcpy(w, wide, n * sizeof(wchar_t));
  return w;
}

// True when the wide argument's ANSI form is exactly name.
bool ansi_form_is(const wchar_t* wide, const char* name) {
  const int n =
      WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0 || static_cast<std::size_t>(n) != std::strlen(name) + 1) {
    return false;
  }
  char* a = static_cast<char*>(std::malloc(static_cast<std::size_t>(n)));
  if (a == nullptr) return false;
  WideCharToMultiByte(CP_ACP, 0, wide, -1, a, n, nullptr, nullptr);
  const bool same = std::strcmp(a, name) == 0;
  std::free(a);
  return same;
}

enum NameUse { NAME_OF_INPUT, NAME_OF_OUTPUT };

// The wide form of a name as the user typed it (see the top of the file),
// in memory of its own (free it); null when memory runs out.
wchar_t* wide_name(const char* name, NameUse use) {
  int argc = 0;
  LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (wargv == nullptr) return from_ansi(name);
  // The input: the first argument that is no option.
  int input_arg = 0;
  for (int i = 1; i < argc && input_arg == 0; ++i) {
    if (wargv[i][0] != L'-' && wargv[i][0] != L'/') input_arg = i;
  }
  int found = 0;
  for (int i = 1; i < argc && found == 0; ++i) {
    if (use == NAME_OF_OUTPUT && i == input_arg) continue;
    if (ansi_form_is(wargv[i], name)) found = i;
  }
  if (found == 0 && use == NAME_OF_OUTPUT && input_arg > 0 &&
      ansi_form_is(wargv[input_arg], name)) {
    found = input_arg;  // the output is spelt as the input
  }
  wchar_t* wide = found > 0 ? copy_wide(wargv[found]) : from_ansi(name);
  LocalFree(wargv);
  return wide;
}

bool identity_of(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileType(h) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(h, info) != 0;
}

#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L
#endif

constexpr DWORD SHARE_ALL =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

IoStatus failed(int* error) {
  *error = static_cast<int>(GetLastError());
  return IO_FAILED;
}

// A read or write that the interrupt cancelled (io/console_win32.cc
// cancels the run's thread's waits) gives IO_INTERRUPTED.
IoStatus failed_or_interrupted(int* error) {
  const DWORD e = GetLastError();
  if (e == ERROR_OPERATION_ABORTED && interrupt_pending()) {
    return IO_INTERRUPTED;
  }
  *error = static_cast<int>(e);
  return IO_FAILED;
}

}  // namespace

// On Windows, as under MS-DOS, "/" starts an option: paths use backslashes and
// drive letters.
bool slash_always_starts_option() { return true; }

long long platform_now_ms() { return static_cast<long long>(GetTickCount64()); }

PlatformHandle platform_stdout() {
  return to_platform(GetStdHandle(STD_OUTPUT_HANDLE));
}
PlatformHandle platform_stderr() {
  return to_platform(GetStdHandle(STD_ERROR_HANDLE));
}

bool platform_is_console(PlatformHandle h) {
  DWORD mode;
  return h != NO_HANDLE && GetConsoleMode(handle_of(h), &mode) != 0;
}

bool platform_is_regular_file(PlatformHandle h) {
  return h != NO_HANDLE && GetFileType(handle_of(h)) == FILE_TYPE_DISK;
}

IoStatus platform_open_read(const char* name, PlatformHandle* out, int* error) {
  *out = NO_HANDLE;
  if (interrupt_pending()) return IO_INTERRUPTED;
  wchar_t* wide = wide_name(name, NAME_OF_INPUT);
  if (wide == nullptr) {
    *error = IO_NO_MEMORY;
    return IO_FAILED;
  }
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened.
  const HANDLE h = CreateFileW(wide, GENERIC_READ, SHARE_ALL, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::free(wide);
  if (h == INVALID_HANDLE_VALUE) return failed(error);
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    *error = ERROR_DIRECTORY_NOT_SUPPORTED;
    return IO_FAILED;
  }
  *out = to_platform(h);
  return IO_DONE;
}

IoStatus platform_open_write(const char* name, PlatformHandle* out,
                             int* error) {
  *out = NO_HANDLE;
  if (interrupt_pending()) return IO_INTERRUPTED;
  wchar_t* wide = wide_name(name, NAME_OF_OUTPUT);
  if (wide == nullptr) {
    *error = IO_NO_MEMORY;
    return IO_FAILED;
  }
  // OPEN_ALWAYS and then cutting the file keeps an existing file's
  // attributes and identity, as O_TRUNC does; CREATE_ALWAYS would refuse a
  // hidden file and replace its attributes.
  const HANDLE h = CreateFileW(wide, GENERIC_WRITE, SHARE_ALL, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::free(wide);
  if (h == INVALID_HANDLE_VALUE) return failed(error);
  if (GetFileType(h) == FILE_TYPE_DISK && SetEndOfFile(h) == 0) {
    const IoStatus status = failed(error);
    CloseHandle(h);
    return status;
  }
  *out = to_platform(h);
  return IO_DONE;
}

IoStatus platform_open_temporary(PlatformHandle* out, int* error) {
  *out = NO_HANDLE;
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH ||
      GetTempFileNameW(folder, L"zvr", 0, name) == 0) {
    return failed(error);
  }
  // GetTempFileNameW has made the file; it is deleted when the handle is
  // closed, also when the process ends.
  const HANDLE h = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const IoStatus status = failed(error);
    DeleteFileW(name);
    return status;
  }
  *out = to_platform(h);
  return IO_DONE;
}

bool platform_exists(const char* name) {
  wchar_t* wide = wide_name(name, NAME_OF_OUTPUT);
  // Without memory to look, the name may hide an existing file: it counts
  // as there, so that it is not emptied unasked.
  if (wide == nullptr) return true;
  const DWORD attributes = GetFileAttributesW(wide);
  const DWORD e = GetLastError();
  std::free(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES) return true;
  // Only a name known to be absent counts as absent; anything else (no
  // access to it, say) may hide an existing file that must not be emptied
  // unasked.
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_DIRECTORY: return false;
    default: return true;
  }
}

bool platform_same_file(PlatformHandle h, const char* name) {
  BY_HANDLE_FILE_INFORMATION open_info;
  if (h == NO_HANDLE || !identity_of(handle_of(h), &open_info)) return false;
  // Access 0 with backup semantics asks for the identity only: it opens
  // files this user cannot read, and directories.
  wchar_t* wide = wide_name(name, NAME_OF_OUTPUT);
  if (wide == nullptr) return false;
  const HANDLE other = CreateFileW(wide, 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  std::free(wide);
  if (other == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION named_info;
  const bool same =
      identity_of(other, &named_info) &&
      open_info.dwVolumeSerialNumber == named_info.dwVolumeSerialNumber &&
      open_info.nFileIndexHigh == named_info.nFileIndexHigh &&
      open_info.nFileIndexLow == named_info.nFileIndexLow;
  CloseHandle(other);
  return same;
}

bool platform_same_disk_file(PlatformHandle a, PlatformHandle b) {
  BY_HANDLE_FILE_INFORMATION ia;
  BY_HANDLE_FILE_INFORMATION ib;
  return a != NO_HANDLE && b != NO_HANDLE && identity_of(handle_of(a), &ia) &&
         identity_of(handle_of(b), &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

IoStatus platform_read(PlatformHandle h, unsigned char* buf, std::size_t n,
                       std::size_t* got, int* error) {
  *got = 0;
  if (interrupt_pending()) return IO_INTERRUPTED;
  const DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
  DWORD k = 0;
  if (ReadFile(handle_of(h), buf, want, &k, nullptr) != 0) {
    *got = k;
    return IO_DONE;
  }
  // The writer of a pipe has gone: that is the end of the input.
  if (GetLastError() == ERROR_BROKEN_PIPE) return IO_DONE;
  return failed_or_interrupted(error);
}

// Windows has no signal to break a write; the interrupt handler cancels
// the run's thread's waits instead (io/console_win32.cc). Once the
// interrupt is set, a write takes at most one block.
IoStatus platform_write_two(PlatformHandle h, const unsigned char* a,
                            std::size_t na, const unsigned char* b,
                            std::size_t nb, std::size_t* put, int* error) {
  *put = 0;
  if (h == NO_HANDLE) {
    *error = ERROR_INVALID_HANDLE;
    return IO_FAILED;
  }
  const unsigned char* p = na > 0 ? a : b;
  std::size_t n = na > 0 ? na : nb;
  if (interrupt_pending() && n > OUTPUT_BLOCK) n = OUTPUT_BLOCK;
  const DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
  DWORD k = 0;
  if (WriteFile(handle_of(h), p, want, &k, nullptr) == 0) {
    return failed_or_interrupted(error);
  }
  if (k == 0) {
    *error = ERROR_WRITE_FAULT;
    return IO_FAILED;
  }
  *put = k;
  return IO_DONE;
}

// A Windows pipe's buffer is set by whoever makes it.
int platform_widen_pipe(PlatformHandle, int) { return 0; }

IoStatus platform_seek(PlatformHandle h, std::uint64_t offset, int* error) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (SetFilePointerEx(handle_of(h), at, nullptr, FILE_BEGIN) != 0) {
    return IO_DONE;
  }
  return failed(error);
}

IoStatus platform_close(PlatformHandle h, int* error) {
  if (h != NO_HANDLE && CloseHandle(handle_of(h)) != 0) return IO_DONE;
  return failed(error);
}

void platform_error_text(int error, char* text, std::size_t size) {
  if (error == IO_NO_MEMORY) {
    std::snprintf(text, size, "out of memory");
    return;
  }
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      text, static_cast<DWORD>(size), nullptr);
  if (n == 0) {
    std::snprintf(text, size, "error %d", error);
    return;
  }
  // Without the final period and line end.
  std::size_t end = n < size ? n : size - 1;
  while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' ||
                     text[end - 1] == ' ' || text[end - 1] == '.')) {
    --end;
  }
  text[end] = '\0';
}

void platform_exit(int exit_code) { ExitProcess(static_cast<UINT>(exit_code)); }
