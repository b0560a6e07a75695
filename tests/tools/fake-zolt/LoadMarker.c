/* A library that leaves a mark when it is loaded: its constructor makes the file that VOX_LOAD_MARKER
 * names. It has no SQLite entry point, so a database that loads it reports an error after the
 * constructor has already run. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void LeaveMark(void) {
    const char* path = getenv("VOX_LOAD_MARKER");
    if (path) {
        FILE* file = fopen(path, "w");
        if (file)
            fclose(file);
    }
}
