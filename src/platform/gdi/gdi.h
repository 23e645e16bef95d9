#pragma once
// GDI services of the platform stand-in: device contexts, drawing objects, palettes and
// drawing calls. Every surface is 32-bit true colour; colour references are resolved to RGB
// when something is drawn (a PALETTEINDEX through the palette selected into the DC).

#include "platform/types.h"

namespace platform {

HDC CreateCompatibleDC(HDC dc);  // dc 0 means the screen
BOOL DeleteDC(HDC dc);
HDC GetScreenDC();  // the screen's DC (what GetDC(0) gives)
int GetDeviceCaps(HDC dc, int index);

HGDIOBJ GetStockObject(int object);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // returns the previous object of that kind
BOOL DeleteObject(HGDIOBJ object);             // stock objects and selected objects are not deleted
BOOL UnrealizeObject(HGDIOBJ object);

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBRUSH CreatePatternBrush(HBITMAP bitmap);

HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background);
UINT RealizePalette(HDC dc);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);
COLORREF GetNearestColor(HDC dc, COLORREF colour);

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);
DWORD MoveTo(HDC dc, int x, int y);  // returns the previous position (x low, y high)
BOOL LineTo(HDC dc, int x, int y);   // the end point is left out
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

BOOL TextOut(HDC dc, int x, int y, const char* text, int count);
DWORD GetTextExtent(HDC dc, const char* text, int count);  // width low word, height high
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF SetTextColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
COLORREF GetBkColor(HDC dc);
COLORREF GetTextColor(HDC dc);
int GetBkMode(HDC dc);

// Clipping within the DC's own area (client coordinates).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* rect);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);

}  // namespace platform
