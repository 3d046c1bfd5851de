/*
 * Finds the in-process server registered for one COM class, loads it, and binds three of its
 * exports. LoadCard and SaveCard then call through those pointers, so ConnectSimulator must have
 * returned true before either is called.
 */
#include "simulator_link.h"

#include <windows.h>

namespace tavinmixer {
namespace {

using LoadFileFn = int (*)(const char*);
using TextFn = const char* (*)();

// Null until ConnectSimulator runs; a partial find keeps whichever exports were found but returns
// false.
LoadFileFn loadFile = nullptr;
TextFn snapshot = nullptr;
TextFn lastError = nullptr;

}  // namespace

bool ConnectSimulator() {
  char server[MAX_PATH * 2];
  DWORD size = sizeof server;
  // size is in bytes; a registered path longer than the buffer makes the read fail, and so the
  // connect.
  if (RegGetValueA(HKEY_CLASSES_ROOT,
                   "CLSID\\{BCDE0395-E52F-467C-8E3D-C4579291692E}\\InprocServer32", nullptr,
                   RRF_RT_REG_SZ, nullptr, server, &size) != ERROR_SUCCESS) {
    return false;
  }
  HMODULE module = LoadLibraryA(server);
  if (module == nullptr) return false;
  auto find = [module](const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(module, name));
  };
  loadFile = reinterpret_cast<LoadFileFn>(find("TavinSim_LoadFile"));
  snapshot = reinterpret_cast<TextFn>(find("TavinSim_Snapshot"));
  lastError = reinterpret_cast<TextFn>(find("TavinSim_LastError"));
  return loadFile != nullptr && snapshot != nullptr && lastError != nullptr;
}

bool LoadCard(const std::string& path, std::string& reason) {
  if (loadFile(path.c_str()) == 0) return true;
  reason = lastError();
  return false;
}

bool SaveCard(const std::string& path) {
  // The process id keeps two running copies apart, e.g. card.txt.4242.tmp.
  const std::string temporary = path + "." + std::to_string(GetCurrentProcessId()) + ".tmp";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::string text = snapshot();
  DWORD written = 0;
  const bool wrote = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) &&
                     written == text.size();
  CloseHandle(file);
  // Only a complete write is moved over path, which is then replaced whole.
  if (wrote && MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  (void)DeleteFileA(temporary.c_str());  // what is left of it, if anything
  return false;
}

}  // namespace tavinmixer
