/* A shared library for the script tests of imported functions: a function
   for every signature letter, as parameter and as result, and one that
   faults. The programs in tests/scripts/dll/ load it as "./libvellocdlltest.so". */
#include <stddef.h>
#include <string.h>

/* "i": a difference shows the order of the parameters and the sign. */
int vt_int(int a, int b) { return a - b; }

/* "d": the bits come back as they went. */
unsigned vt_dword(unsigned a) { return a; }

/* "w" then "i": both arrive whole, each in its own place. */
int vt_word(unsigned short w, int i) { return (int)w * 10 + i; }

/* A "w" result: the low 16 bits. */
unsigned short vt_word_result(int x) { return (unsigned short)x; }

/* "b": the 32 bits passed (all set for a true value). */
int vt_bool(int b) { return b; }

/* "p": the length of the text and a copy of it with ASCII letters in upper case
   (other bytes untouched), and a null result. */
int vt_length(const char* s) { return (int)strlen(s); }

const char* vt_upper(const char* s) {
    static char copy[256];
    size_t i = 0;
    for (; s[i] && i + 1 < sizeof copy; ++i) copy[i] = (s[i] >= 'a' && s[i] <= 'z') ? (char)(s[i] - 32) : s[i];
    copy[i] = 0;
    return copy;
}

const char* vt_null(void) { return NULL; }

/* "v": counts its calls, which vt_calls tells. */
static int calls = 0;
void vt_void(void) { ++calls; }
int vt_calls(void) { return calls; }

/* Writes through a null pointer. */
int vt_fault(int x) {
    volatile int* p = NULL;
    *p = x;
    return x;
}

/* The same bits as vt_dword, imported with an "i" result. */
unsigned vt_dword_signed(unsigned a) { return a; }

/* "b" as the byte type. */
int vt_byte(int b) { return b; }
