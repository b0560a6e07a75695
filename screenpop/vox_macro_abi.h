/* The binary interface of a macro library: an ELF shared object named "*.csd" with these exports
 * (C linkage, UTF-16 texts ending in a zero unit). A library needs only the exports it uses; one without
 * ExecutePopup does nothing. Buffers handed to a library hold `size` units, and the library writes at
 * most that many (a terminator included where it fits). */
#ifndef VOX_MACRO_ABI_H
#define VOX_MACRO_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
typedef char16_t TVoxMacroChar;
#else
typedef uint16_t TVoxMacroChar;
#endif

/* The call fields, the recognition fields and the script parameters, each as comma text of
 * identifier=value items. Non-zero means the action succeeded. */
typedef int (*TVoxMacroExecutePopup)(const TVoxMacroChar* aCallFields,
                                     const TVoxMacroChar* aRecognitionFields,
                                     const TVoxMacroChar* aParameters);
/* The library calls the registered procedure each time it has a log line ready... */
typedef void (*TVoxMacroLogCallback)(void);
typedef void (*TVoxMacroRegisterLogCallback)(TVoxMacroLogCallback aCallback);
/* ...which the program then reads with GetLogString. */
typedef void (*TVoxMacroGetLogString)(TVoxMacroChar* aBuffer, int32_t aSize);
/* After ExecutePopup gave zero: why, in the language with that Windows language id (9 English, 19 Dutch). */
typedef void (*TVoxMacroGetErrorString)(TVoxMacroChar* aBuffer, int32_t aSize, uint16_t aLanguageId);

#define VOX_MACRO_BUFFER_UNITS 10240

#ifdef __cplusplus
}
#endif

#endif
