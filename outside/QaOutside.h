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

/* The card room's libraries.
 *
 * One game library per game type, by file name: 0 "KUO.so", 1 "RankUp.so",
 * 2 "LandBattle.so", 3 "PigHunt.so", 4 "RunFast.so", 5 "BigDeuce.so" (the
 * program's names "X.dll" with ".so"; looked up in the program folder
 * ignoring letter case, loaded by absolute path). Entries:
 *
 *   GetEdition   (buffer)                  writes a text into a 256-byte buffer:
 *                                          byte 0 the length, then the bytes
 *   ShowDLLForm  (app, text, a, b)          -> game window handle (0: none opened);
 *                                          text is length-prefixed: user "[" nick "]"
 *   CloseDLLForm (handle)                  -> the handle left (0 after a proper close)
 *   SetInData    (handle, bytes, count)     one room frame, head included
 *   GetOutData   (handle, &bytes, &count)   the library's next frame (type,
 *                                          subtype, payload) in a buffer from
 *                                          malloc that the caller frees with
 *                                          free(); none: NULL or count 0
 *
 * The picture library "AvatarArt.so": GetFaceBitMap (face, &width, &height)
 * and GetBackMap (kind: 0 started table, 1 free table, &width, &height)
 * return a malloc'd RGBA picture (width × height × 4 bytes, rows top down;
 * the caller frees it; NULL for none); GetEdition as above.
 *
 * Handles are small integers of the library's own table. Every entry is
 * called on the host's GUI thread and never lets an exception out. */
typedef void (*QaCardGetEditionFn)(unsigned char* buffer256);
typedef int32_t (*QaCardShowFormFn)(intptr_t app_window, const unsigned char* text, int32_t a, int32_t b);
typedef int32_t (*QaCardCloseFormFn)(int32_t handle);
typedef void (*QaCardSetInDataFn)(int32_t handle, const unsigned char* bytes, int32_t count);
typedef void (*QaCardGetOutDataFn)(int32_t handle, unsigned char** bytes, int32_t* count);
typedef unsigned char* (*QaCardPictureFn)(int32_t which, int32_t* width, int32_t* height);

#ifdef __cplusplus
}
#endif

#endif
