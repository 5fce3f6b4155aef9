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
// Windows): the input is the first file argument and is opened first, so
// the input takes the first match and the output the first match that is
// not the input. A name found nowhere on the command line is read in the
// ANSI code page.

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>

#include "io/host.h"
#include "io/platform.h"

namespace {

HANDLE handle_of(PlatformHandle h) { return reinterpret_cast<HANDLE>(h); }
PlatformHandle to_platform(HANDLE h) {
  return h == INVALID_HANDLE_VALUE || h == nullptr
             ? NO_HANDLE
             : reinterpret_cast<PlatformHandle>(h);
}

std::wstring from_ansi(const char* name) {
  const int n = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name, -1, &w[0], n);
  w.resize(static_cast<std::size_t>(n - 1));
  return w;
}

std::string to_ansi(const wchar_t* wide) {
  const int n =
      WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string a(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, &a[0], n, nullptr, nullptr);
  a.resize(static_cast<std::size_t>(n - 1));
  return a;
}

// Which argument of the wide command line the input was opened by; 0 for
// none yet.
int g_input_arg = 0;

enum NameUse { NAME_OF_INPUT, NAME_OF_OUTPUT };

// The wide form of a name as the user typed it (see the top of the file).
std::wstring wide_name(const char* name, NameUse use) {
  int argc = 0;
  LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (wargv == nullptr) return from_ansi(name);
  int found = 0;
  for (int i = 1; i < argc && found == 0; ++i) {
    if (use == NAME_OF_OUTPUT && i == g_input_arg) continue;
    if (to_ansi(wargv[i]) == name) found = i;
  }
  if (found == 0 && use == NAME_OF_OUTPUT && g_input_arg > 0 &&
      g_input_arg < argc && to_ansi(wargv[g_input_arg]) == name) {
    found = g_input_arg;  // the output is spelt as the input
  }
  if (use == NAME_OF_INPUT) g_input_arg = found;
  std::wstring wide = found > 0 ? std::wstring(wargv[found]) : from_ansi(name);
  LocalFree(wargv);
  return wide;
}

bool identity_of(HANDLE h, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileType(h) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(h, info) != 0;
}

constexpr DWORD SHARE_ALL =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// On Windows, as under MS-DOS, "/" starts an option: paths use backslashes and
// drive letters.
bool slash_always_starts_option() { return true; }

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

PlatformHandle platform_open_read(const char* name) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened.
  const std::wstring wide = wide_name(name, NAME_OF_INPUT);
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, SHARE_ALL, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return NO_HANDLE;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info) != 0 &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    return NO_HANDLE;
  }
  return to_platform(h);
}

PlatformHandle platform_open_write(const char* name) {
  // OPEN_ALWAYS and then cutting the file keeps an existing file's
  // attributes and identity, as O_TRUNC does; CREATE_ALWAYS would refuse a
  // hidden file and replace its attributes.
  const std::wstring wide = wide_name(name, NAME_OF_OUTPUT);
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return NO_HANDLE;
  if (GetFileType(h) == FILE_TYPE_DISK && SetEndOfFile(h) == 0) {
    CloseHandle(h);
    return NO_HANDLE;
  }
  return to_platform(h);
}

PlatformHandle platform_open_temporary() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH ||
      GetTempFileNameW(folder, L"zvr", 0, name) == 0) {
    return NO_HANDLE;
  }
  // GetTempFileNameW has made the file; it is deleted when the handle is
  // closed, also when the process ends.
  const HANDLE h = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return NO_HANDLE;
  }
  return to_platform(h);
}

bool platform_exists(const char* name) {
  const std::wstring wide = wide_name(name, NAME_OF_OUTPUT);
  if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // Only a name known to be absent counts as absent; anything else (no
  // access to it, say) may hide an existing file that must not be emptied
  // unasked.
  switch (GetLastError()) {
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
  const std::wstring wide = wide_name(name, NAME_OF_OUTPUT);
  const HANDLE other =
      CreateFileW(wide.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

long platform_read(PlatformHandle h, unsigned char* buf, std::size_t n) {
  const DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
  DWORD got = 0;
  if (ReadFile(handle_of(h), buf, want, &got, nullptr) != 0) {
    return static_cast<long>(got);
  }
  // The writer of a pipe has gone: that is the end of the input.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

namespace {

long write_one(PlatformHandle h, const unsigned char* buf, std::size_t n) {
  if (h == NO_HANDLE) return -1;
  const DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
  DWORD put = 0;
  if (WriteFile(handle_of(h), buf, want, &put, nullptr) == 0 || put == 0) {
    return -1;
  }
  return static_cast<long>(put);
}

}  // namespace

// (Windows has no signal to break a write; its interrupt handler gives the
// run's thread time to come to a step, io/console_win32.cc.)
long platform_write_two(PlatformHandle h, const unsigned char* a,
                        std::size_t na, const unsigned char* b,
                        std::size_t nb) {
  if (na > 0) return write_one(h, a, na);
  return write_one(h, b, nb);
}

// A Windows pipe's buffer is set by whoever makes it.
void platform_widen_pipe(PlatformHandle, int) {}

bool platform_seek(PlatformHandle h, std::uint64_t offset) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle_of(h), at, nullptr, FILE_BEGIN) != 0;
}

bool platform_close(PlatformHandle h) {
  return h != NO_HANDLE && CloseHandle(handle_of(h)) != 0;
}

void platform_exit(int exit_code) { ExitProcess(static_cast<UINT>(exit_code)); }
