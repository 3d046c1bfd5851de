/* Drives TavinMixer.exe's window from another process, as a person's tools would: finds the
 * window and each row by the name a person reads, reports where its controls are on the screen
 * and what they show, and moves them with the messages the controls themselves send. One
 * command per run; the display test (mixer_window_test.py) adds the real mouse and keyboard.
 *
 *   mixer_driver.exe wait                 waits for the window; prints "window X Y W H"
 *   mixer_driver.exe rows                 one line per row: "row|NAME|ENABLED|CHECKED|VALUE"
 *   mixer_driver.exe rect NAME            the row's control on the screen: "rect X Y W H"
 *   mixer_driver.exe thumb NAME           the centre of the slider's thumb: "thumb X Y"
 *   mixer_driver.exe slide NAME POSITION  moves the slider as a move of its thumb does
 *   mixer_driver.exe value NAME           the row's value text: "value TEXT"
 *   mixer_driver.exe focus                the row whose control has the keyboard: "focus NAME"
 *   mixer_driver.exe paint                has the window and its controls painted now
 *   mixer_driver.exe close                closes the window (WM_CLOSE) and waits until it is gone
 *
 * Exit status 0, or 1 with one line on standard error. */
#include <windows.h>

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kWindowClass[] = "TavinMixerWindow";

static int Fail(const char *what, const char *name) {
  fprintf(stderr, "mixer_driver: %s%s%s\n", what, name ? ": " : "", name ? name : "");
  return 1;
}

static HWND FindMixer(DWORD waitMs) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND window = FindWindowA(kWindowClass, NULL);
    if (window != NULL && IsWindowVisible(window)) return window;
    if (GetTickCount() - start > waitMs) return NULL;
    Sleep(100);
  }
}

struct RowSearch {
  const char *name;
  HWND label;
};

static BOOL CALLBACK MatchLabel(HWND child, LPARAM data) {
  struct RowSearch *search = (struct RowSearch *)data;
  char className[64], text[256];
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, "Static") != 0) return TRUE;
  GetWindowTextA(child, text, sizeof text);
  if (strcmp(text, search->name) != 0) return TRUE;
  search->label = child;
  return FALSE;
}

/* A row is its name, then its control, then its value, in that order among the window's
 * children (the order of the tab stops). */
static int FindRow(HWND window, const char *name, HWND *control, HWND *value) {
  struct RowSearch search = {name, NULL};
  EnumChildWindows(window, MatchLabel, (LPARAM)&search);
  if (search.label == NULL) return 0;
  *control = GetWindow(search.label, GW_HWNDNEXT);
  *value = *control ? GetWindow(*control, GW_HWNDNEXT) : NULL;
  return *control != NULL && *value != NULL;
}

static int IsSlider(HWND control) {
  char className[64];
  GetClassNameA(control, className, sizeof className);
  return lstrcmpiA(className, TRACKBAR_CLASSA) == 0;
}

static BOOL CALLBACK PrintRow(HWND child, LPARAM window) {
  char className[64], name[256], value[256];
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, "Static") != 0) return TRUE;
  HWND control = GetWindow(child, GW_HWNDNEXT);
  HWND valueWindow = control ? GetWindow(control, GW_HWNDNEXT) : NULL;
  if (control == NULL || valueWindow == NULL) return TRUE;
  GetClassNameA(control, className, sizeof className);
  const int slider = lstrcmpiA(className, TRACKBAR_CLASSA) == 0;
  if (!slider && lstrcmpiA(className, "Button") != 0) return TRUE;
  if (!slider && (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) != BS_AUTOCHECKBOX) {
    return TRUE;
  }
  GetWindowTextA(child, name, sizeof name);
  GetWindowTextA(valueWindow, value, sizeof value);
  const long shown = slider ? (long)SendMessageA(control, TBM_GETPOS, 0, 0)
                            : (long)(SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
  printf("row|%s|%d|%ld|%s\n", name, IsWindowEnabled(control) ? 1 : 0, shown, value);
  (void)window;
  return TRUE;
}

/* The thumb's rectangle, asked across processes: the slider writes it into memory of its own
 * process, which is read back from there. */
static int ThumbCentre(HWND slider, POINT *centre) {
  DWORD process = 0;
  GetWindowThreadProcessId(slider, &process);
  HANDLE handle = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                              process);
  if (handle == NULL) return 0;
  RECT thumb = {0, 0, 0, 0};
  int ok = 0;
  void *remote = VirtualAllocEx(handle, NULL, sizeof thumb, MEM_COMMIT, PAGE_READWRITE);
  if (remote != NULL) {
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, (LPARAM)remote);
    SIZE_T read = 0;
    ok = ReadProcessMemory(handle, remote, &thumb, sizeof thumb, &read) && read == sizeof thumb;
    VirtualFreeEx(handle, remote, 0, MEM_RELEASE);
  }
  CloseHandle(handle);
  if (!ok) return 0;
  centre->x = (thumb.left + thumb.right) / 2;
  centre->y = (thumb.top + thumb.bottom) / 2;
  MapWindowPoints(slider, NULL, centre, 1);
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 2) return Fail("usage: mixer_driver.exe wait|rows|rect|thumb|slide|value|close", NULL);
  const char *command = argv[1];
  HWND window = FindMixer(strcmp(command, "wait") == 0 ? 60000 : 5000);
  if (window == NULL) return Fail("no TavinMixer window", NULL);
  RECT r;

  if (strcmp(command, "wait") == 0) {
    GetWindowRect(window, &r);
    printf("window %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (strcmp(command, "paint") == 0) {
    RedrawWindow(window, NULL, NULL,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return 0;
  }
  if (strcmp(command, "rows") == 0) {
    EnumChildWindows(window, PrintRow, (LPARAM)window);
    return 0;
  }
  if (strcmp(command, "focus") == 0) {
    GUITHREADINFO gui;
    memset(&gui, 0, sizeof gui);
    gui.cbSize = sizeof gui;
    char name[256] = "";
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, NULL), &gui) && gui.hwndFocus) {
      HWND label = GetWindow(gui.hwndFocus, GW_HWNDPREV);
      if (label != NULL) GetWindowTextA(label, name, sizeof name);
    }
    printf("focus %s\n", name);
    return 0;
  }
  if (strcmp(command, "close") == 0) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    for (int i = 0; i < 300 && IsWindow(window); ++i) Sleep(100);
    return IsWindow(window) ? Fail("the window is still there", NULL) : 0;
  }

  if (argc < 3) return Fail("no row name", NULL);
  HWND control, value;
  if (!FindRow(window, argv[2], &control, &value)) return Fail("no such row", argv[2]);
  if (strcmp(command, "rect") == 0) {
    GetWindowRect(control, &r);
    printf("rect %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (strcmp(command, "value") == 0) {
    char text[256];
    GetWindowTextA(value, text, sizeof text);
    printf("value %s\n", text);
    return 0;
  }
  if (!IsSlider(control)) return Fail("not a slider", argv[2]);
  if (strcmp(command, "thumb") == 0) {
    POINT centre;
    if (!ThumbCentre(control, &centre)) return Fail("the thumb does not read", argv[2]);
    printf("thumb %ld %ld\n", centre.x, centre.y);
    return 0;
  }
  if (strcmp(command, "slide") == 0 && argc >= 4) {
    const int position = atoi(argv[3]);
    HWND parent = GetParent(control);
    SendMessageA(control, TBM_SETPOS, TRUE, position);
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), (LPARAM)control);
    SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), (LPARAM)control);
    return 0;
  }
  return Fail("unknown command", command);
}
