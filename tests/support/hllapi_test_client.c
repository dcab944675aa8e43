/* A WinHLLAPI client in C for the system test: it drives the emulator's logon screen from
 * the fake logon host (user USER1, password SECRET) and exits 0 when every call answered
 * as expected. */
#include "whllapi.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Walks through a logon by way of WinHLLAPI: connect, wait for the logon screen, check its text,
   cursor and fields, fill in both fields, press Enter and wait for the next screen. Every request
   passes through one wrapper that packs two results into an int. A mismatch is counted and the run
   goes on, so one pass can report several failures; the count decides the exit code. */
static int failures = 0;

/* The return code lands in the low 16 bits and the updated length in the high 16. An out buffer
   must hold 4000 bytes, because the whole work buffer is copied back whatever the length. */
static int Call(uint16_t function, const char* text, uint16_t length, uint16_t position, uint8_t* out)
{
    uint8_t buffer[4000];
    memset(buffer, 0, sizeof buffer);
    if (text)
        memcpy(buffer, text, strlen(text));
    uint16_t f = function, len = length, pos = position;
    int rc = WinHLLAPI(&f, buffer, &len, &pos);
    if (out)
        memcpy(out, buffer, sizeof buffer);
    return rc | (int)len << 16;
}

static void Expect(const char* what, int got, int want)
{
    if (got != want) {
        fprintf(stderr, "FAIL %s: got %d, want %d\n", what, got, want);
        ++failures;
    }
}

#define RC(v) ((v) & 0xFFFF)
#define LEN(v) ((v) >> 16)

static int ScreenHas(const char* text)
{
    uint8_t screen[4000];
    if (RC(Call(5, NULL, 1920, 0, screen)) > 5)
        return 0;
    /* The screen text fills bytes 0 to 1919; strstr needs a terminator after it. */
    screen[1920] = 0;
    return strstr((const char*)screen, text) != NULL;
}

int main(void)
{
    int v;
    Expect("Connect Presentation Space", RC(Call(1, "", 0, 0, NULL)), 0);
    /* Waits up to about 10 seconds. Running out is not itself a failure; the checks below then
       report it. */
    for (int i = 0; i < 100 && !ScreenHas("USERID"); ++i)
        usleep(100000);
    Expect("Set Session Parameters", RC(Call(9, "SRCHALL,SRCHFRWD,TWAIT", 22, 0, NULL)), 0);

    uint8_t screen[4000];
    v = Call(5, NULL, 1920, 0, screen);
    Expect("Copy Presentation Space", RC(v), 0);
    Expect("Copy Presentation Space length", LEN(v), 1920);
    /* Positions count from 1 and the array from 0, so position 2 is screen[1]. */
    Expect("logon title at position 2", memcmp(screen + 1, "LOGON TO FAKE HOST", 18), 0);

    uint8_t text[4000];
    v = Call(8, NULL, 18, 2, text);
    Expect("Copy Presentation Space To String", RC(v), 0);
    Expect("the copied string", memcmp(text, "LOGON TO FAKE HOST", 18), 0);

    v = Call(6, "USERID", 6, 1, NULL);
    Expect("Search Presentation Space", RC(v), 0);
    /* For a search the length result carries the position of the match. */
    Expect("USERID found at", LEN(v), 162);
    Expect("Search for a missing text", RC(Call(6, "NOWHERE", 7, 1, NULL)), 24);

    v = Call(7, NULL, 0, 0, NULL);
    Expect("Query Cursor Location", RC(v), 0);
    Expect("cursor position", LEN(v), 171);

    v = Call(14, NULL, 0, 171, NULL);
    Expect("Query Field Attribute of the user field", RC(v), 0);
    Expect("user field attribute", LEN(v), 0xC0);
    v = Call(14, NULL, 0, 162, NULL);
    Expect("protected field attribute", LEN(v), 0xE0);

    v = Call(31, "NU", 2, 162, NULL);
    Expect("Find Field Position NU", RC(v), 0);
    Expect("next unprotected field", LEN(v), 171);
    v = Call(32, "T ", 2, 171, NULL);
    Expect("Find Field Length", RC(v), 0);
    Expect("user field length", LEN(v), 8);

    uint8_t oia[4000];
    v = Call(13, NULL, 103, 0, oia);
    Expect("Copy OIA marker", oia[0], 0x31);
    Expect("Copy OIA TN", oia[1] == 'T' && oia[2] == 'N', 1);

    Expect("Copy String To Field user", RC(Call(33, "USER1", 5, 171, NULL)), 0);
    Expect("Copy String To Field password", RC(Call(33, "SECRET", 6, 251, NULL)), 0);
    /* The six password characters occupy 251 to 256, so the cursor goes just after them. */
    Expect("Set Cursor", RC(Call(40, NULL, 0, 257, NULL)), 0);
    Expect("Send Key Enter", RC(Call(3, "@E", 2, 0, NULL)), 0);
    Expect("Wait", RC(Call(4, NULL, 0, 0, NULL)), 0);
    for (int i = 0; i < 50 && !ScreenHas("WELCOME"); ++i)
        usleep(100000);
    Expect("the next screen", ScreenHas("WELCOME"), 1);
    Expect("Send Key PF3", RC(Call(3, "@3", 2, 0, NULL)), 0);
    WinHLLAPICleanup();
    if (failures)
        return 1;
    printf("OK\n");
    return 0;
}
