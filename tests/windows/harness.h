/* The checks of a test host, shared by every host of tests/windows: one line per check, the
 * counts, and the closing line "N passed, N failed" with the exit code.
 *
 *   ok   - what was checked
 *   FAIL - what was checked (got what was seen)
 *   ...
 *   12 passed, 1 failed */
#ifndef TAVIN_HARNESS_H
#define TAVIN_HARNESS_H

/* A check that prints its line either way. */
void check(int ok, const char *format, ...);

/* The same, with what was seen shown after the line of a failed check: check_got(ok,
 * got("%d", result), "GetEQRange returns 3"). An empty `seen` shows nothing. */
void check_got(int ok, const char *seen, const char *format, ...);

/* One check among many (a soak's calls, a sweep's sessions): a pass is only counted; a failure
 * prints "FAIL - WHAT", the first 40 of them, then once that further ones are counted only. */
void check_quietly(int ok, const char *format, ...);

/* The step a host is at ("opening", "closing"), which check_in_step names in front of what a
 * failure checked; "" until a host names one. The text must outlive the step. */
void set_step(const char *step);

/* check_quietly for a check of the current step: a failure prints "FAIL - STEP: WHAT". */
void check_in_step(int ok, const char *format, ...);

/* A failure with no check to stand for it (a file that cannot be read): "FAIL - WHAT". */
void fail(const char *format, ...);

/* What a check saw, and what is wrong with a call: formatted into a buffer of their own, each
 * valid until its next use. */
const char *got(const char *format, ...);
const char *problem(const char *format, ...);

/* The failures so far, and whether a failure of check_quietly would still be shown. */
int failures(void);
int showing_failures(void);

/* Prints "N passed, N failed" and gives the exit code: 0 when nothing failed, else 1. */
int finish(void);

#endif
