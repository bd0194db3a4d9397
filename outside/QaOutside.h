/* The C interface of the program's outside libraries.
 *
 * Every outside library (the DYWQ indicator library "Qadywq.so", the
 * other-market store "QaDataEx.so" and the other-market provider
 * "QaStockData.so") offers the same five entries on objects that hold named,
 * typed fields:
 *
 *   new     (name, kind, 1)                               -> object handle, 0 for none
 *   free    (object)
 *   get     (object, field, type, buffer, size, index, 1)  -> 1 when the library
 *                                                            wrote the value into buffer
 *   set     (object, field, type, buffer, size, index, 1)  -> 1 when it took the value
 *   handle  (object, function, first, second, 1)           -> 1 when carried out
 *           (the DYWQ library's form has no leading object)
 *
 * Object handles are pointer-sized integers drawn from a table of the library
 * (never addresses). Texts are zero-terminated byte strings. Type names and
 * sizes: "integer" 4 bytes, "boolean" 1 byte, "double" 8 bytes, "pointer"
 * sizeof(void*) bytes, "ansistring" the text's length, "a" and "b" raw blocks
 * of the given size. For setters the buffer holds the value, except for
 * "pointer", where the buffer argument is the pointer value itself; for the
 * "pointer" getter the buffer is the address of a pointer-sized variable.
 * "index" selects an element of an array field (0 for plain fields).
 *
 * Entry names: the DYWQ library "NewFuncData", "FreeFuncData", "GetFuncData",
 * "SetFuncData", "ExecFunc"; the data libraries "NewDataEx", "FreeDataEx",
 * "GetDataEx", "SetDataEx", "HandleDataEx". Every entry is safe on any
 * thread and never lets an exception out.
 */
#ifndef QA_OUTSIDE_QAOUTSIDE_H
#define QA_OUTSIDE_QAOUTSIDE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef intptr_t QaObject;

typedef QaObject (*QaNewFn)(const char* name, const char* kind, int32_t one);
typedef void (*QaFreeFn)(QaObject object);
typedef int32_t (*QaFieldFn)(QaObject object, const char* field, const char* type, void* buffer,
                             int32_t size, int32_t index, int32_t one);
typedef int32_t (*QaHandleWithObjectFn)(QaObject object, const char* function, QaObject first,
                                        QaObject second, int32_t one);
typedef int32_t (*QaHandleFn)(const char* function, QaObject first, QaObject second, int32_t one);

/* The DYWQ library's position callback ("signalproc"): the library calls it
 * with the running data object and an object of its own that holds the
 * pointer "signalobject" and the integers "datatype" and "datavalue". */
typedef void (*QaSignalProc)(QaObject data, QaObject report);

/* The provider's answer callback ("onhandledata"): the fourth argument is the
 * answer's data object, valid until the callback returns; the others are
 * 0 in our provider. Answers come on the provider's own thread. */
typedef int32_t (*QaHandleDataProc)(intptr_t a, intptr_t b, intptr_t c, QaObject data, intptr_t e);

#ifdef __cplusplus
}
#endif

#endif
