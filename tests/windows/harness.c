/* The checks of harness.h. */
#include "harness.h"

#include <stdarg.h>
#include <stdio.h>

/* Failures of check_quietly and check_in_step beyond this many are counted but not printed. */
#define MAX_QUIET_FAILURES_SHOWN 40

static int passed;
static int failed;
static int quiet_failures;

/* Every reporting function ends in count, so passed plus failed equals the number of checks and
   fail calls made so far. */
static void count(int ok) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
  }
}

/* Consumes args, so each caller brackets one call with va_start and va_end. The seen text is
   appended only on a failure, and only when it is non-empty. */
static void line(int ok, const char *seen, const char *format, va_list args) {
  printf("%s - ", ok ? "ok  " : "FAIL");
  vprintf(format, args);
  if (!ok && seen != NULL && seen[0] != '\0') printf(" (got %s)", seen);
  printf("\n");
}

void check(int ok, const char *format, ...) {
  va_list args;
  va_start(args, format);
  line(ok, NULL, format, args);
  va_end(args);
  count(ok);
}

void check_got(int ok, const char *seen, const char *format, ...) {
  va_list args;
  va_start(args, format);
  line(ok, seen, format, args);
  va_end(args);
  count(ok);
}

void check_quietly(int ok, const char *format, ...) {
  count(ok);
  if (ok) return;
  ++quiet_failures;
  /* With 40 already shown, the 41st failure prints this notice once and is not itself shown; it
     and every later one return at the next test. */
  if (quiet_failures == MAX_QUIET_FAILURES_SHOWN + 1) {
    printf("       (further failures are counted, not shown)\n");
  }
  if (quiet_failures > MAX_QUIET_FAILURES_SHOWN) return;
  va_list args;
  va_start(args, format);
  line(0, NULL, format, args);
  va_end(args);
}

static const char *current_step = "";

void set_step(const char *step) { current_step = step; }

void check_in_step(int ok, const char *format, ...) {
  char what[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof what, format, args);
  va_end(args);
  /* The formatted text goes in as a %s argument, so a percent sign in it is not read as a format
     again. Text beyond 1023 bytes is cut off by vsnprintf. */
  check_quietly(ok, "%s: %s", current_step, what);
}

void fail(const char *format, ...) {
  va_list args;
  va_start(args, format);
  line(0, NULL, format, args);
  va_end(args);
  count(0);
}

/* got and problem each overwrite their own buffer, so two got calls in one argument list end up
   sharing one text. */
static char got_text[512];
static char problem_text[512];

const char *got(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(got_text, sizeof got_text, format, args);
  va_end(args);
  return got_text;
}

const char *problem(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(problem_text, sizeof problem_text, format, args);
  va_end(args);
  return problem_text;
}

int failures(void) { return failed; }

int showing_failures(void) { return quiet_failures <= MAX_QUIET_FAILURES_SHOWN; }

int finish(void) {
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
