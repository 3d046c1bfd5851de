/* How an accessor of each argument shape of include/tavinsound_tables.h is called, written once
 * for every test that calls the accessors by their row: the C++ accessor table (a direct call
 * into the library) and the C hosts of tests/windows (a call through the export's address).
 *
 *   TAVIN_CALL_<shape>(CALL, name, whole, level, status, out)
 *
 * makes the call CALL(name, arguments...) with what that shape takes: the setter's argument
 * `whole` (a percentage, a state, whole dB) or `level` (dB), the status pointer, and `out`, an
 * object with the outputs' members `level`, `range[3]` (GetEQRange) and `details[3]`
 * (GetMicSliderDetails). Its value is the export's result; GetEQRange's, which is its status,
 * is also written through `status`, so that every accessor reads alike. */
#ifndef TAVIN_ACCESSOR_CALLS_H
#define TAVIN_ACCESSOR_CALLS_H

/* (The parameters are single letters, so that none is a member name of the outputs.) */
#define TAVIN_CALL_STATUS(CALL, name, w, l, s, o) CALL(name, s)
#define TAVIN_CALL_VALUE_STATUS(CALL, name, w, l, s, o) CALL(name, w, s)
#define TAVIN_CALL_LEVEL_STATUS(CALL, name, w, l, s, o) CALL(name, l, s)
#define TAVIN_CALL_LEVEL_OUT_STATUS(CALL, name, w, l, s, o) CALL(name, &(o).level, s)
#define TAVIN_CALL_LEVEL_RANGE_OUT(CALL, name, w, l, s, o) \
  (*(s) = CALL(name, &(o).range[0], &(o).range[1], &(o).range[2]))
#define TAVIN_CALL_STATUS_RANGE_OUT(CALL, name, w, l, s, o) \
  CALL(name, s, &(o).details[0], &(o).details[1], &(o).details[2])

/* The call of one accessor row of the table, by its shape. */
#define TAVIN_CALL_ROW(CALL, name, shape, whole, level, status, out) \
  TAVIN_CALL_##shape(CALL, name, whole, level, status, out)

#endif /* TAVIN_ACCESSOR_CALLS_H */
