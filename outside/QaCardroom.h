/* The C interface of the card room's outside libraries (the game libraries
 * and the picture library). Same conventions as outside/QaOutside.h:
 * "X.dll" of the program's names ships as "X.so". */
#ifndef QA_OUTSIDE_QACARDROOM_H
#define QA_OUTSIDE_QACARDROOM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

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
 * called on the host's GUI thread and never lets an exception out.
 *
 * The game window. A library cannot reach the host's windows, so the host
 * owns the window and the library draws into it through the host's canvas
 * (two optional entries; without them the host shows the table itself):
 *
 *   PaintDLLForm (handle, canvas)           draws the whole window with the
 *                                           canvas's calls, on every repaint
 *   ClickDLLForm (handle, button)           the user pressed a button the
 *                                           library drew; -> 1 when the
 *                                           window must be redrawn
 *
 * Canvas calls are valid only during PaintDLLForm. Coordinates are pixels
 * of the window's client area (origin top left, width × height as the
 * canvas says); colours are 0xRRGGBB; texts are the program's ANSI text
 * (GBK), count bytes, no zero needed. `face` draws picture number n of the
 * picture library (as GetFaceBitMap gives it) scaled into the rectangle;
 * `button` draws a push button and makes it clickable until the next
 * paint (ids are the library's own, above 0). The host redraws the window
 * after each SetInData. */
typedef void (*QaCardGetEditionFn)(unsigned char* buffer256);
typedef int32_t (*QaCardShowFormFn)(intptr_t app_window, const unsigned char* text, int32_t a, int32_t b);
typedef int32_t (*QaCardCloseFormFn)(int32_t handle);
typedef void (*QaCardSetInDataFn)(int32_t handle, const unsigned char* bytes, int32_t count);
typedef void (*QaCardGetOutDataFn)(int32_t handle, unsigned char** bytes, int32_t* count);
typedef unsigned char* (*QaCardPictureFn)(int32_t which, int32_t* width, int32_t* height);

typedef struct QaCardCanvas {
  void* host; /* the host's own, handed back with every call */
  int32_t width, height;
  void (*fill_rect)(void* host, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb);
  void (*frame_rect)(void* host, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb);
  void (*text)(void* host, int32_t x, int32_t y, const unsigned char* gbk, int32_t count, uint32_t rgb);
  void (*face)(void* host, int32_t face, int32_t x, int32_t y, int32_t w, int32_t h);
  void (*button)(void* host, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const unsigned char* gbk,
                 int32_t count);
} QaCardCanvas;
typedef void (*QaCardPaintFormFn)(int32_t handle, const QaCardCanvas* canvas);
typedef int32_t (*QaCardClickFormFn)(int32_t handle, int32_t button);

#ifdef __cplusplus
}
#endif

#endif
